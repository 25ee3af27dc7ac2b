#include "win/ModulePath.h"

namespace {

// Beyond the longest path the system can name (32,767 units).
const DWORD kMaxPathUnits = 32768;

DWORD ReadModuleFileName(HMODULE module, wchar_t* buffer, DWORD size)
{
    return ::GetModuleFileNameW(module, buffer, size);
}

}  // namespace

std::wstring ModulePath(HMODULE module)
{
    return ModulePath(module, &ReadModuleFileName);
}

std::wstring ModulePath(HMODULE module, ModulePathReader read)
{
    std::wstring path;
    for (DWORD size = MAX_PATH;; size = size * 2 < kMaxPathUnits ? size * 2 : kMaxPathUnits) {
        path.assign(size, L'\0');
        const DWORD length = read(module, &path[0], size);
        if (length == 0) break;
        // length == size: cut (with or without a terminator, depending on
        // the Windows version); try again with more room.
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (size == kMaxPathUnits) break;
    }
    return std::wstring();
}
