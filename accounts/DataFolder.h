#pragma once

// Where config.ini and log.txt live: beside the executable when that folder
// can be written (a portable copy keeps its files with it), otherwise in
// %LOCALAPPDATA%\Orvane (Program Files, a read-only stick, a folder guarded by
// Controlled Folder Access), both files together.

#include <string>

struct DataFolder {
    // The folder, without a trailing backslash; empty when none can be had.
    std::wstring folder;
    // config.ini beside the executable when the folder is elsewhere and that
    // file exists: the accounts are read from it until the first save, which
    // carries them over to the new place.
    std::wstring configToCarryOver;

    std::wstring ConfigPath() const { return folder.empty() ? std::wstring() : folder + L"\\config.ini"; }
    std::wstring LogPath() const { return folder.empty() ? std::wstring() : folder + L"\\log.txt"; }
    // The record of what the tool changed outside this folder (cleanup/ChangeRecord.h).
    std::wstring ChangeRecordPath() const { return folder.empty() ? std::wstring() : folder + L"\\changes.txt"; }
};

// The choice for the running executable.
DataFolder ChooseDataFolder();

// The choice for an executable in exeFolder with localAppData as the user's
// local application data folder (either may be empty). The fallback folder is
// created when it is chosen.
DataFolder ChooseDataFolderFor(const std::wstring& exeFolder, const std::wstring& localAppData);

// Whether a file can be created in folder, tried by creating (and at once
// deleting) a temporary file there, and an existing config.ini there opened
// for writing: the folder's attributes say nothing under Controlled Folder
// Access or on a read-only medium.
bool IsWritableDataFolder(const std::wstring& folder);

// The folder of the running executable (no trailing backslash), or empty.
std::wstring ExecutableFolder();

// The user's local application data folder: %LOCALAPPDATA%, else the shell's
// answer; empty when neither is known.
std::wstring LocalAppDataFolder();
