// Fuzzing of the one-call section read against the separate profile-function
// reads it stands in for: on random sections (UTF-16 and ANSI files, odd
// keys, blanks, quotes, duplicates, numbers of every shape, cut or corrupted
// bytes) both must give the same text and number for every key the store asks.
//
// Input layout: the bytes of the file.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FuzzRun.h"
#include "accounts/ProfileFile.h"
#include "tests/common/TestFiles.h"

namespace {

size_t Pick(std::mt19937_64& random, size_t n)
{
    return n == 0 ? 0 : static_cast<size_t>(random() % n);
}

template <size_t N>
const wchar_t* OneOf(std::mt19937_64& random, const wchar_t* const (&items)[N])
{
    return items[Pick(random, N)];
}

const wchar_t* const kKeys[] = {L"pwd",
                                L"PWD",
                                L"auto",
                                L"Auto",
                                L"count",
                                L"last",
                                L"name0",
                                L"name1",
                                L"pwd ",
                                L" auto",
                                L";pwd",
                                L"p\x0175"
                                L"d",
                                L"\xFF50wd",
                                L"\x017F"
                                L"ast",
                                L"",
                                L"x",
                                L"name01",
                                L"a\x0131to"};
const wchar_t* const kSeparators[] = {L"=", L"=", L"=", L" = ", L"\t=", L"", L"==", L" "};
const wchar_t* const kValues[] = {L"",
                                  L"1",
                                  L"0",
                                  L"42",
                                  L"-1",
                                  L"+7",
                                  L" 5",
                                  L"5 ",
                                  L"0x1F",
                                  L"12abc",
                                  L"99999999999",
                                  L"000000000000000000000000000000001",
                                  L"'a'",
                                  L"\"b\"",
                                  L"'",
                                  L"\"",
                                  L"\"\"",
                                  L"'x\"",
                                  L"QUJD",
                                  L"a=b",
                                  L"[x]",
                                  L"\x4e2d\x6587",
                                  L"\x00A0"
                                  L"3",
                                  L"4\x3000",
                                  L"\x0661\x0662",
                                  L"\xFF11"};
const wchar_t* const kHeaders[] = {L"[s]", L"[S]", L"[ s ]", L"[other]", L"[s", L"[s]x", L"[]"};

std::wstring RandomSection(std::mt19937_64& random)
{
    std::wstring text;
    size_t lines = 1 + Pick(random, 14);
    for (size_t i = 0; i < lines; ++i) {
        if (Pick(random, 5) == 0) {
            text += OneOf(random, kHeaders);
        } else {
            text += OneOf(random, kKeys);
            text += OneOf(random, kSeparators);
            text += OneOf(random, kValues);
            if (Pick(random, 6) == 0) text += OneOf(random, kValues);
        }
        text += Pick(random, 10) == 0 ? L"\n" : L"\r\n";
    }
    return (Pick(random, 4) == 0 ? std::wstring() : std::wstring(L"[s]\r\n")) + text;
}

std::string MakeInput(std::mt19937_64& random)
{
    const std::wstring text = RandomSection(random);
    std::string bytes;
    const bool ansi = Pick(random, 2) == 0;
    if (ansi) {
        bytes = ThreadAnsiBytes(text);
    } else {
        bytes.assign("\xFF\xFE", 2);
        for (wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
    }
    if (Pick(random, 6) == 0 && !bytes.empty()) {  // a cut or a stray byte
        size_t at = Pick(random, bytes.size());
        // A UTF-16 file is cut between units: Wine takes the byte after the
        // end of an odd-length one as the high half of its last unit, so even
        // two separate reads of it disagree (seen: '"' then U+0122, U+4E22).
        if (Pick(random, 2) == 0)
            bytes.resize(ansi ? at : at & ~static_cast<size_t>(1));
        else
            bytes[at] = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Printable ASCII as it is, every other unit as \uXXXX.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    char unit[8];
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != L'\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(unit, sizeof unit, "\\u%04X", static_cast<unsigned>(c));
            out += unit;
        }
    }
    return out;
}

std::string Check(const std::string& bytes)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), bytes);
    static const wchar_t* const kAsked[] = {L"pwd", L"auto", L"count", L"last", L"name0", L"name1"};
    std::string failure;
    for (const wchar_t* section : {L"s", L"S"}) {
        const ProfileSection read(section, dir.Config());
        for (const wchar_t* key : kAsked) {
            const std::wstring one = ReadProfileText(section, key, dir.Config());
            if (read.Text(key) != one) {
                failure +=
                    "text of " + Narrow(key) + ": \"" + Narrow(read.Text(key)) + "\" vs \"" + Narrow(one) + "\"\n";
            }
            const int number = ReadProfileNumber(section, key, dir.Config());
            if (read.Number(key) != number) {
                failure += "number of " + Narrow(key) + ": " + std::to_string(read.Number(key)) + " vs " +
                           std::to_string(number) + "\n";
            }
        }
    }
    return failure;
}

}  // namespace

TEST(ProfileSectionFuzz, OneCallReadAnswersAsTheSeparateReads)
{
    fuzz::Target target{"section", &MakeInput, &Check};
    const fuzz::RunSettings settings = fuzz::SettingsFromEnvironment();
    bool replayed = false;
    const fuzz::RunResult result = fuzz::Run(target, settings, &replayed);
    if (!settings.replayPath.empty() && !replayed) GTEST_SKIP() << "the replayed input is not a section input";
    EXPECT_EQ("", result.failure) << "input written to " << result.failureFile;
    EXPECT_GT(result.iterations, 0u);
}
