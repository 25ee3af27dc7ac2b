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

namespace {

std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) return std::wstring();
    full.resize(length);
    return full;
}

}  // namespace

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

LanguageSwitch LanguageArgument(const wchar_t* commandLine)
{
    LanguageSwitch found;
    if (commandLine == nullptr) return found;
    int count = 0;
    CLocalMemory<LPWSTR> argv(::CommandLineToArgvW(commandLine, &count));
    if (!argv) return found;
    static const wchar_t kName[] = L"/lang:";
    const size_t nameLength = sizeof kName / sizeof kName[0] - 1;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = argv.Get()[i];
        if (argument.size() < nameLength || _wcsnicmp(argument.c_str(), kName, nameLength) != 0) continue;
        found.given = true;
        found.text = argument;
        found.value = LanguageOfCode(argument.substr(nameLength));
        return found;
    }
    return found;
}

ReportSwitch ReportArgument(const wchar_t* commandLine)
{
    ReportSwitch found;
    if (commandLine == nullptr) return found;
    int count = 0;
    CLocalMemory<LPWSTR> argv(::CommandLineToArgvW(commandLine, &count));
    if (!argv) return found;
    for (int i = 1; i < count; ++i) {
        if (_wcsicmp(argv.Get()[i], L"/report") != 0) continue;
        found.given = true;
        // The next argument is the path, unless it is another switch.
        if (i + 1 < count && argv.Get()[i + 1][0] != L'/' && argv.Get()[i + 1][0] != L'\0')
            found.path = FullPath(argv.Get()[i + 1]);
        return found;
    }
    return found;
}
