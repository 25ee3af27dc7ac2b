#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "win/ModulePath.h"

namespace {

// A stand-in for GetModuleFileNameW that "has" a path of any length and cuts
// it as Windows does: the units that fit, the buffer's size when cut
// (terminated on Vista and later, not on XP).
std::wstring g_path;
bool g_terminateCut = true;
int g_reads = 0;

DWORD FakeRead(HMODULE, wchar_t* buffer, DWORD size)
{
    ++g_reads;
    if (g_path.size() < size) {
        g_path.copy(buffer, g_path.size());
        buffer[g_path.size()] = L'\0';
        return static_cast<DWORD>(g_path.size());
    }
    g_path.copy(buffer, size);
    if (g_terminateCut) buffer[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

DWORD FailingRead(HMODULE, wchar_t*, DWORD) { return 0; }

std::wstring PathOfLength(size_t length)
{
    std::wstring path = L"C:\\";
    while (path.size() + 8 < length) path += L"folder\\";
    path += std::wstring(length - 4 - path.size(), L'x');
    return path + L".exe";
}

TEST(ModulePath, LongPathsComeWholeNeverCut)
{
    for (bool terminate : {true, false}) {
        g_terminateCut = terminate;
        for (size_t length : {size_t(10), size_t(259), size_t(260), size_t(261), size_t(520), size_t(1000),
                              size_t(32767)}) {
            g_path = PathOfLength(length);
            EXPECT_EQ(g_path, ModulePath(nullptr, &FakeRead)) << length << " terminated " << terminate;
        }
    }
}

TEST(ModulePath, PathThatCannotBeHadGivesNothing)
{
    g_path = PathOfLength(40000);  // beyond what the system can name
    g_reads = 0;
    EXPECT_EQ(L"", ModulePath(nullptr, &FakeRead));
    EXPECT_LT(g_reads, 10) << "gives up";
    EXPECT_EQ(L"", ModulePath(nullptr, &FailingRead));
}

TEST(ModulePath, RunningProgram)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
    EXPECT_EQ(std::wstring(path, n), ModulePath());
    EXPECT_EQ(std::wstring(path, n), ModulePath(GetModuleHandleW(nullptr)));
}

// The child run of the test below: writes the path it sees into the file
// named by the environment.
TEST(ModulePath, ChildWritesItsPath)
{
    wchar_t out[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ORVANE_MODULE_PATH_OUT", out, MAX_PATH) == 0) GTEST_SKIP() << "child only";
    const std::wstring path = ModulePath();
    HANDLE file = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, path.data(), static_cast<DWORD>(path.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

// A copy of this program in a folder whose path is longer than MAX_PATH sees
// its whole path.
TEST(ModulePath, ProgramInADeepFolder)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring root = std::wstring(L"\\\\?\\") + temp + L"orvane-deep-" + std::to_wstring(GetCurrentProcessId());
    std::wstring folder = root;
    CreateDirectoryW(folder.c_str(), nullptr);
    while (folder.size() < 330) {
        folder += L"\\" + std::wstring(40, L'd');
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const std::wstring exe = folder + L"\\win_tests_copy.exe";
    const std::wstring self = ModulePath();
    ASSERT_TRUE(CopyFileW(self.c_str(), exe.c_str(), FALSE)) << GetLastError();
    const std::wstring outFile = std::wstring(temp) + L"orvane-deep-path-" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(L"ORVANE_MODULE_PATH_OUT", outFile.c_str());

    std::wstring command = L"\"" + exe.substr(4) + L"\" --gtest_filter=ModulePath.ChildWritesItsPath";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(exe.substr(4).c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &si, &pi);
    SetEnvironmentVariableW(L"ORVANE_MODULE_PATH_OUT", nullptr);
    std::wstring seen;
    if (started) {
        WaitForSingleObject(pi.hProcess, 60000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        HANDLE file = CreateFileW(outFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            wchar_t buffer[2048] = {};
            DWORD got = 0;
            ReadFile(file, buffer, sizeof buffer, &got, nullptr);
            CloseHandle(file);
            seen.assign(buffer, got / sizeof(wchar_t));
        }
        DeleteFileW(outFile.c_str());
    }
    DeleteFileW(exe.c_str());
    while (folder.size() > root.size()) {
        RemoveDirectoryW(folder.c_str());
        folder.erase(folder.rfind(L'\\'));
    }
    RemoveDirectoryW(root.c_str());
    ASSERT_TRUE(started) << GetLastError();
    EXPECT_GT(seen.size(), static_cast<size_t>(MAX_PATH));
    // The path seen ends in the copy's own name, whole.
    ASSERT_GE(seen.size(), 20u);
    EXPECT_EQ(L"\\win_tests_copy.exe", seen.substr(seen.size() - 19));
}

}  // namespace
