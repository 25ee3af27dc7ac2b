#pragma once

// The clean removal as a user or a script asks for it: what it covers in a
// data folder, what it says afterwards, and the run of "Orvane.exe /cleanup".

#include <string>

#include "accounts/DataFolder.h"
#include "app/CommandLine.h"
#include "cleanup/CleanRemoval.h"

// The record of changes, the imported settings file, config.ini, log.txt
// and language.txt of the folder.
CleanupTargets CleanupTargetsOf(const DataFolder& folder);

// What was removed and, one line each, what was not.
std::wstring CleanupResultText(const CleanupResult& result);

// Shows the result: a plain note when everything went, a warning otherwise.
void ShowCleanupResult(const CleanupResult& result);

// "/cleanup": no question. Done, NothingToDo (said so), or Failure (another
// copy holds the folder, or something could not be removed). quiet: no
// window of the tool's own; Windows still asks before each root of the
// user's store goes.
ExitCode RunCleanupCommand(const DataFolder& folder, bool quiet);

// A folder of the user's own (not the program's) is taken away once empty.
void RemoveEmptyDataFolder(const DataFolder& folder);
