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

    {TextId::AboutMenu, L"关于 Orvane(&A)...",
     L"&About Orvane..."},
    {TextId::ImportMenu, L"导入单位配置文件...",
     L"Import institution settings file..."},
    {TextId::RemoveMenu, L"移除单位配置",
     L"Remove institution settings"},
    {TextId::EnglishMenu, L"English", L"English"},
    {TextId::ChineseMenu, L"中文", L"中文"},
    {TextId::LanguageAtNextStart, L"下次启动时界面语言改为 {0}",
     L"The language changes to {0} at the next start"},
    {TextId::BadLanguageSwitch, L"无法识别的语言开关“{0}”：请使用 /lang:zh 或 /lang:en",
     L"Unknown language switch \"{0}\": use /lang:en or /lang:zh"},
    {TextId::TrayTip, L"无线连接工具",
     L"Wi-Fi login tool"},
};

constexpr bool RowsInOrder()
{
    for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i)
        if (static_cast<size_t>(kTexts[i].id) != i) return false;
    return static_cast<size_t>(TextId::TrayTip) + 1 == sizeof kTexts / sizeof kTexts[0];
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
