// Pure parts of the tool: the outcomes' and errors' texts, the "-d" switch
// and the one-copy-per-data-folder rule.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/OutcomeMessage.h"
#include "app/ServiceErrorText.h"
#include "app/SingleInstance.h"
#include "app/InstitutionTexts.h"
#include "app/Texts.h"
#include "app/TrayState.h"
#include "tests/common/DialogTexts.h"

TEST(OutcomeMessage, EveryKindShowsItsText)
{
    for (const OutcomeText& m : kOutcomeTexts) {
        SCOPED_TRACE(static_cast<int>(m.kind));
        EXPECT_EQ(OutcomeMessage(AttemptOutcome::Of(m.kind), nullptr), m.text);
    }
    for (const AuthenticationText& m : kAuthenticationTexts) {
        SCOPED_TRACE(static_cast<int>(m.failure));
        EXPECT_EQ(OutcomeMessage(AttemptOutcome::Failed(m.failure), nullptr), m.text);
    }
    for (const ServiceErrorWords& m : kServiceErrorWords) {
        SCOPED_TRACE(m.error);
        EXPECT_EQ(OutcomeMessage(AttemptOutcome::ServiceError(WlanCall::Connect, m.error), nullptr), m.text);
    }
    EXPECT_EQ(OutcomeMessage(AttemptOutcome::Failed(FailureKind::Other, L"The network is not available."), nullptr),
              std::wstring(kConnectFailedPrefix) + L"The network is not available.");
    EXPECT_EQ(OutcomeMessage(AttemptOutcome::OtherMethod(EapMethodId{kEapTypeTtls, 0}, L"EAP-TTLS"), nullptr),
              OtherMethodText(L"EAP-TTLS"));
    const struct {
        LoginRefusal refusal;
        const wchar_t* text;
    } refusals[] = {
        {LoginRefusal::UnsupportedNetwork, kUnsupportedNetworkText},
        {LoginRefusal::BadPassPhrase, kBadPassPhraseText},
        {LoginRefusal::BadWpa3PassPhrase, kBadWpa3PassPhraseText},
    };
    for (const auto& r : refusals) EXPECT_EQ(OutcomeMessage(AttemptOutcome::Refused(r.refusal), nullptr), r.text);
}

// The institution's helpdesk goes under each 802.1X failure with a text of its
// own, not under Windows' own words nor under any other kind.
TEST(OutcomeMessage, TheHelpdeskGoesUnderTheAuthenticationFailuresOnly)
{
    EapConfig institution;
    institution.helpdesk.phone = L"+1 555 0100";
    const std::wstring help = L"\n" + EapConfigHelpdeskText(institution.helpdesk);
    ASSERT_GT(help.size(), 1u);
    for (const AuthenticationText& m : kAuthenticationTexts) {
        EXPECT_EQ(OutcomeMessage(AttemptOutcome::Failed(m.failure), &institution), m.text + help);
    }
    EXPECT_EQ(OutcomeMessage(AttemptOutcome::Failed(FailureKind::Other, L"x"), &institution),
              std::wstring(kConnectFailedPrefix) + L"x");
    for (const OutcomeText& m : kOutcomeTexts) {
        EXPECT_EQ(OutcomeMessage(AttemptOutcome::Of(m.kind), &institution), m.text);
    }
    EXPECT_EQ(OutcomeMessage(AttemptOutcome::Refused(LoginRefusal::AccountRealm, L"example.edu"), &institution),
              EapConfigAccountFormText(L"example.edu"));
}

// Windows that does not use the saved password is never told as a wrong
// password: the account to type into Windows' own prompt is named, in both
// languages, and the helpdesk goes under it like under every 802.1X failure.
TEST(OutcomeMessage, CredentialsWindowsDoesNotUseNameTheAccount)
{
    AttemptOutcome outcome = AttemptOutcome::Failed(FailureKind::CredentialsNotUsedByWindows);
    outcome.account = L"alice@example.edu";
    EXPECT_EQ(OutcomeMessage(outcome, nullptr), CredentialsNotUsedText(L"alice@example.edu"));
    EXPECT_NE(OutcomeMessage(outcome, nullptr), ExpectedText(FailureKind::CredentialsRefused));
    EapConfig institution;
    institution.helpdesk.phone = L"+1 555 0100";
    EXPECT_EQ(OutcomeMessage(outcome, &institution),
              CredentialsNotUsedText(L"alice@example.edu") + L"\n" + EapConfigHelpdeskText(institution.helpdesk));
    SetTextLanguage(Language::English);
    const std::wstring english = OutcomeMessage(outcome, nullptr);
    SetTextLanguage(Language::Chinese);
    EXPECT_NE(english.find(L"alice@example.edu"), std::wstring::npos);
    EXPECT_NE(english.find(L"will not use saved passwords"), std::wstring::npos);
}

TEST(LogoutMessage, OnlyFailuresAndNothingToLogOutSayAnything)
{
    EXPECT_EQ(LogoutMessage(LogoutOutcome::Of(LogoutOutcome::Kind::LoggedOut)), L"");
    EXPECT_EQ(LogoutMessage(LogoutOutcome::Of(LogoutOutcome::Kind::NotConnected)), L"");
    EXPECT_EQ(LogoutMessage(LogoutOutcome::Of(LogoutOutcome::Kind::NothingToLogOut)), L"未通过此程序连接上任何网络");
    EXPECT_EQ(LogoutMessage(LogoutOutcome::Of(LogoutOutcome::Kind::AdapterGone)),
              ExpectedText(AttemptOutcome::Kind::AdapterGone));
    EXPECT_EQ(LogoutMessage(LogoutOutcome::ServiceError(WlanCall::Disconnect, 5023)),
              ExpectedServiceErrorWords(5023));
}

TEST(InstitutionArgument, TheFirstSettingsFileArgumentAsAFullPath)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L"Orvane.exe", L""},
        {L"\"C:\\x\\a.eap-config\\Orvane.exe\"", L""},  // the program's own folder does not count
        {L"Orvane.exe \"C:\\My Files\\Uni.EAP-CONFIG\" C:\\b.eap-config", L"C:\\My Files\\Uni.EAP-CONFIG"},
        {L"Orvane.exe -d C:\\t\\b.eap-config", L"C:\\t\\b.eap-config"},
        {L"Orvane.exe C:\\t\\b.eap-config.txt", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.path, InstitutionFileArgument(c.line)) << c.line;
    // A relative name is taken against the current folder.
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder = current;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    EXPECT_EQ(folder + L"rel.eap-config", InstitutionFileArgument(L"Orvane.exe rel.eap-config"));
}

TEST(ReportArgument, TheSwitchAndThePathAfterIt)
{
    using Kind = CommandLineAction::Kind;
    struct Case {
        const wchar_t* line;
        Kind kind;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L"Orvane.exe", Kind::Dialog, L""},
        {L"\"C:\\x /report\\Orvane.exe\"", Kind::Dialog, L""},  // the program's own path does not count
        {L"Orvane.exe /report \"C:\\My Files\\r.txt\" /lang:en", Kind::Report, L"C:\\My Files\\r.txt"},
        {L"Orvane.exe /lang:zh /REPORT C:\\r.txt", Kind::Report, L"C:\\r.txt"},
        {L"Orvane.exe /report", Kind::Bad, L""},
        {L"Orvane.exe /report /lang:en", Kind::Bad, L""},  // a switch is no path
        {L"Orvane.exe /report \"\"", Kind::Bad, L""},
        {L"Orvane.exe /reports C:\\r.txt", Kind::Bad, L""},
    };
    for (const Case& c : cases) {
        const CommandLineAction found = ReadCommandLine(c.line);
        EXPECT_EQ(c.kind, found.kind) << c.line;
        EXPECT_EQ(c.path, found.reportPath) << c.line;
    }
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder = current;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    EXPECT_EQ(folder + L"r.txt", ReadCommandLine(L"Orvane.exe /report r.txt").reportPath);
}

TEST(DebugSwitch, PlainCaseSensitiveSubstringOfTheArgumentsOnly)
{
    struct Case {
        const wchar_t* line;
        bool on;
    };
    const Case cases[] = {
        {L"\"C:\\Tools\\Orvane.exe\" -d", true},
        {L"C:\\Tools\\Orvane.exe -debug", true},
        {L"Orvane.exe a-d", true},
        {L"\"C:\\x-data\\Orvane.exe\" -d", true},
        {L"\"C:\\Tools\\Orvane.exe\"-d", true},  // glued to the closing quote: an argument
        {L"C:\\Tools\\Orvane.exe\t-d", true},
        // The program's own path never counts, quoted or not.
        {L"\"C:\\x-data\\Orvane.exe\"", false},
        {L"C:\\my-dir\\Orvane.exe", false},
        {L"\"C:\\x-data\\Orvane.exe\"  ", false},
        {L"\"C:\\Program Files\\a-dir\\Orvane.exe\" /x", false},
        {L"\"C:\\unclosed-d\\Orvane.exe", false},
        {L"\"C:\\Tools\\Orvane.exe\" /d", false},
        {L"\"C:\\Tools\\Orvane.exe\" -D", false},
        {L"\"C:\\Tools\\Orvane.exe\"", false},
        {L"Orvane.exe - d", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasDebugSwitch(c.line), c.on) << std::string(c.line, c.line + wcslen(c.line));
    }
    EXPECT_FALSE(HasDebugSwitch(nullptr));
}

TEST(StatusText, TheProfileStepsOwnMessages)
{
    EXPECT_STREQ(Text(TextId::UnsupportedNetwork), kUnsupportedNetworkText);
    EXPECT_STREQ(Text(TextId::BadPassPhrase), kBadPassPhraseText);
}

// Values go where the text has room for them, in one pass: a value is never
// read as a place of its own, and a brace that names no value stays.
TEST(Texts, ValuesFillTheirPlacesAndNothingElse)
{
    struct Case {
        std::wstring got;
        std::wstring want;
    };
    const Case cases[] = {
        {Text(TextId::OtherMethodInstalled, {L"EAP-TTLS"}), OtherMethodText(L"EAP-TTLS")},
        {Text(TextId::ConnectFailed, {L"{0}{1}"}), std::wstring(kConnectFailedPrefix) + L"{0}{1}"},
        {Text(TextId::Malformed, {L"{1}", L"7"}), L"配置文件无法读取：第 {1} 行，第 7 列"},
        {Text(TextId::Connecting, {L""}), L"正在连接 …"},
        {Text(TextId::Connecting, {}), L"正在连接 {0}…"},
        {Text(TextId::AccountNotSaved, {L"C:\\a{b}\\config.ini"}), L"帐号保存失败：C:\\a{b}\\config.ini"},
        {Text(TextId::ConnectTimeout, {L"x"}), L"连接ssid超时... "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got);
}

TEST(ServiceErrorText, OwnTextsForKnownErrorsAndTheSystemsTextForTheRest)
{
    EXPECT_EQ(ServiceErrorText(87), L"参数错误..");
    EXPECT_EQ(ServiceErrorText(5023), L"请求错误..");
    EXPECT_EQ(ServiceErrorText(static_cast<int>(0x80342002u)), L"无线网卡已关闭，请打开WLAN开关");
    EXPECT_EQ(ServiceErrorText(1062), L"WLAN AutoConfig 服务未运行");
    // Any other error, small numbers included, shows the system's words.
    for (int code : {5, 6, 8, 50, 1168, 1722}) {
        SCOPED_TRACE(code);
        const std::wstring text = ServiceErrorText(code);
        const std::wstring prefix = L"操作失败（错误码 " + std::to_wstring(code) + L"）：";
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << std::string(text.begin(), text.end());
        EXPECT_EQ(text.substr(prefix.size()), SystemErrorText(code));
        EXPECT_FALSE(SystemErrorText(code).empty());
        EXPECT_NE(text.back(), L'\n');
    }
    EXPECT_EQ(ErrorCodeText(static_cast<int>(0x80342001u)), L"0x80342001");
    const std::wstring hresult = L"操作失败（错误码 0x80342001）：";
    EXPECT_EQ(ServiceErrorText(static_cast<int>(0x80342001u)).compare(0, hresult.size(), hresult), 0);
}

TEST(SingleInstance, KeyFollowsTheDataFolderWithoutRegardToLetterCase)
{
    const std::wstring key = InstanceKey(L"C:\\Users\\Ann\\AppData\\Local\\Orvane");
    EXPECT_EQ(key.compare(0, 7, L"Orvane-"), 0);
    EXPECT_EQ(key.size(), 7u + 16u);
    EXPECT_EQ(InstanceKey(L"c:\\users\\ann\\appdata\\local\\orvane"), key);
    EXPECT_EQ(InstanceKey(L"C:\\Users\\Ann\\AppData\\Local\\Orvane\\"), key);
    EXPECT_NE(InstanceKey(L"C:\\Users\\Bob\\AppData\\Local\\Orvane"), key);
    EXPECT_NE(InstanceKey(L"D:\\Tools"), InstanceKey(L"D:\\Tools2"));
}

TEST(SingleInstance, TheSecondClaimOfAFolderIsNotTheFirstAndADifferentFolderIs)
{
    const std::wstring folder = L"C:\\orvane-instance-test-" + std::to_wstring(GetCurrentProcessId());
    CSingleInstance first(folder);
    EXPECT_TRUE(first.IsFirst());
    {
        CSingleInstance second(folder);
        EXPECT_FALSE(second.IsFirst());
        EXPECT_FALSE(second.ActivateOther(100));  // no dialog marked: nothing to bring back
        CSingleInstance other(folder + L"-b");
        EXPECT_TRUE(other.IsFirst());
    }
}

TEST(SingleInstance, TheClaimHoldsAcrossLogonSessions)
{
    // A copy in another session of the same folder holds the global name
    // (fast user switching with a portable folder); a session-local name of
    // the same key, as older copies made, does not stand for it.
    const std::wstring folder = L"C:\\orvane-global-test-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring key = InstanceKey(folder);
    {
        CSingleInstance first(folder);
        EXPECT_EQ(L"Global\\" + key, first.MutexName());
    }
    HANDLE otherSession = CreateMutexW(nullptr, FALSE, (L"Global\\" + key).c_str());
    ASSERT_NE(otherSession, nullptr);
    {
        CSingleInstance second(folder);
        EXPECT_FALSE(second.IsFirst());
    }
    CloseHandle(otherSession);
    CSingleInstance again(folder);
    EXPECT_TRUE(again.IsFirst());
}

TEST(SingleInstance, ASecondStartFindsTheMarkedWindowAndAsksItToShow)
{
    const std::wstring folder = L"C:\\orvane-window-test-" + std::to_wstring(GetCurrentProcessId());
    CSingleInstance first(folder);
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    MarkInstanceWindow(window, InstanceKey(folder));
    CSingleInstance second(folder);
    ASSERT_FALSE(second.IsFirst());
    EXPECT_TRUE(second.ActivateOther(1000));
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, window, ShowDialogMessage(), ShowDialogMessage(), PM_REMOVE));
    UnmarkInstanceWindow(window, InstanceKey(folder));
    EXPECT_FALSE(second.ActivateOther(100));
    DestroyWindow(window);
}

TEST(CommandLine, EachLineAsksForOneThingOrIsRefusedWithItsReason)
{
    using Kind = CommandLineAction::Kind;
    using Problem = CommandLineAction::Problem;
    struct Case {
        const wchar_t* line;
        Kind kind;
        bool quiet;
        Problem problem;
        const wchar_t* argument;  // the refused one (Bad), or the report's path
        const wchar_t* other;
    };
    const Case cases[] = {
        {L"Orvane.exe", Kind::Dialog, false, Problem::None, L"", L""},
        {L"\"C:\\Program Files\\Orvane\\Orvane.exe\" /lang:en -d", Kind::Dialog, false, Problem::None, L"", L""},
        {L"Orvane.exe \"C:\\My Files\\uni.eap-config\"", Kind::Dialog, false, Problem::None, L"", L""},
        {L"Orvane.exe /?", Kind::Help, false, Problem::None, L"", L""},
        {L"Orvane.exe /cleanup /?", Kind::Help, false, Problem::None, L"", L""},
        {L"Orvane.exe /cleanup", Kind::Cleanup, false, Problem::None, L"", L""},
        {L"Orvane.exe /CLEANUP /Quiet", Kind::Cleanup, true, Problem::None, L"", L""},
        {L"Orvane.exe /quiet /lang:zh /cleanup", Kind::Cleanup, true, Problem::None, L"", L""},
        {L"Orvane.exe /report \"C:\\Help Desk\\r.txt\" /quiet", Kind::Report, true, Problem::None,
         L"C:\\Help Desk\\r.txt", L""},
        {L"Orvane.exe /report", Kind::Bad, false, Problem::MissingReportPath, L"/report", L""},
        {L"Orvane.exe /report /quiet", Kind::Bad, true, Problem::MissingReportPath, L"/report", L""},
        {L"Orvane.exe /cleanup /report r.txt", Kind::Bad, false, Problem::TwoActions, L"/cleanup", L"/report"},
        {L"Orvane.exe /cleanup uni.eap-config", Kind::Bad, false, Problem::TwoActions, L"/cleanup",
         L"uni.eap-config"},
        // A settings file whose path holds "-d" is still a settings file.
        {L"Orvane.exe /cleanup C:\\my-docs\\uni.eap-config", Kind::Bad, false, Problem::TwoActions, L"/cleanup",
         L"C:\\my-docs\\uni.eap-config"},
        {L"Orvane.exe /cleanup /cleanup", Kind::Bad, false, Problem::TwoActions, L"/cleanup", L"/cleanup"},
        {L"Orvane.exe /quiet", Kind::Bad, true, Problem::QuietWithoutAction, L"/quiet", L""},
        {L"Orvane.exe /clean", Kind::Bad, false, Problem::UnknownArgument, L"/clean", L""},
        {L"Orvane.exe /cleanup /x /quiet", Kind::Bad, true, Problem::UnknownArgument, L"/x", L""},
        {L"Orvane.exe /? readme.txt", Kind::Bad, false, Problem::UnknownArgument, L"readme.txt", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
        const CommandLineAction action = ReadCommandLine(c.line);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.quiet, c.quiet);
        EXPECT_EQ(action.problem, c.problem);
        if (c.kind == Kind::Bad) {
            EXPECT_EQ(action.argument, c.argument);
            EXPECT_EQ(action.other, c.other);
        }
        if (c.kind == Kind::Report) {
            EXPECT_EQ(action.reportPath, c.argument);
        }
    }
}

// The shell keeps 127 characters of a tip: a longer one is cut there, and
// never between the two halves of a character outside the basic plane.
TEST(TrayTip, ALongTipIsCutToTheShellsRoomOnAWholeCharacter)
{
    const std::wstring name = L"Pemrose无线登录助手";
    EXPECT_EQ(TrayTipText(TrayState::Connected, name, L"eduroam", 128), name + L"\n已连接：eduroam");
    // The name, the line break and "已连接：" take 18 characters.
    const std::wstring prefix = name + L"\n已连接：";
    ASSERT_EQ(prefix.size(), 18u);
    const std::wstring plain(200, L'n');
    const std::wstring cut = TrayTipText(TrayState::Connected, name, plain, 128);
    EXPECT_EQ(cut.size(), 127u);
    EXPECT_EQ(cut, prefix + plain.substr(0, 109));
    // A surrogate pair across the 127th character goes whole.
    std::wstring network(108, L'n');
    network += L"\U0001F4F6";
    const std::wstring pair = TrayTipText(TrayState::Connected, name, network, 128);
    EXPECT_EQ(pair, prefix + std::wstring(108, L'n'));
    EXPECT_EQ(TrayTipText(TrayState::NotConnected, name, L"", 0), L"");
}
