#pragma once

// The texts of the login dialog as a user sees them: window captions, control
// texts and messages. The tests and the tools that drive or check the dialog
// take them from here, so a text the program changes is changed here once.
// They are written out rather than taken from the program, so that a test
// notices when the program's text changes.

#include <string>

#include "wlan/AttemptOutcome.h"

// --- windows ------------------------------------------------------------------
constexpr wchar_t kLoginCaption[] = L"Pemrose无线登录助手";
constexpr wchar_t kLoginCaptionEnglish[] = L"Pemrose Wi-Fi Login";
constexpr wchar_t kMessageBoxCaption[] = L"Orvane";  // the application's title
constexpr wchar_t kAboutCaption[] = L"关于 Orvane";
constexpr wchar_t kAboutMenuText[] = L"关于 Orvane(&A)...";
constexpr wchar_t kAboutVersionText[] = L"Orvane 1.0 版";
constexpr wchar_t kAboutOkText[] = L"确定";
constexpr wchar_t kDialogFont[] = L"宋体";

// --- controls of the login dialog -------------------------------------------------
// Each label and button carries its access key: "&" before the letter.
constexpr wchar_t kLoginButtonText[] = L"登录(&L)";
constexpr wchar_t kQuitButtonText[] = L"退出(&Q)";
constexpr wchar_t kLogoutButtonText[] = L"注销退出(&O)";
constexpr wchar_t kAccountLabelText[] = L"帐号(&A)：";
constexpr wchar_t kPasswordLabelText[] = L"密码(&P)：";
constexpr wchar_t kWifiLabelText[] = L"选择wifi(&N)：";
constexpr wchar_t kSavePasswordText[] = L"保存密码(&S)";
constexpr wchar_t kAutoLoginText[] = L"自动登录(&U)";
constexpr wchar_t kHintText[] = L"温馨提示:登录前请退出其他客户端软件";
// The notice line's text in the template; the dialog replaces it at start-up.
constexpr wchar_t kNoticeTemplateText[] = L"静态";
constexpr wchar_t kOwnerNotice[] = L"© 2026 Orvane 项目组 · 帐号仅保存在本机";

// The notice line's reasons for fields a network does not ask for.
constexpr wchar_t kPasswordOnlyNotice[] = L"此网络只需密码，无需帐号";
constexpr wchar_t kNothingNeededNotice[] = L"此网络无需帐号和密码";
constexpr wchar_t kPasswordOnlyNoticeEnglish[] = L"This network needs only its password, no account";
constexpr wchar_t kNothingNeededNoticeEnglish[] = L"This network needs no account or password";
// An account of another realm on a network of the institution's file.
constexpr wchar_t kVisitorNotice[] = L"访客帐号：由您所在单位的服务器认证";
constexpr wchar_t kVisitorNoticeEnglish[] = L"Visitor account: your own institution's server signs you in";
constexpr wchar_t kAskPasswordText[] = L"请输入密码";
constexpr wchar_t kChooseNetworkText[] = L"请选择要连接的无线网络";
// Without an adapter 登录 is disabled, the notice line saying why.
constexpr wchar_t kNoAdapterNotice[] = L"未找到无线网卡，接入或打开后即可登录";
constexpr wchar_t kNoAdapterNoticeEnglish[] = L"No wireless adapter: plug one in or switch it on to log in";
// The connected view's line: the network, and the account when it asked for one.
inline std::wstring ConnectedLine(const std::wstring& network, const std::wstring& account = L"")
{
    return account.empty() ? L"已连接：" + network : L"已连接：" + network + L"（" + account + L"）";
}
inline std::wstring ConnectedLineEnglish(const std::wstring& network, const std::wstring& account = L"")
{
    return account.empty() ? L"Connected: " + network : L"Connected: " + network + L" (" + account + L")";
}
// Removing a saved account.
inline std::wstring RemoveAccountQuestion(const std::wstring& account)
{
    return L"要删除帐号“" + account + L"”和它保存的密码吗？";
}
constexpr wchar_t kRemoveAccountMenuText[] = L"删除所选帐号...";
constexpr wchar_t kRemoveAccountMenuTextEnglish[] = L"Remove the selected account...";
constexpr wchar_t kNoSavedAccountChosenText[] = L"请先在帐号列表中选择一个已保存的帐号";

// --- the English dialog and messages -------------------------------------------
constexpr wchar_t kEnglishDialogFont[] = L"MS Shell Dlg";
constexpr wchar_t kLoginButtonTextEnglish[] = L"&Log in";
constexpr wchar_t kQuitButtonTextEnglish[] = L"&Quit";
constexpr wchar_t kLogoutButtonTextEnglish[] = L"Log &out";
constexpr wchar_t kAccountLabelTextEnglish[] = L"&Account:";
constexpr wchar_t kPasswordLabelTextEnglish[] = L"&Password:";
constexpr wchar_t kWifiLabelTextEnglish[] = L"&Network:";
constexpr wchar_t kSavePasswordTextEnglish[] = L"&Save password";
constexpr wchar_t kAutoLoginTextEnglish[] = L"Log in a&utomatically";
constexpr wchar_t kHintTextEnglish[] = L"Tip: quit any other Wi-Fi login program before you log in";
constexpr wchar_t kNoticeTemplateTextEnglish[] = L"Static";
constexpr wchar_t kOwnerNoticeEnglish[] = L"© 2026 Orvane team · accounts stay on this PC";
constexpr wchar_t kSuccessTextEnglish[] = L"You are signed in and can use the network.";
constexpr wchar_t kAskAccountTextEnglish[] = L"Enter your account and password.";
constexpr wchar_t kCredentialsRefusedTextEnglish[] = L"Sign-in failed. Check your account and password.";
constexpr wchar_t kServerNotTrustedTextEnglish[] =
    L"The sign-in server could not be verified; this may not be your institution's network. Ask your network "
    L"administrator.";
constexpr wchar_t kBadPassPhraseTextEnglish[] =
    L"Wrong password format: a Wi-Fi password has 8 to 63 characters, or is a 64-digit hexadecimal key.";
constexpr wchar_t kAboutMenuTextEnglish[] = L"&About Orvane...";

// --- messages -------------------------------------------------------------------
constexpr wchar_t kAskAccountText[] = L"请输入帐号密码";
constexpr wchar_t kSuccessText[] = L"认证已通过，请继续访问网络";
constexpr wchar_t kNoAdapterText[] = L"读取无线网卡失败";
constexpr wchar_t kUnsupportedNetworkText[] = L"不支持该无线网络的认证方式";
constexpr wchar_t kBadPassPhraseText[] = L"密码格式不正确：无线网络密码应为8到63个字符，或64位十六进制密钥";
constexpr wchar_t kBadWpa3PassPhraseText[] = L"密码格式不正确：WPA3 无线网络的密码应为8到63个字符";
// Said when the network's stored profile uses another EAP method.
inline std::wstring OtherMethodText(const std::wstring& method)
{
    return L"此网络已由其他程序配置（" + method + L"），本工具不会更改它。请在 Windows 的网络列表中连接";
}

// The message of each outcome kind whose text is fixed.
struct OutcomeText {
    AttemptOutcome::Kind kind;
    const wchar_t* text;
};
constexpr OutcomeText kOutcomeTexts[] = {
    {AttemptOutcome::Kind::Connected, kSuccessText},
    {AttemptOutcome::Kind::AdapterNotReady, L"网卡停止 "},
    {AttemptOutcome::Kind::ClientOpenFailed, L"连接无线网卡失败"},
    {AttemptOutcome::Kind::AdapterStateUnknown, L"未知错误..."},
    {AttemptOutcome::Kind::AdapterGone, L"找不到可用的无线网卡..."},
    {AttemptOutcome::Kind::NetworkNotListed, L"刷新无线网络失败..."},
    {AttemptOutcome::Kind::CredentialsNotSet, L"设置wifi连接属性失败.."},
    {AttemptOutcome::Kind::TimedOut, L"连接ssid超时... "},
    {AttemptOutcome::Kind::Dropped, L"连接ssid超时... "},
    {AttemptOutcome::Kind::ProfileRefused, L"无线配置写入失败..."},
};

// The message of each kind of failed 802.1X authentication with a text of its own.
struct AuthenticationText {
    FailureKind failure;
    const wchar_t* text;
};
constexpr AuthenticationText kAuthenticationTexts[] = {
    {FailureKind::CredentialsRefused, L"认证失败，请检查帐号和密码"},
    {FailureKind::ServerNotTrusted, L"认证服务器的证书未通过验证，这可能不是本单位的网络。请联系网络管理员"},
    {FailureKind::ServerNoAnswer, L"认证服务器没有响应，请稍后再试"},
    {FailureKind::PromptFailed, L"Windows 未能显示登录提示，请重试"},
    {FailureKind::PromptCancelled, L"您取消了 Windows 的登录提示，本次未登录"},
    {FailureKind::PromptNotPermitted, L"Windows 不允许为此网络显示登录提示：它的登录信息由本机的另一位用户保存"},
};

// Windows on this PC does not sign in with the saved password (Credential
// Guard): the message, naming the account, and the notice line.
inline std::wstring CredentialsNotUsedText(const std::wstring& account)
{
    return L"此电脑上的 Windows 不会使用保存的密码登录此网络。请在 Windows 自己的登录提示中输入帐号 " + account +
           L" 和密码（提示已关闭时，请在 Windows 的网络列表中连接此网络）";
}
constexpr wchar_t kPhaseSignInWithWindows[] = L"请在 Windows 的登录提示中输入帐号和密码";

// The two service errors the dialog has words of its own for.
struct ServiceErrorWords {
    DWORD error;
    const wchar_t* text;
};
constexpr ServiceErrorWords kServiceErrorWords[] = {
    {87, L"参数错误.."},    // ERROR_INVALID_PARAMETER
    {5023, L"请求错误.."},  // ERROR_INVALID_STATE
};

// A failure the service gave another reason for: this, then its reason text.
constexpr wchar_t kConnectFailedPrefix[] = L"连接失败：";

// The notice line while an attempt runs.
constexpr wchar_t kPhaseAuthenticating[] = L"正在验证身份…";
constexpr wchar_t kPhaseWaitingForNetwork[] = L"正在等待网络可用…";
constexpr wchar_t kPhaseWaitingForUser[] = L"请在 Windows 弹出的网络提示中继续";
inline std::wstring PhaseConnecting(const std::wstring& network)
{
    return L"正在连接 " + network + L"…";
}

// The message of an outcome kind with a fixed text, or null.
inline const wchar_t* ExpectedText(AttemptOutcome::Kind kind)
{
    for (const OutcomeText& m : kOutcomeTexts) {
        if (m.kind == kind) return m.text;
    }
    return nullptr;
}

// The message of a failed 802.1X authentication of this kind, or null.
inline const wchar_t* ExpectedText(FailureKind failure)
{
    for (const AuthenticationText& m : kAuthenticationTexts) {
        if (m.failure == failure) return m.text;
    }
    return nullptr;
}

// --- the diagnostic report and a root that expired ------------------------------
constexpr wchar_t kReportMenuText[] = L"保存诊断报告...";
constexpr wchar_t kReportMenuTextEnglish[] = L"Save a diagnostic report...";
constexpr wchar_t kReportSavedPrefix[] = L"诊断报告已保存：";
inline std::wstring RootExpiredText(const std::wstring& day)
{
    return L"该配置文件的服务器根证书已于 " + day + L" 过期，请联系网络管理员更新";
}
// The report's headings, in the order the report has them.
constexpr const wchar_t* kReportHeadings[] = {
    L"Orvane 诊断报告", L"== 本工具 ==", L"== Windows 版本 ==", L"== Credential Guard 与位置权限 ==",
    L"== 无线网卡 ==", L"== 附近的无线网络 ==", L"== 已保存的网络配置（已去除密钥） ==", L"== 单位配置文件 ==",
    L"== Windows 事件日志 Microsoft-Windows-WLAN-AutoConfig/Operational ==",
    L"== 诊断日志 log.txt（已隐去密码） =="};
constexpr const wchar_t* kReportHeadingsEnglish[] = {
    L"Orvane diagnostic report", L"== This tool ==", L"== Windows version ==",
    L"== Credential Guard and location consent ==", L"== Wireless interfaces ==", L"== Networks in range ==",
    L"== Stored profiles (keys removed) ==", L"== Institution settings file ==",
    L"== Windows event log Microsoft-Windows-WLAN-AutoConfig/Operational ==",
    L"== Diagnostic log log.txt (passwords masked) =="};

// The words of one of the two service errors that have them, or null.
inline const wchar_t* ExpectedServiceErrorWords(DWORD error)
{
    for (const ServiceErrorWords& m : kServiceErrorWords) {
        if (m.error == error) return m.text;
    }
    return nullptr;
}

// --- removing the tool's settings, and the command line -------------------------
constexpr wchar_t kCleanupMenuText[] = L"移除本工具的全部设置...";
constexpr wchar_t kCleanupMenuTextEnglish[] = L"Remove all of this tool's settings...";
constexpr wchar_t kCleanupQuestion[] =
    L"移除本工具的全部设置吗？\n\n将删除本工具添加的无线配置（连同其中保存的帐号和密码）、本工具加入的根证书、导入的单位配置文件，"
    L"以及 config.ini、log.txt 和 language.txt。其他程序或组策略设置的无线配置和证书不受影响。完成后本工具将关闭。";
constexpr wchar_t kCleanupRootsFirst[] = L"接下来要从您的受信任证书中删除本工具加入的根证书，Windows 会请您逐个确认。";
constexpr wchar_t kCleanupNothing[] = L"没有找到本工具的设置，无需移除";
inline std::wstring CleanupDoneText(int profiles, int roots, int files)
{
    return L"已移除本工具的设置：" + std::to_wstring(profiles) + L" 个无线配置、" + std::to_wstring(roots) +
           L" 个根证书、" + std::to_wstring(files) + L" 个文件";
}
constexpr wchar_t kCommandLineUsage[] =
    L"用法：Orvane.exe [选项] [文件.eap-config]\n\n"
    L"文件.eap-config\n    导入单位配置文件（本工具已在运行时交给它）\n"
    L"/cleanup\n    不经询问移除本工具的全部设置：它添加的无线配置和根证书、导入的单位配置文件、config.ini、log.txt 和 "
    L"language.txt\n"
    L"/report <路径>\n    把诊断报告写入该文件\n"
    L"/quiet\n    与 /cleanup 或 /report 一起使用：不显示本工具的任何窗口\n"
    L"/lang:zh, /lang:en\n    本次以中文或英文显示\n"
    L"-d\n    同时在控制台窗口中显示日志\n"
    L"/?\n    显示本说明\n\n"
    L"退出码：0 完成，1 参数错误，2 无事可做，3 失败";
constexpr wchar_t kCommandLineUsageEnglish[] =
    L"Usage: Orvane.exe [options] [file.eap-config]\n\n"
    L"file.eap-config\n    Import an institution settings file (handed to the running copy, if any)\n"
    L"/cleanup\n    Remove all of this tool's settings without asking: the Wi-Fi profiles and root certificates it "
    L"added, the imported settings file, config.ini, log.txt and language.txt\n"
    L"/report <path>\n    Write a diagnostic report to that file\n"
    L"/quiet\n    With /cleanup or /report: show no window of this tool\n"
    L"/lang:en, /lang:zh\n    Show this run in English or Chinese\n"
    L"-d\n    Also show the log in a console window\n"
    L"/?\n    Show this help\n\n"
    L"Exit codes: 0 done, 1 bad arguments, 2 nothing to do, 3 failure";
inline std::wstring UnknownArgumentText(const std::wstring& argument)
{
    return L"无法识别的命令行参数“" + argument + L"”，未作任何更改。运行 Orvane.exe /? 查看用法";
}
constexpr wchar_t kMissingReportPathText[] = L"“/report”后面需要给出报告文件的路径，未作任何更改";
