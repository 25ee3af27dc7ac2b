#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "win/CodePage.h"

namespace {

UINT ExpectedAcp()
{
    const char* expect = std::getenv("ORVANE_EXPECT_ACP");
    return expect ? static_cast<UINT>(std::atoi(expect)) : 1252u;
}

TEST(CodePage, LocaleInEffect)
{
    EXPECT_EQ(ExpectedAcp(), GetACP());
}

// Fixed code pages give the same bytes under every locale.
TEST(CodePage, RoundTripsInFixedCodePages)
{
    struct Case {
        UINT codePage;
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        {CP_UTF8, L"", ""},
        {CP_UTF8, L"eduroam", "eduroam"},
        {CP_UTF8, L"caf\u00E9 \u5BC6\u7801", "caf\xC3\xA9 \xE5\xAF\x86\xE7\xA0\x81"},
        {CP_UTF8, L"\U0001F600", "\xF0\x9F\x98\x80"},                 // a surrogate pair
        {CP_UTF8, std::wstring(L"a\0b", 3), std::string("a\0b", 3)},  // the whole length, past a null
        {936, L"\u5BC6\u7801abc",
         "\xC3\xDC\xC2\xEB"
         "abc"},
        {1252, L"p\u00E4ssw\u00F6rd", "p\xE4ssw\xF6rd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, WideToCodePage(c.codePage, c.text)) << c.codePage;
        EXPECT_EQ(c.text, CodePageToWide(c.codePage, c.bytes)) << c.codePage;
    }
}

// The ANSI code pages follow the locale: 1252 by default, 936 in the run under
// the Chinese locale; the thread's agrees with the system's here.
TEST(CodePage, AnsiCodePagesFollowTheLocale)
{
    const std::wstring chinese = L"\u5BC6\u7801";
    const std::wstring western = L"\u00E4\u00F6";
    for (UINT cp : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_THREAD_ACP)}) {
        if (ExpectedAcp() == 936) {
            EXPECT_EQ("\xC3\xDC\xC2\xEB", WideToCodePage(cp, chinese)) << cp;
            EXPECT_EQ(chinese, CodePageToWide(cp, "\xC3\xDC\xC2\xEB")) << cp;
        } else {
            EXPECT_EQ("\xE4\xF6", WideToCodePage(cp, western)) << cp;
            EXPECT_EQ(western, CodePageToWide(cp, "\xE4\xF6")) << cp;
            // A character 1252 lacks does not come back.
            EXPECT_NE(chinese, CodePageToWide(cp, WideToCodePage(cp, chinese))) << cp;
        }
    }
}

// Each caller's rule travels in the flags: by default a bad byte becomes
// U+FFFD; with MB_ERR_INVALID_CHARS the conversion fails and gives nothing.
TEST(CodePage, FlagsReachTheSystemCall)
{
    const std::string bad = "a\xFF"
                            "b";
    const std::wstring lenient = CodePageToWide(CP_UTF8, bad);
    EXPECT_EQ(3u, lenient.size());
    EXPECT_EQ(L'\xFFFD', lenient[1]);

    std::wstring strict = L"left over";
    EXPECT_FALSE(CodePageToWide(CP_UTF8, bad.data(), bad.size(), strict, MB_ERR_INVALID_CHARS));
    EXPECT_EQ(L"", strict);
    EXPECT_EQ(L"", CodePageToWide(CP_UTF8, bad, MB_ERR_INVALID_CHARS));

    // Best fit maps "ā" (a with macron) to "a" in 1252; without it the
    // default character "?" comes instead.
    EXPECT_EQ("a", WideToCodePage(1252, L"\u0101"));
    EXPECT_EQ("?", WideToCodePage(1252, L"\u0101", WC_NO_BEST_FIT_CHARS));
}

// The out-parameter form fills byte and UTF-16 containers alike, sized once.
TEST(CodePage, FillsAnyContainer)
{
    std::vector<unsigned char> bytes(5, 0xAA);
    ASSERT_TRUE(WideToCodePage(CP_UTF8, L"\u00E9", 1, bytes));
    EXPECT_EQ((std::vector<unsigned char>{0xC3, 0xA9}), bytes);

    std::vector<wchar_t> wide;
    ASSERT_TRUE(CodePageToWide(936, "\xC3\xDC", 2, wide));
    EXPECT_EQ((std::vector<wchar_t>{L'\u5BC6'}), wide);

    std::string empty = "x";
    EXPECT_TRUE(WideToCodePage(CP_UTF8, L"", 0, empty));
    EXPECT_EQ("", empty);
}

}  // namespace
