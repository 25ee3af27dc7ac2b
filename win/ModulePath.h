#pragma once

// The full path of a module file (null: the running executable), read into a
// buffer that grows until the whole path fits. A path that cannot be had
// whole gives an empty text, never a cut one: a cut path names some other
// folder, and files written beside it would land there.

#include <windows.h>

#include <string>

std::wstring ModulePath(HMODULE module = nullptr);

// The same with the system call passed in (GetModuleFileNameW's contract:
// the units copied, the buffer's size when the path was cut, 0 on failure);
// the tests pass a stand-in to see the cut paths.
using ModulePathReader = DWORD (*)(HMODULE module, wchar_t* buffer, DWORD size);
std::wstring ModulePath(HMODULE module, ModulePathReader read);
