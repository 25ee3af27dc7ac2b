#include "app/CommandLine.h"

#include <cwchar>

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
