// The diagnostic log on its own: file encoding, console encoding, the two
// sides of one event and the whole-line guarantee under two writers.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

#include "tests/wlan/wlan_test_support.h"
#include "log/DiagLog.h"

using namespace wlantest;

namespace {

// UTF-16LE bytes of a text, for comparing the file byte by byte.
std::string Utf16Bytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace

TEST(DiagLogFile, StartsWithBomAndWritesCrLfForNewline)
{
    TempDir dir;
    CDiagLog log;
    ASSERT_TRUE(log.Open(dir.File(L"log.txt")));
    log.Write(FileOnly(L"查找无线网卡失败\n"));
    log.Write(FileOnly(L"no newline"));
    log.Write(FileOnly(L"x\n"));
    log.Close();
    std::string expected = "\xFF\xFE" + Utf16Bytes(L"查找无线网卡失败\r\nno newlinex\r\n");
    EXPECT_EQ(expected, ReadBytes(dir.File(L"log.txt")));
}

TEST(DiagLogFile, OpenEmptiesAnExistingFile)
{
    TempDir dir;
    FILE* old = _wfopen(dir.File(L"log.txt").c_str(), L"wb");
    ASSERT_NE(nullptr, old);
    fputs("left over from the last run, much longer than the new content", old);
    fclose(old);

    CDiagLog log;
    ASSERT_TRUE(log.Open(dir.File(L"log.txt")));
    log.Write(FileOnly(L"a"));
    log.Close();
    EXPECT_EQ(std::string("\xFF\xFE") + "a" + std::string(1, '\0'), ReadBytes(dir.File(L"log.txt")));
}

TEST(DiagLogFile, NoFileSideWhenTheFolderDoesNotExist)
{
    TempDir dir;
    CDiagLog log;
    EXPECT_FALSE(log.Open(dir.File(L"missing\\log.txt")));
    EXPECT_FALSE(log.IsOpen());
    ConsoleCapture console;
    log.Write(SameOnBoth(L"console still works\n"));  // the file side goes nowhere
    EXPECT_EQ(std::vector<std::wstring>{L"console still works"}, console.Lines());
}

TEST(DiagLogConsole, LinesAreCodePage936WithTheValueAfterTheText)
{
    ConsoleCapture console;
    CDiagLog log;
    log.Write(ConsoleOnly(L"GetInterfaceList 打开无线网卡句柄失败"));
    log.Write(ConsoleOnly(L"GetNetStatus 打开无线网失败:1062"));
    log.Write(ConsoleOnly(L"准备连接wifi:eduroam"));
    std::string expected = ToCodePage(936, L"GetInterfaceList 打开无线网卡句柄失败\n"
                                           L"GetNetStatus 打开无线网失败:1062\n"
                                           L"准备连接wifi:eduroam\n");
    EXPECT_EQ(expected, console.Bytes());
}

TEST(DiagLogConsole, WithoutASinkLinesGoNowhere)
{
    CDiagLog::SetConsoleSink(nullptr);
    CDiagLog log;
    log.Write(ConsoleOnly(L"dropped"));
    log.Write({L"no file either\n", L"dropped:5"});
    EXPECT_EQ(nullptr, CDiagLog::ConsoleSink());
}

TEST(DiagLogConsole, ConsoleLinesNeverReachTheFile)
{
    TempDir dir;
    ConsoleCapture console;
    CDiagLog log;
    ASSERT_TRUE(log.Open(dir.File(L"log.txt")));
    log.Write(FileOnly(L"file\n"));
    log.Write(ConsoleOnly(L"console"));
    log.Close();
    EXPECT_EQ("\xFF\xFE" + Utf16Bytes(L"file\r\n"), ReadBytes(dir.File(L"log.txt")));
    EXPECT_EQ(std::vector<std::wstring>{L"console"}, console.Lines());
}

// One call per event: each side gets its own text, and a side that reads the
// same as the file loses only the file's final line break.
TEST(DiagLogEvent, OneCallWritesEachSideItsOwnText)
{
    TempDir dir;
    ConsoleCapture console;
    CDiagLog log;
    ASSERT_TRUE(log.Open(dir.File(L"log.txt")));
    log.Write({L"打开无线网失败\n", L"GetNetStatus 打开无线网失败:1062"});
    log.Write(SameOnBoth(L"wifi连接断开...\n"));
    log.Write(SameOnBoth(L"no break"));
    // A console text with a break of its own keeps it: an empty line follows.
    log.Write({L"断开网络失败\n", L"断开网络失败\n"});
    log.Write({L"", L""});
    log.Close();
    EXPECT_EQ("\xFF\xFE" + Utf16Bytes(L"打开无线网失败\r\nwifi连接断开...\r\nno break断开网络失败\r\n"),
              ReadBytes(dir.File(L"log.txt")));
    const std::vector<std::wstring> expected = {
        L"GetNetStatus 打开无线网失败:1062", L"wifi连接断开...", L"no break", L"断开网络失败", L"", L""};
    EXPECT_EQ(expected, console.Lines());
}

// Two threads (the dialog's and the worker's) writing at once: every line on
// either side must arrive whole.
TEST(DiagLogThreads, LinesOfTwoWritersNeverMix)
{
    TempDir dir;
    ConsoleCapture console;
    auto log = std::make_shared<CDiagLog>();
    ASSERT_TRUE(log->Open(dir.File(L"log.txt")));
    const std::wstring a = L"检查wifi连接状态...AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const std::wstring b = L"wifi连接断开...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
    const int kLines = 400;
    auto writer = [&](const std::wstring& text) {
        for (int i = 0; i < kLines; ++i) {
            log->Write({text + L"\n", text + std::to_wstring(i)});
        }
    };
    std::thread t1(writer, a);
    std::thread t2(writer, b);
    t1.join();
    t2.join();
    log->Close();

    std::wstring fileText;
    ASSERT_TRUE(DecodeLogFile(ReadBytes(dir.File(L"log.txt")), fileText));
    std::map<std::wstring, int> seen;
    size_t pos = 0;
    while (pos < fileText.size()) {
        size_t end = fileText.find(L"\r\n", pos);
        ASSERT_NE(std::wstring::npos, end);
        ++seen[fileText.substr(pos, end - pos)];
        pos = end + 2;
    }
    EXPECT_EQ(2u, seen.size());
    EXPECT_EQ(kLines, seen[a]);
    EXPECT_EQ(kLines, seen[b]);

    std::vector<std::wstring> lines = console.Lines();
    ASSERT_EQ(2u * kLines, lines.size());
    for (const std::wstring& line : lines) {
        bool whole = (line.compare(0, a.size(), a) == 0 || line.compare(0, b.size(), b) == 0);
        EXPECT_TRUE(whole) << "mixed console line";
    }
}

TEST(MaskPassword, OneAsteriskPerCharacter)
{
    EXPECT_EQ(L"", MaskPassword(L""));
    EXPECT_EQ(L"********", MaskPassword(L"p@ss&<密码"));
}
