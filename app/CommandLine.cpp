#include "app/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "institution/InstitutionFile.h"
#include "win/ScopedOwner.h"

const wchar_t* SkipProgramPath(const wchar_t* commandLine)
{
    if (commandLine == nullptr) return nullptr;
    const wchar_t* p = commandLine;
    // The program's path follows CommandLineToArgvW's rule for argv[0]: no
    // escapes, a quote only opens and closes a quoted part.
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

bool HasDebugSwitch(const wchar_t* commandLine)
{
    const wchar_t* arguments = SkipProgramPath(commandLine);
    return arguments != nullptr && std::wcsstr(arguments, L"-d") != nullptr;
}

std::wstring InstitutionFileArgument(const wchar_t* commandLine)
{
    if (commandLine == nullptr) return std::wstring();
    int count = 0;
    CLocalMemory<LPWSTR> argv(::CommandLineToArgvW(commandLine, &count));
    if (!argv) return std::wstring();
    // argv[0] is the program itself.
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = argv.Get()[i];
        if (!IsInstitutionFileName(argument)) continue;
        const DWORD needed = ::GetFullPathNameW(argument.c_str(), 0, nullptr, nullptr);
        if (needed == 0) return std::wstring();
        std::wstring full(needed, L'\0');
        const DWORD length = ::GetFullPathNameW(argument.c_str(), needed, &full[0], nullptr);
        if (length == 0 || length >= needed) return std::wstring();
        full.resize(length);
        return full;
    }
    return std::wstring();
}
