#include "tools/bench/BenchPaths.h"

#include <windows.h>

namespace bench {

std::wstring BenchDir()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    const size_t slash = dir.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : dir.substr(0, slash);
}

std::wstring FloorExePath()
{
    return BenchDir() + L"\\orvane_bench_floor.exe";
}

}  // namespace bench
