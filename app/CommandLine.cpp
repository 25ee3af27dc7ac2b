#include "app/CommandLine.h"

#include <cwchar>

bool HasDebugSwitch(const wchar_t* commandLine)
{
    return commandLine != nullptr && std::wcsstr(commandLine, L"-d") != nullptr;
}
