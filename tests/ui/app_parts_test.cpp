// Pure parts of the tool: the status-code and error texts, the "-d" switch
// and the one-copy-per-data-folder rule.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/ServiceErrorText.h"
#include "app/SingleInstance.h"
#include "app/StatusText.h"
#include "app/Texts.h"
#include "tests/common/DialogTexts.h"

TEST(StatusText, CodesWithTextsAndCodesWithout)
{
    for (const StatusMessage& m : kStatusMessages) {
        SCOPED_TRACE(m.code);
        // 87 and 5023 are errors of the service, passed on unchanged: their
        // texts are the service errors' own.
        if (m.code == ERROR_INVALID_PARAMETER || m.code == ERROR_INVALID_STATE) {
            EXPECT_EQ(StatusText(m.code), nullptr);
        } else {
            const wchar_t* text = StatusText(m.code);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, m.text);
        }
        EXPECT_EQ(FailureText(m.code), m.text);
    }
    // Success, the missing-GUID code, the neighbours of the known codes and
    // the ends of the range show nothing.
    // 18 shows "连接失败：" and the reason text that comes with its report, not a text of its own.
    const int silent[] = {kStatusNoInterfaceGuid,
                          kStatusSuccess,
                          -1,
                          -2147483647 - 1,
                          kStatusConnectFailed,
                          22,
                          86,
                          88,
                          5022,
                          5024,
                          1168};
    for (int code : silent) {
        SCOPED_TRACE(code);
        EXPECT_EQ(StatusText(code), nullptr);
    }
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
    // Raw errors that fall on the manager's own codes never show the
    // manager's texts ("无线网卡在断开中..." is code 5's).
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
