// Where config.ini and log.txt go: beside the executable when that folder can
// be written, else %LOCALAPPDATA%\Orvane; a config.ini left in an unwritable
// folder is read from there and carried over by the first save.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/common/TestFiles.h"
#include "accounts/AccountConfig.h"
#include "accounts/DataFolder.h"

namespace {

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

size_t FilesIn(const std::wstring& folder)
{
    size_t count = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") ++count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

const wchar_t kOneAccount[] = L"[usr]\r\nlast=alice\r\ncount=1\r\nname0=alice\r\n[alice]\r\npwd=\r\nauto=0\r\n";

}  // namespace

TEST(DataFolder, AWritableExecutableFolderKeepsTheFilesAndTheProbeLeavesNothing)
{
    TempFolder exe;
    TempFolder local;
    const DataFolder chosen = ChooseDataFolderFor(exe.path(), local.path());
    EXPECT_EQ(chosen.folder, exe.path());
    EXPECT_EQ(chosen.ConfigPath(), exe.Config());
    EXPECT_EQ(chosen.LogPath(), exe.File(L"log.txt"));
    EXPECT_TRUE(chosen.configToCarryOver.empty());
    EXPECT_EQ(FilesIn(exe.path()), 0u);
    EXPECT_FALSE(FolderExists(local.File(L"Orvane")));
}

TEST(DataFolder, AFolderThatCannotBeWrittenFallsBackToLocalAppDataWhichIsCreated)
{
    TempFolder root;
    const std::wstring missingExeFolder = root.File(L"no-such-folder");
    const std::wstring local = root.File(L"local");  // not there yet: made with its parents
    const DataFolder chosen = ChooseDataFolderFor(missingExeFolder, local + L"\\");
    EXPECT_EQ(chosen.folder, local + L"\\Orvane");
    EXPECT_TRUE(FolderExists(chosen.folder));
    EXPECT_TRUE(chosen.configToCarryOver.empty());
    EXPECT_FALSE(IsWritableDataFolder(missingExeFolder));
    EXPECT_TRUE(IsWritableDataFolder(chosen.folder));
    RemoveDirectoryW(chosen.folder.c_str());
    RemoveDirectoryW(local.c_str());
}

TEST(DataFolder, AReadOnlyConfigIniCountsAsUnwritableAndIsCarriedOver)
{
    TempFolder exe;
    TempFolder local;
    WriteUtf16File(exe.Config(), kOneAccount);
    ASSERT_TRUE(IsWritableDataFolder(exe.path()));
    SetFileAttributesW(exe.Config().c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE probe =
        CreateFileW(exe.Config().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        SetFileAttributesW(exe.Config().c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "a read-only file can still be written here";
    }
    const DataFolder chosen = ChooseDataFolderFor(exe.path(), local.path());
    SetFileAttributesW(exe.Config().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(chosen.folder, local.File(L"Orvane"));
    EXPECT_EQ(chosen.configToCarryOver, exe.Config());
    RemoveDirectoryW(chosen.folder.c_str());
}

TEST(DataFolder, NoUsablePlaceAtAll)
{
    EXPECT_TRUE(ChooseDataFolderFor(L"", L"").folder.empty());
    EXPECT_TRUE(ChooseDataFolderFor(L"", L"").ConfigPath().empty());
    // A folder so deep that config.ini's path would pass 259 units is not used.
    TempFolder local;
    const std::wstring deep = L"C:\\" + std::wstring(250, L'a');
    EXPECT_EQ(ChooseDataFolderFor(deep, local.path()).folder, local.File(L"Orvane"));
    RemoveDirectoryW(local.File(L"Orvane").c_str());
}

TEST(DataFolder, TheCarriedOverFileIsReadUntilTheFirstSaveCopiesItToTheNewPlace)
{
    TempFolder old;
    TempFolder fresh;
    WriteUtf16File(old.Config(), kOneAccount);
    const std::string oldBytes = ReadFileBytes(old.Config());
    {
        CAccountConfig store(fresh.Config(), old.Config());
        store.LoadConfig();
        EXPECT_EQ(store.GetAccountNames(), (std::list<std::wstring>{L"alice"}));
        EXPECT_EQ(store.GetLastAccount(), L"alice");
        EXPECT_EQ(store.ConfigPath(), fresh.Config());
        EXPECT_FALSE(FileExists(fresh.Config()));  // reading writes nothing

        AccountRecord record;
        EXPECT_TRUE(store.SaveAccount(L"bob", record.Copy()));
    }
    EXPECT_EQ(ReadFileBytes(old.Config()), oldBytes);  // the old place is never written
    {
        CAccountConfig store(fresh.Config(), old.Config());
        store.LoadConfig();
        EXPECT_EQ(store.GetAccountNames(), (std::list<std::wstring>{L"alice", L"bob"}));
        EXPECT_EQ(store.GetLastAccount(), L"bob");
    }
    // Once the new file exists the old one is no longer read.
    WriteUtf16File(old.Config(), L"[usr]\r\nlast=zed\r\ncount=1\r\nname0=zed\r\n");
    CAccountConfig store(fresh.Config(), old.Config());
    store.LoadConfig();
    EXPECT_EQ(store.GetAccountNames(), (std::list<std::wstring>{L"alice", L"bob"}));
}

TEST(DataFolder, ASaveThatCannotBeWrittenSaysSoAndKeepsTheAccountInMemory)
{
    TempFolder root;
    const std::wstring path = root.File(L"missing\\config.ini");
    CAccountConfig store(path);
    store.LoadConfig();
    AccountRecord record;
    record.savePassword = 1;
    record.password = L"secret";
    EXPECT_FALSE(store.SaveAccount(L"carol", record.Copy()));
    EXPECT_EQ(store.ConfigPath(), path);
    EXPECT_EQ(store.GetAccountNames(), (std::list<std::wstring>{L"carol"}));
    EXPECT_FALSE(FileExists(path));
    // A known name that cannot be written either.
    EXPECT_FALSE(store.SaveAccount(L"carol", record.Copy()));

    TempFolder ok;
    CAccountConfig good(ok.Config());
    good.LoadConfig();
    EXPECT_TRUE(good.SaveAccount(L"carol", record.Copy()));
    EXPECT_TRUE(good.SaveAccount(L"carol", record.Copy()));
}
