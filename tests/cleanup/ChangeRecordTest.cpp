// The record of changes: every name a profile may carry comes back as it
// was written, each change once, and a line the record cannot read is left
// out rather than read wrong.

#include <gtest/gtest.h>

#include <thread>

#include "cleanup/ChangeRecord.h"
#include "tests/common/TestFiles.h"

namespace {

const GUID kGuid = {0x3C9D2B10, 0x5A6E, 0x4B7F, {0x8C, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF1}};
const wchar_t kRoot[] = L"8A4B7C2E00112233445566778899AABBCCDDEEFF";

bool Same(const RecordedProfile& a, const RecordedProfile& b)
{
    return a.name == b.name && IsEqualGUID(a.interfaceGuid, b.interfaceGuid) && a.perUser == b.perUser;
}

}  // namespace

TEST(ChangeRecord, EveryProfileNameComesBackAsWritten)
{
    const wchar_t* const names[] = {
        L"eduroam",
        L" leading and trailing blanks ",
        L"100% free",
        L"line\r\nbreak\ttab",
        L"%41 is not A",
        L"\x56FE\x4E66\x9986 Wi-Fi",  // 图书馆
        L"profile {GUID} all-user x",
    };
    TempFolder folder;
    CChangeRecord record(folder.File(L"changes.txt"), nullptr);
    bool perUser = false;
    for (const wchar_t* name : names) {
        record.ProfileAdded({name, kGuid, perUser});
        perUser = !perUser;
    }
    const ChangeList list = ReadChangeRecord(folder.File(L"changes.txt"));
    ASSERT_EQ(list.profiles.size(), sizeof names / sizeof names[0]);
    perUser = false;
    for (size_t i = 0; i < list.profiles.size(); ++i) {
        EXPECT_TRUE(Same(list.profiles[i], {names[i], kGuid, perUser})) << i;
        perUser = !perUser;
    }
    // One change a line, whatever the name holds.
    const std::string bytes = ReadFileBytes(folder.File(L"changes.txt"));
    size_t lines = 0;
    for (char c : bytes) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, sizeof names / sizeof names[0]);
}

TEST(ChangeRecord, EachChangeOnceAndUnreadableLinesLeftOut)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"changes.txt");
    const std::string good = ProfileLine({L"eduroam", kGuid, false});
    const std::string text = good + "\r\n" + good + "\r\n" + ProfileLine({L"eduroam", kGuid, true}) + "\r\n" +
                             "root 8a4b7c2e00112233445566778899aabbccddeeff\r\n" + RootLine(kRoot) + "\r\n" +
                             "root 8A4B7C2E\r\n"                                    // too short
                             "root 8A4B7C2E00112233445566778899AABBCCDDEEFG\r\n"    // not hex
                             "profile {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1} some-user x\r\n"
                             "profile {not-a-guid} all-user x\r\n"
                             "profile {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1} all-user bad%4\r\n"
                             "profile {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1} all-user nul%00x\r\n"
                             "something else\n" +
                             ProfileLine({L"last", kGuid, false});  // no line end after the last line
    WriteFileBytes(path, text);
    const ChangeList list = ReadChangeRecord(path);
    ASSERT_EQ(list.profiles.size(), 3u);
    EXPECT_TRUE(Same(list.profiles[0], {L"eduroam", kGuid, false}));
    EXPECT_TRUE(Same(list.profiles[1], {L"eduroam", kGuid, true}));
    EXPECT_TRUE(Same(list.profiles[2], {L"last", kGuid, false}));
    EXPECT_EQ(list.roots, std::vector<std::wstring>{kRoot});
}

TEST(ChangeRecord, ReplacingKeepsWhatIsLeftAndAnEmptyListRemovesTheFile)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"changes.txt");
    CChangeRecord record(path, nullptr);
    record.ProfileAdded({L"a", kGuid, false});
    record.RootAdded(kRoot);
    ChangeList left;
    left.roots.push_back(kRoot);
    ASSERT_TRUE(ReplaceChangeRecord(path, left));
    const ChangeList read = ReadChangeRecord(path);
    EXPECT_TRUE(read.profiles.empty());
    EXPECT_EQ(read.roots, left.roots);
    ASSERT_TRUE(ReplaceChangeRecord(path, ChangeList()));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(ReplaceChangeRecord(path, ChangeList())) << "no file is no failure";
}

TEST(ChangeRecord, TwoThreadsAppendingLoseNoLine)
{
    TempFolder folder;
    CChangeRecord record(folder.File(L"changes.txt"), nullptr);
    auto add = [&record](const wchar_t* prefix) {
        for (int i = 0; i < 50; ++i) record.ProfileAdded({prefix + std::to_wstring(i), kGuid, false});
    };
    std::thread worker(add, L"worker-");
    add(L"dialog-");
    worker.join();
    EXPECT_EQ(ReadChangeRecord(folder.File(L"changes.txt")).profiles.size(), 100u);
}
