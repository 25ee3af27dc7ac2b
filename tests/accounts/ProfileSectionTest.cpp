// A section read in one call must answer every lookup exactly as the separate
// profile-function reads of the same file do: the store relies on it for the
// names, passwords and flags it loads.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/TestFiles.h"
#include "accounts/ProfileFile.h"

namespace {

const std::vector<std::wstring> kKeys = {L"pwd",  L"PWD",   L"Pwd",   L"auto",  L"AUTO", L"count",
                                         L"last", L"name0", L"NAME1", L"name2", L"x",    L"missing"};

// Compares every key of the section in both readings; empty when they agree.
std::string Disagreements(const std::wstring& path, const std::wstring& section)
{
    const ProfileSection read(section, path);
    std::string out;
    for (const std::wstring& key : kKeys) {
        if (read.Text(key) != ReadProfileText(section, key, path)) {
            out += "text of " + std::string(key.begin(), key.end()) + " differs; ";
        }
        if (read.Number(key) != ReadProfileNumber(section, key, path)) {
            out += "number of " + std::string(key.begin(), key.end()) + " differs (" +
                   std::to_string(read.Number(key)) + " vs " + std::to_string(ReadProfileNumber(section, key, path)) +
                   "); ";
        }
    }
    return out;
}

struct Case {
    const char* what;
    std::wstring text;
};

const Case kCases[] = {
    {"plain record", L"[s]\r\npwd=QUJD\r\nauto=1\r\n"},
    {"empty values", L"[s]\r\npwd=\r\nauto=\r\n"},
    {"keys in another case", L"[S]\r\nPWD=abc\r\nAuto=1\r\n"},
    {"duplicate keys: the first wins", L"[s]\r\npwd=first\r\npwd=second\r\nauto=2\r\nAUTO=3\r\n"},
    {"duplicate sections", L"[s]\r\npwd=one\r\n[other]\r\nauto=7\r\n[s]\r\npwd=two\r\nauto=1\r\n"},
    {"key only in a later section of the name", L"[s]\r\nx=1\r\n[S]\r\npwd=later\r\n"},
    {"blanks around names and values", L"[s]\r\n  pwd  =  spaced value  \r\n\tauto\t=\t4\t\r\n"},
    {"quotes", L"[s]\r\npwd=\"quoted\"\r\nauto='5'\r\nname0=\"\r\nname1='a\"\r\nname2=\"\"\r\n"},
    {"a key line without '='", L"[s]\r\npwd\r\npwd=after\r\nauto\r\n"},
    {"comments and odd lines", L"[s]\r\n;pwd=comment\r\n=nameless\r\n# pwd=hash\r\npwd=real\r\n"},
    {"numbers the platform reads its own way",
     L"[s]\r\nauto=-1\r\ncount=+12\r\nname0=0x10\r\nname1=12abc\r\nname2=99999999999\r\nx=007\r\n"},
    {"long digit run", L"[s]\r\nauto=000000000000000000000000000000000000001\r\ncount=123456789\r\n"},
    {"names outside ASCII", L"[s]\r\np\x0175"
                            L"d=hat\r\n\xFF50wd=wide\r\nnam\x0117"
                            L"0=dot\r\npwd=ascii\r\n"},
    {"missing section", L"[other]\r\npwd=x\r\n"},
    {"values with '=' and brackets", L"[s]\r\npwd=a=b=c\r\nlast=[x]\r\nname0=\x4e2d\x6587\r\n"},
    {"section name with blanks", L"[ s ]\r\npwd=padded\r\n"},
};

}  // namespace

TEST(ProfileSection, AnswersAsTheSeparateReadsInUnicodeFiles)
{
    TempFolder dir;
    for (const Case& c : kCases) {
        WriteUtf16File(dir.Config(), c.text);
        EXPECT_EQ("", Disagreements(dir.Config(), L"s")) << c.what;
    }
}

TEST(ProfileSection, AnswersAsTheSeparateReadsInAnsiFiles)
{
    TempFolder dir;
    for (const Case& c : kCases) {
        WriteFileBytes(dir.Config(), ThreadAnsiBytes(c.text));
        EXPECT_EQ("", Disagreements(dir.Config(), L"s")) << c.what;
    }
}

TEST(ProfileSection, SectionLargerThanTheFirstBufferIsReadWhole)
{
    TempFolder dir;
    std::wstring text = L"[s]\r\n";
    for (int i = 0; i < 400; ++i) text += L"k" + std::to_wstring(i) + L"=" + std::wstring(40, L'v') + L"\r\n";
    text += L"pwd=" + std::wstring(70000, L'p') + L"\r\nauto=1\r\n";
    WriteUtf16File(dir.Config(), text);
    const ProfileSection read(L"s", dir.Config());
    EXPECT_EQ(std::wstring(70000, L'p'), read.Text(L"pwd"));
    EXPECT_EQ(1, read.Number(L"auto"));
}

TEST(ProfileSection, MissingFileAnswersEmpty)
{
    TempFolder dir;
    const ProfileSection read(L"s", dir.Config());
    EXPECT_EQ(L"", read.Text(L"pwd"));
    EXPECT_EQ(0, read.Number(L"auto"));
    EXPECT_FALSE(FileExists(dir.Config()));
}
