#include <gtest/gtest.h>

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

DWORD FailingRead(HMODULE, wchar_t*, DWORD)
{
    return 0;
}

std::wstring PathOfLength(size_t length)
{
    std::wstring path = L"C:\\";
    while (path.size() + 12 < length) path += L"folder\\";
    path += std::wstring(length - 4 - path.size(), L'x');
    return path + L".exe";
}

TEST(ModulePath, LongPathsComeWholeNeverCut)
{
    for (bool terminate : {true, false}) {
        g_terminateCut = terminate;
        for (size_t length :
             {size_t(10), size_t(259), size_t(260), size_t(261), size_t(520), size_t(1000), size_t(32767)}) {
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

}  // namespace
