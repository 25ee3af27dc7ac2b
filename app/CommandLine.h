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

// What a run of Orvane.exe tells the script that started it.
enum class ExitCode : int {
    Done = 0,
    BadArguments = 1,
    NothingToDo = 2,
    Failure = 3,
};

// What the command line asks for, read from all of its arguments before
// anything is done: the dialog (with a settings file to import, "-d" and
// "/lang:" as they are), the usage, the clean removal or the helpdesk report.
struct CommandLineAction {
    enum class Kind {
        Dialog,
        Help,     // "/?"
        Cleanup,  // "/cleanup"
        Report,   // "/report <path>"
        Bad,      // nothing is done but saying why
    };
    enum class Problem {
        None,
        UnknownArgument,     // argument: the one not understood
        MissingReportPath,   // "/report" last, or followed by a switch
        TwoActions,          // argument and other: two things asked for at once
        QuietWithoutAction,  // "/quiet" with neither "/cleanup" nor "/report"
    };
    Kind kind = Kind::Dialog;
    bool quiet = false;       // "/quiet": no window at all
    std::wstring reportPath;  // Kind::Report, made full against the current folder
    Problem problem = Problem::None;
    std::wstring argument;
    std::wstring other;
};

// Switches in any letter case; a settings file is any "*.eap-config"
// argument, "-d..." the console switch.
CommandLineAction ReadCommandLine(const wchar_t* commandLine);

// The first "/lang:<code>" argument (the switch's name in any case); not
// given when there is none.
LanguageSwitch LanguageArgument(const wchar_t* commandLine);

