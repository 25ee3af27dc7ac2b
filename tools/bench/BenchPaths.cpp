/*
 * Builds the bench's paths from the folder part of ModulePath(), or from "." when that has no
 * slash.
 */
#include "tools/bench/BenchPaths.h"

#include "win/ModulePath.h"

namespace bench {

std::wstring BenchDir()
{
    const std::wstring dir = ModulePath();
    const size_t slash = dir.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : dir.substr(0, slash);
}

std::wstring FloorExePath()
{
    return BenchDir() + L"\\orvane_bench_floor.exe";
}

}  // namespace bench
