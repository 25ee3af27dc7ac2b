#pragma once

// The diagnostic report, from the system menu or "/report <path>": gathered,
// headed in the user's language and written as one UTF-8 file.

#include <windows.h>

#include <string>

#include "accounts/DataFolder.h"

// What "/report" ends with, as the program's exit code.
enum class ReportExit : int {
    Done = 0,
    BadArguments = 1,
    Failure = 3,
};

// Writes the report of this PC and of the tool in dataFolder to path.
// ERROR_SUCCESS or the error of the write. COM must be up on this thread.
DWORD SaveDiagnosticReport(const DataFolder& dataFolder, const std::wstring& path);

// "/report <path>" without a window: the report, or the message for a
// missing path (bad arguments).
ReportExit RunReportCommand(const DataFolder& dataFolder, const std::wstring& path);
