#pragma once

// The diagnostic report, from the system menu or "/report <path>": gathered,
// headed in the user's language and written as one UTF-8 file.

#include <windows.h>

#include <string>

#include "accounts/DataFolder.h"
#include "app/CommandLine.h"

// Writes the report of this PC and of the tool in dataFolder to path.
// ERROR_SUCCESS or the error of the write. COM must be up on this thread.
DWORD SaveDiagnosticReport(const DataFolder& dataFolder, const std::wstring& path);

// "/report <path>" without a window: Done, or Failure when the report
// cannot be written.
ExitCode RunReportCommand(const DataFolder& dataFolder, const std::wstring& path);
