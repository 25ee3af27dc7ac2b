// Pure parts of the tool: the status-code texts and the "-d" switch.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/StatusText.h"

TEST(StatusText, CodesWithTextsAndCodesWithout)
{
    struct Case {
        int code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {2, L"网卡停止 "},           {3, L"连接无线网卡失败"},      {4, L"无线网卡在连接中..."},
        {5, L"无线网卡在断开中..."}, {6, L"未知错误..."},           {7, L"无线网卡被禁用..."},
        {8, L"身份验证中..."},       {9, L"访问拒绝..."},           {10, L"找不到可用的无线网卡..."},
        {11, L"刷新无线网络失败..."}, {12, L"刷新无线网络失败..."}, {13, L"设置wifi连接属性失败.."},
        {14, L"加载wifi连接属性失败.."}, {15, L"连接ssid超时... "}, {87, L"参数错误.."},
        {5023, L"请求错误.."},     {17, L"认证失败，请检查帐号和密码"},
        {18, nullptr},  // its text is "连接失败：" and the service's reason, given with the report
        {0, nullptr}, {1, nullptr}, {-1, nullptr}, {-2147483647 - 1, nullptr}, {16, nullptr}, {86, nullptr},
        {88, nullptr}, {5022, nullptr}, {5024, nullptr}, {1168, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const wchar_t* text = StatusText(c.code);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        }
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
