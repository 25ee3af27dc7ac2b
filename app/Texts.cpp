#include "app/Texts.h"

#include <cstddef>

namespace {

struct TextRow {
    TextId id;
    const wchar_t* chinese;
    const wchar_t* english;
};

// The language of the dialog's thread, which alone shows texts.
Language g_language = Language::Chinese;

// One row per TextId, in the enum's order (checked below).
constexpr TextRow kTexts[] = {
    {TextId::AdapterStopped, L"网卡停止 ",
     L"The wireless adapter has stopped."},
    {TextId::ClientOpenFailed, L"连接无线网卡失败",
     L"Could not open the wireless adapter."},
    {TextId::StateUnknown, L"未知错误...",
     L"Unknown error."},
    {TextId::NoAdapter, L"找不到可用的无线网卡...",
     L"No usable wireless adapter was found."},
    {TextId::NetworkListFailed, L"刷新无线网络失败...",
     L"Could not read the list of wireless networks."},
    {TextId::CredentialsNotSet, L"设置wifi连接属性失败..",
     L"Could not set the network's sign-in details."},
    {TextId::ConnectTimeout, L"连接ssid超时... ",
     L"Connecting took too long. Try again."},
    {TextId::ProfileRefused, L"无线配置写入失败...",
     L"Windows did not accept the settings for this network."},
    {TextId::CredentialsRefused, L"认证失败，请检查帐号和密码",
     L"Sign-in failed. Check your account and password."},
    {TextId::ServerNotTrusted, L"认证服务器的证书未通过验证，这可能不是本单位的网络。请联系网络管理员",
     L"The sign-in server could not be verified; this may not be your institution's network. Ask your network administrator."},
    {TextId::ServerNoAnswer, L"认证服务器没有响应，请稍后再试",
     L"The sign-in server did not answer. Try again later."},
    {TextId::ConnectFailed, L"连接失败：{0}",
     L"Connection failed: {0}"},
    {TextId::LoginSucceeded, L"认证已通过，请继续访问网络",
     L"You are signed in and can use the network."},
    {TextId::NothingToLogOut, L"未通过此程序连接上任何网络",
     L"This program has not connected you to any network."},
    {TextId::PromptFailed, L"Windows 未能显示登录提示，请重试",
     L"Windows could not show its sign-in prompt. Try again."},
    {TextId::PromptCancelled, L"您取消了 Windows 的登录提示，本次未登录",
     L"You cancelled the Windows sign-in prompt, so you are not signed in."},
    {TextId::PromptNotPermitted, L"Windows 不允许为此网络显示登录提示：它的登录信息由本机的另一位用户保存",
     L"Windows will not show its sign-in prompt for this network: another user of this PC saved its sign-in details."},
    {TextId::CredentialsNotUsedByWindows,
     L"此电脑上的 Windows 不会使用保存的密码登录此网络。请在 Windows 自己的登录提示中输入帐号 {0} 和密码"
     L"（提示已关闭时，请在 Windows 的网络列表中连接此网络）",
     L"Windows on this PC will not use saved passwords for this network. Type the account {0} and its password "
     L"in Windows' own sign-in prompt (if the prompt has closed, connect to this network from the Windows network "
     L"list)."},

    {TextId::InvalidParameter, L"参数错误..",
     L"Invalid parameter."},
    {TextId::InvalidState, L"请求错误..",
     L"The request was refused in the current state."},
    {TextId::RadioOff, L"无线网卡已关闭，请打开WLAN开关",
     L"The wireless radio is off. Turn on Wi-Fi."},
    {TextId::ServiceNotActive, L"WLAN AutoConfig 服务未运行",
     L"The WLAN AutoConfig service is not running."},
    {TextId::ServiceError, L"操作失败（错误码 {0}）：{1}",
     L"The operation failed (error {0}): {1}"},

    {TextId::AskAccount, L"请输入帐号密码",
     L"Enter your account and password."},
    {TextId::AskPassword, L"请输入密码",
     L"Enter the network's password."},
    {TextId::UnsupportedNetwork, L"不支持该无线网络的认证方式",
     L"This network uses a kind of sign-in this program does not support."},
    {TextId::BadPassPhrase, L"密码格式不正确：无线网络密码应为8到63个字符，或64位十六进制密钥",
     L"Wrong password format: a Wi-Fi password has 8 to 63 characters, or is a 64-digit hexadecimal key."},
    {TextId::BadWpa3PassPhrase, L"密码格式不正确：WPA3 无线网络的密码应为8到63个字符",
     L"Wrong password format: a WPA3 Wi-Fi password has 8 to 63 characters."},
    {TextId::AccountForm, L"帐号应为“用户名@{0}”的形式",
     L"Enter the account as \"username@{0}\"."},
    {TextId::OtherMethodInstalled, L"此网络已由其他程序配置（{0}），本工具不会更改它。请在 Windows 的网络列表中连接",
     L"Another program has set up this network ({0}); this program will not change it. Connect from the Windows network list."},
    {TextId::AccountNotSaved, L"帐号保存失败：{0}",
     L"Could not save the account: {0}"},
    {TextId::ChooseNetwork, L"请选择要连接的无线网络",
     L"Choose a network"},

    {TextId::NoAdapterListed, L"读取无线网卡失败",
     L"Could not read the wireless adapters."},
    {TextId::LocationRefused, L"无法读取附近的无线网络：Windows 未允许本程序使用位置信息。\n"
                              L"请在“设置 > 隐私和安全性 > 位置”中允许桌面应用访问你的位置。\n\n"
                              L"现在打开位置设置吗？",
     L"Cannot read the nearby wireless networks: Windows does not let this program use your location.\n"
     L"Allow desktop apps to access your location in Settings > Privacy & security > Location.\n\n"
     L"Open the location settings now?"},
    {TextId::RemoveAccountQuestion, L"要删除帐号“{0}”和它保存的密码吗？",
     L"Remove the account \"{0}\" and its saved password?"},
    {TextId::AccountNotRemoved, L"帐号删除失败：{0}",
     L"Could not remove the account: {0}"},
    {TextId::NoSavedAccountChosen, L"请先在帐号列表中选择一个已保存的帐号",
     L"First choose a saved account in the account list."},

    {TextId::OwnerNotice, L"© 2026 Orvane 项目组 · 帐号仅保存在本机",
     L"© 2026 Orvane team · accounts stay on this PC"},
    {TextId::Connecting, L"正在连接 {0}…",
     L"Connecting to {0}…"},
    {TextId::AuthenticatingNotice, L"正在验证身份…",
     L"Signing in…"},
    {TextId::WaitingForNetwork, L"正在等待网络可用…",
     L"Waiting for the network…"},
    {TextId::WaitingForUser, L"请在 Windows 弹出的网络提示中继续",
     L"Continue in the network prompt Windows shows"},
    {TextId::PasswordOnly, L"此网络只需密码，无需帐号",
     L"This network needs only its password, no account"},
    {TextId::NothingNeeded, L"此网络无需帐号和密码",
     L"This network needs no account or password"},
    // One line of the notice: the account is named in the log and the message.
    {TextId::SignInWithWindows, L"请在 Windows 的登录提示中输入帐号和密码",
     L"Type your account and password in Windows' own sign-in prompt"},
    {TextId::VisitorNotice, L"访客帐号：由您所在单位的服务器认证",
     L"Visitor account: your own institution's server signs you in"},
    {TextId::NoAdapterNotice, L"未找到无线网卡，接入或打开后即可登录",
     L"No wireless adapter: plug one in or switch it on to log in"},
    {TextId::ConnectedTo, L"已连接：{0}",
     L"Connected: {0}"},
    {TextId::ConnectedAs, L"已连接：{0}（{1}）",
     L"Connected: {0} ({1})"},

    {TextId::InstitutionLoaded, L"已载入：{0}",
     L"Loaded: {0}"},
    {TextId::Helpdesk, L"如需帮助：{0}",
     L"For help: {0}"},
    {TextId::ListSeparator, L"，",
     L", "},
    {TextId::NoPeapMethod, L"该配置文件中没有本工具支持的认证方式（PEAP/MS-CHAPv2）",
     L"This settings file has no sign-in method this program supports (PEAP/MS-CHAPv2)."},
    {TextId::NoServerCertificate, L"该配置文件没有服务器证书信息，为安全起见不能使用",
     L"This settings file has no server certificate details, so it cannot be used safely."},
    {TextId::Malformed, L"配置文件无法读取：第 {0} 行，第 {1} 列",
     L"The settings file cannot be read: line {0}, column {1}"},
    {TextId::TooLarge, L"配置文件无法读取：文件大于 1 MB",
     L"The settings file cannot be read: it is larger than 1 MB"},
    {TextId::Unreadable, L"配置文件无法读取：无法打开该文件",
     L"The settings file cannot be read: it cannot be opened"},
    {TextId::ReplaceImport, L"已导入过单位配置文件，要用这个文件替换它吗？",
     L"An institution settings file was imported before. Replace it with this one?"},
    {TextId::ImportFailed, L"单位配置文件导入失败：{0}",
     L"Could not import the institution settings file: {0}"},
    {TextId::NoImportedFile, L"没有导入的单位配置文件",
     L"No institution settings file has been imported."},
    {TextId::RemoveFailed, L"单位配置文件无法删除：{0}",
     L"Could not remove the institution settings file: {0}"},
    {TextId::TrustRootsFirst,
     L"为了核对认证服务器确属本单位，需要把本单位的根证书加入您的受信任证书，接下来 Windows 会请您确认。",
     L"To check that the sign-in server belongs to your institution, its root certificate must be added to your trusted certificates. Windows will ask you to confirm."},
    {TextId::RootNotAdded, L"未添加本单位的根证书，无法核对认证服务器，本次不登录",
     L"The institution's root certificate was not added, so the sign-in server cannot be checked. Not signing in."},
    {TextId::InstitutionFileType, L"单位配置文件 (*.eap-config)",
     L"Institution settings file (*.eap-config)"},
    {TextId::RootExpired, L"该配置文件的服务器根证书已于 {0} 过期，请联系网络管理员更新",
     L"The server's root certificate in this settings file expired on {0}. Ask your network administrator for an updated file."},

    {TextId::AboutMenu, L"关于 Orvane(&A)...",
     L"&About Orvane..."},
    {TextId::ImportMenu, L"导入单位配置文件...",
     L"Import institution settings file..."},
    {TextId::RemoveMenu, L"移除单位配置",
     L"Remove institution settings"},
    {TextId::RemoveAccountMenu, L"删除所选帐号...",
     L"Remove the selected account..."},
    {TextId::EnglishMenu, L"English", L"English"},
    {TextId::ChineseMenu, L"中文", L"中文"},
    {TextId::BadLanguageSwitch, L"无法识别的语言开关“{0}”：请使用 /lang:zh 或 /lang:en",
     L"Unknown language switch \"{0}\": use /lang:en or /lang:zh"},
    {TextId::ReportMenu, L"保存诊断报告...",
     L"Save a diagnostic report..."},
    {TextId::ReportFileType, L"文本文件 (*.txt)",
     L"Text file (*.txt)"},
    {TextId::ReportSaved, L"诊断报告已保存：{0}",
     L"The diagnostic report was saved: {0}"},
    {TextId::ReportNotSaved, L"诊断报告保存失败：{0}",
     L"Could not save the diagnostic report: {0}"},
    {TextId::ReportTitle, L"Orvane 诊断报告",
     L"Orvane diagnostic report"},
    {TextId::ReportToolHeading, L"本工具",
     L"This tool"},
    {TextId::ReportWindowsHeading, L"Windows 版本",
     L"Windows version"},
    {TextId::ReportSecurityHeading, L"Credential Guard 与位置权限",
     L"Credential Guard and location consent"},
    {TextId::ReportInterfacesHeading, L"无线网卡",
     L"Wireless interfaces"},
    {TextId::ReportNetworksHeading, L"附近的无线网络",
     L"Networks in range"},
    {TextId::ReportProfilesHeading, L"已保存的网络配置（已去除密钥）",
     L"Stored profiles (keys removed)"},
    {TextId::ReportLogHeading, L"诊断日志 log.txt（已隐去密码）",
     L"Diagnostic log log.txt (passwords masked)"},
    {TextId::ReportEventsHeading, L"Windows 事件日志 Microsoft-Windows-WLAN-AutoConfig/Operational",
     L"Windows event log Microsoft-Windows-WLAN-AutoConfig/Operational"},
    {TextId::ReportInstitutionHeading, L"单位配置文件",
     L"Institution settings file"},
    {TextId::ReportUnreadable, L"无法读取{0}（错误码 {1}）",
     L"{0} cannot be read (error {1})"},
    {TextId::TrayTip, L"{0}\n{1}", L"{0}\n{1}"},
    {TextId::TrayNotConnected, L"未连接",
     L"Not connected"},
    {TextId::TrayConnecting, L"正在连接 {0}…",
     L"Connecting to {0}…"},
    {TextId::TrayConnected, L"已连接：{0}",
     L"Connected to {0}"},
    {TextId::TrayShow, L"显示窗口(&S)",
     L"&Show window"},
    {TextId::TrayHide, L"隐藏窗口(&H)",
     L"&Hide window"},
    {TextId::TrayLogout, L"注销(&L)",
     L"&Log out"},
    {TextId::TrayQuit, L"退出(&X)",
     L"&Quit"},

    {TextId::CleanupMenu, L"移除本工具的全部设置...",
     L"Remove all of this tool's settings..."},
    {TextId::CleanupQuestion,
     L"移除本工具的全部设置吗？\n\n将删除本工具添加的无线配置（连同其中保存的帐号和密码）、本工具加入的根证书、导入的单位配置文件，"
     L"以及 config.ini、log.txt 和 language.txt。其他程序或组策略设置的无线配置和证书不受影响。完成后本工具将关闭。",
     L"Remove all of this tool's settings?\n\nThis deletes the Wi-Fi profiles this tool added (with the account and "
     L"password saved in them), the root certificates it added, the imported institution settings file, and "
     L"config.ini, log.txt and language.txt. Profiles and certificates of other programs or of group policy stay. "
     L"The tool closes when it is done."},
    {TextId::CleanupRootsFirst,
     L"接下来要从您的受信任证书中删除本工具加入的根证书，Windows 会请您逐个确认。",
     L"Next, the root certificates this tool added are removed from your trusted certificates. Windows will ask you "
     L"to confirm each one."},
    {TextId::CleanupNothing, L"没有找到本工具的设置，无需移除",
     L"No settings of this tool were found. There is nothing to remove."},
    {TextId::CleanupDone, L"已移除本工具的设置：{0} 个无线配置、{1} 个根证书、{2} 个文件",
     L"This tool's settings were removed: {0} Wi-Fi profile(s), {1} root certificate(s), {2} file(s)."},
    {TextId::CleanupPartly,
     L"已移除本工具的部分设置：{0} 个无线配置、{1} 个根证书、{2} 个文件。\n以下各项未能移除，可稍后再移除一次：\n{3}",
     L"Some of this tool's settings were removed: {0} Wi-Fi profile(s), {1} root certificate(s), {2} file(s).\n"
     L"These could not be removed; try again later:\n{3}"},
    {TextId::CleanupProfileItem, L"无线配置 {0}（错误码 {1}）",
     L"Wi-Fi profile {0} (error {1})"},
    {TextId::CleanupRootItem, L"根证书 {0}（错误码 {1}）",
     L"Root certificate {0} (error {1})"},
    {TextId::CleanupFileItem, L"文件 {0}（错误码 {1}）",
     L"File {0} (error {1})"},
    {TextId::CleanupBusy, L"Orvane 正在运行，请先退出它，再移除本工具的设置",
     L"Orvane is running. Close it first, then remove its settings."},
    {TextId::CommandLineUsage,
     L"用法：Orvane.exe [选项] [文件.eap-config]\n\n"
     L"文件.eap-config\n    导入单位配置文件（本工具已在运行时交给它）\n"
     L"/cleanup\n    不经询问移除本工具的全部设置：它添加的无线配置和根证书、导入的单位配置文件、config.ini、log.txt 和 "
     L"language.txt\n"
     L"/report <路径>\n    把诊断报告写入该文件\n"
     L"/quiet\n    与 /cleanup 或 /report 一起使用：不显示本工具的任何窗口\n"
     L"/lang:zh, /lang:en\n    本次以中文或英文显示\n"
     L"-d\n    同时在控制台窗口中显示日志\n"
     L"/?\n    显示本说明\n\n"
     L"退出码：0 完成，1 参数错误，2 无事可做，3 失败",
     L"Usage: Orvane.exe [options] [file.eap-config]\n\n"
     L"file.eap-config\n    Import an institution settings file (handed to the running copy, if any)\n"
     L"/cleanup\n    Remove all of this tool's settings without asking: the Wi-Fi profiles and root certificates it "
     L"added, the imported settings file, config.ini, log.txt and language.txt\n"
     L"/report <path>\n    Write a diagnostic report to that file\n"
     L"/quiet\n    With /cleanup or /report: show no window of this tool\n"
     L"/lang:en, /lang:zh\n    Show this run in English or Chinese\n"
     L"-d\n    Also show the log in a console window\n"
     L"/?\n    Show this help\n\n"
     L"Exit codes: 0 done, 1 bad arguments, 2 nothing to do, 3 failure"},
    {TextId::UnknownArgument, L"无法识别的命令行参数“{0}”，未作任何更改。运行 Orvane.exe /? 查看用法",
     L"Unknown command-line argument \"{0}\". Nothing was changed. Run Orvane.exe /? to see the usage."},
    {TextId::MissingReportPath, L"“{0}”后面需要给出报告文件的路径，未作任何更改",
     L"\"{0}\" needs the path of the report file after it. Nothing was changed."},
    {TextId::TwoActions, L"“{0}”和“{1}”不能同时使用，未作任何更改",
     L"\"{0}\" and \"{1}\" cannot be used together. Nothing was changed."},
};

constexpr bool RowsInOrder()
{
    for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i)
        if (static_cast<size_t>(kTexts[i].id) != i) return false;
    return static_cast<size_t>(TextId::TwoActions) + 1 == sizeof kTexts / sizeof kTexts[0];
}
static_assert(RowsInOrder(), "one row per TextId, in the enum's order, the last one last");

}  // namespace

void SetTextLanguage(Language language)
{
    g_language = language;
}

Language TextLanguage()
{
    return g_language;
}

const wchar_t* Text(TextId id)
{
    return Text(id, g_language);
}

const wchar_t* Text(TextId id, Language language)
{
    const TextRow& row = kTexts[static_cast<size_t>(id)];
    return language == Language::English ? row.english : row.chinese;
}

std::wstring Text(TextId id, std::initializer_list<std::wstring> values)
{
    std::wstring text;
    for (const wchar_t* p = Text(id); *p != L'\0'; ++p) {
        const bool place = p[0] == L'{' && p[1] >= L'0' && p[1] <= L'9' && p[2] == L'}';
        const size_t index = place ? static_cast<size_t>(p[1] - L'0') : values.size();
        if (index < values.size()) {
            text += values.begin()[index];
            p += 2;
        } else {
            text += *p;
        }
    }
    return text;
}
