#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "accounts/ConfigPath.h"

TEST(ConfigPath, BesideTheExecutable)
{
    EXPECT_EQ(L"C:\\Tools\\Orvane\\config.ini", ConfigPathBeside(L"C:\\Tools\\Orvane\\Orvane.exe"));
    EXPECT_EQ(L"C:\\config.ini", ConfigPathBeside(L"C:\\Orvane.exe"));
    EXPECT_EQ(L"\\\\server\\share\\config.ini", ConfigPathBeside(L"\\\\server\\share\\Orvane.exe"));
}

TEST(ConfigPath, TooLongGivesNoPathRatherThanAWrongOne)
{
    std::wstring shortFolder = L"C:\\" + std::wstring(245, L'f');  // 248 + "\config.ini" = 259
    EXPECT_EQ(shortFolder + L"\\config.ini", ConfigPathBeside(shortFolder + L"\\a.exe"));
    std::wstring longerFolder = shortFolder + L"g";  // 260
    EXPECT_EQ(L"", ConfigPathBeside(longerFolder + L"\\a.exe"));
    EXPECT_EQ(L"", ConfigPathBeside(L"C:\\" + std::wstring(400, L'y') + L"\\a.exe"));
    EXPECT_EQ(L"", ConfigPathBeside(L""));
}

TEST(ConfigPath, RunningProgramsFolder)
{
    wchar_t module[MAX_PATH] = {};
    DWORD len = GetModuleFileNameW(nullptr, module, MAX_PATH);
    ASSERT_GT(len, 0u);
    std::wstring exe(module, len);
    std::wstring expected = exe.substr(0, exe.rfind(L'\\')) + L"\\config.ini";
    EXPECT_EQ(expected, ConfigPathBesideExecutable());
}

TEST(ConfigPath, UsablePaths)
{
    EXPECT_FALSE(IsUsableConfigPath(L""));
    EXPECT_TRUE(IsUsableConfigPath(L"C:\\config.ini"));
    EXPECT_TRUE(IsUsableConfigPath(std::wstring(259, L'a')));
    EXPECT_FALSE(IsUsableConfigPath(std::wstring(260, L'a')));
}
