#pragma once

// Takes back what the tool changed, for the user who runs it: the WLAN
// profiles and root CAs its record names (never one it did not add: a
// profile that is no longer the recorded one is left alone) and its files in
// the data folder. What could not be taken back stays in the record for a
// later run.

#include <windows.h>

#include <string>
#include <vector>

#include "cleanup/ChangeRecord.h"

struct CleanupTargets {
    std::wstring recordPath;          // the record of changes
    std::vector<std::wstring> files;  // the data folder's files, removed when there
};

// What a removal would find, read before anything is removed.
struct CleanupPlan {
    ChangeList recorded;
    std::vector<std::wstring> files;  // those of the targets that are there
    bool recordThere = false;
    // A recorded root is still in the user's store: Windows will ask the
    // user before each one goes.
    bool rootsInStore = false;

    bool Empty() const { return recorded.Empty() && files.empty() && !recordThere; }
};

struct CleanupFailure {
    enum class Kind {
        Profile,
        Root,
        File
    };
    Kind kind = Kind::File;
    std::wstring name;  // the profile's name, the thumbprint or the file's path
    DWORD error = 0;
};

struct CleanupResult {
    int profilesRemoved = 0;
    int rootsRemoved = 0;
    int filesRemoved = 0;
    std::vector<CleanupFailure> failures;
    bool Failed() const { return !failures.empty(); }
};

CleanupPlan PlanCleanup(const CleanupTargets& targets);

// Removes what the plan found; the record then holds only what failed.
CleanupResult RunCleanup(const CleanupPlan& plan, const CleanupTargets& targets);
