// Pure parts of the tool: the status-code texts and the "-d" switch.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/StatusText.h"
#include "tests/common/DialogTexts.h"

TEST(StatusText, CodesWithTextsAndCodesWithout)
{
    for (const StatusMessage& m : kStatusMessages) {
        SCOPED_TRACE(m.code);
        const wchar_t* text = StatusText(m.code);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, m.text);
    }
    // Success, the missing-GUID code, the neighbours of the known codes and
    // the ends of the range show nothing.
    // 18 shows "连接失败：" and the reason text that comes with its report, not a text of its own.
    const int silent[] = {kStatusNoInterfaceGuid, kStatusSuccess, -1, -2147483647 - 1, kStatusConnectFailed, 19, 86, 88, 5022, 5024, 1168};
    for (int code : silent) {
        SCOPED_TRACE(code);
        EXPECT_EQ(StatusText(code), nullptr);
    }
}

TEST(DebugSwitch, PlainCaseSensitiveSubstringOfTheWholeLine)
{
    struct Case {
        const wchar_t* line;
        bool on;
    };
    const Case cases[] = {
        {L"\"C:\\Tools\\Orvane.exe\" -d", true},
        {L"C:\\Tools\\Orvane.exe -debug", true},
        {L"\"C:\\x-data\\Orvane.exe\"", true},
        {L"C:\\my-dir\\Orvane.exe", true},
        {L"Orvane.exe a-d", true},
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
    EXPECT_STREQ(UnsupportedNetworkText(), kUnsupportedNetworkText);
    EXPECT_STREQ(BadPassPhraseText(), kBadPassPhraseText);
}
