#pragma once

#include <string>

#include "app/Language.h"

// True when the arguments of the command line hold the diagnostic switch
// "-d": a plain, case-sensitive substring of what follows the program's own
// path ("-debug" counts, "/d" and "-D" do not). The program's path is skipped
// as Windows reads it (quoted: up to the closing quote; else up to the first
// blank), so a folder such as "x-data" does not turn the console on.
bool HasDebugSwitch(const wchar_t* commandLine);

// The arguments: the command line after the program's path and the blanks
// that follow it.
const wchar_t* SkipProgramPath(const wchar_t* commandLine);

// The first argument that names an institution's settings file
// ("*.eap-config"), made a full path against the current folder; empty
// when there is none.
std::wstring InstitutionFileArgument(const wchar_t* commandLine);

// The first "/lang:<code>" argument (the switch's name in any case); not
// given when there is none.
LanguageSwitch LanguageArgument(const wchar_t* commandLine);

// "/report <path>" (the switch's name in any case): write the diagnostic
// report to path and end, without a window.
struct ReportSwitch {
    bool given = false;
    std::wstring path;  // made full against the current folder; empty when none follows the switch
};

ReportSwitch ReportArgument(const wchar_t* commandLine);
