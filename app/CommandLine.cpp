#include "app/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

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
        if (IsInstitutionFileName(argument)) return FullPath(argument);
    }
    return std::wstring();
}

namespace {

bool IsSwitch(const std::wstring& argument, const wchar_t* name)
{
    return _wcsicmp(argument.c_str(), name) == 0;
}

bool IsLanguageSwitch(const std::wstring& argument)
{
    return argument.size() >= 6 && _wcsnicmp(argument.c_str(), L"/lang:", 6) == 0;
}

// The arguments after the program's own, split as Windows splits them.
std::vector<std::wstring> Arguments(const wchar_t* commandLine)
{
    std::vector<std::wstring> arguments;
    if (commandLine == nullptr) return arguments;
    int count = 0;
    CLocalMemory<LPWSTR> argv(::CommandLineToArgvW(commandLine, &count));
    if (!argv) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(argv.Get()[i]);
    return arguments;
}

CommandLineAction Refusal(bool quiet, CommandLineAction::Problem problem, const std::wstring& argument,
                          const std::wstring& other = std::wstring())
{
    CommandLineAction bad;
    bad.kind = CommandLineAction::Kind::Bad;
    bad.quiet = quiet;
    bad.problem = problem;
    bad.argument = argument;
    bad.other = other;
    return bad;
}

// The action an argument asks for, the one that names it remembered; a
// second one is refused.
bool TakeAction(CommandLineAction::Kind kind, const std::wstring& argument, CommandLineAction& action,
                std::wstring& actionArgument)
{
    if (!actionArgument.empty()) return false;
    action.kind = kind;
    actionArgument = argument;
    return true;
}

}  // namespace

CommandLineAction ReadCommandLine(const wchar_t* commandLine)
{
    using Kind = CommandLineAction::Kind;
    using Problem = CommandLineAction::Problem;
    const std::vector<std::wstring> arguments = Arguments(commandLine);
    CommandLineAction action;
    // Known before any argument is refused: a refusal under "/quiet" shows nothing.
    for (const std::wstring& argument : arguments)
        if (IsSwitch(argument, L"/quiet")) action.quiet = true;
    std::wstring actionArgument;  // the argument of the action taken, if any
    bool help = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        Kind kind = Kind::Dialog;
        if (IsSwitch(argument, L"/?")) {
            help = true;
            continue;
        }
        if (IsSwitch(argument, L"/quiet")) continue;
        if (IsLanguageSwitch(argument)) continue;
        if (IsSwitch(argument, L"/cleanup")) {
            kind = Kind::Cleanup;
        } else if (IsSwitch(argument, L"/report")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == L'/')
                return Refusal(action.quiet, Problem::MissingReportPath, argument);
            kind = Kind::Report;
            action.reportPath = FullPath(arguments[++i]);
        } else if (!IsInstitutionFileName(argument)) {
            // "-d" anywhere in any other argument is the console switch (HasDebugSwitch).
            if (argument.find(L"-d") != std::wstring::npos) continue;
            return Refusal(action.quiet, Problem::UnknownArgument, argument);
        }
        if (!TakeAction(kind, argument, action, actionArgument))
            return Refusal(action.quiet, Problem::TwoActions, actionArgument, argument);
    }
    if (help) {
        action.kind = Kind::Help;
        return action;
    }
    if (action.quiet && action.kind != Kind::Cleanup && action.kind != Kind::Report)
        return Refusal(action.quiet, Problem::QuietWithoutAction, L"/quiet");
    return action;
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

