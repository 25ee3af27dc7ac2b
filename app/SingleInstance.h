#pragma once

// One running copy of the tool per data folder: a second start that would
// write the same config.ini and log.txt brings the first copy's dialog back
// instead. Copies with different data folders run side by side.

#include <windows.h>

#include <string>

#include "win/ScopedOwner.h"

// The name both copies derive from the data folder (letter case ignored, as
// Windows paths are): "Orvane-" and 16 hex digits of a hash of the path.
std::wstring InstanceKey(const std::wstring& dataFolder);

// The message a second start posts to the first copy's dialog: show yourself.
UINT ShowDialogMessage();

// WM_COPYDATA's dwData for a second start that hands the first copy an
// institution's settings file to import: lpData is the file's full path in
// UTF-16, without its terminating zero.
constexpr ULONG_PTR kImportFileCopyData = 0x4F52494D;  // "ORIM"
// Longest path handed over, in characters.
constexpr size_t kMaxHandedPath = 32767;

class CSingleInstance {
public:
    // Claims the data folder for this process: a mutex in the global
    // namespace, so that copies in other logon sessions sharing the folder
    // count as well, or in the session's own where the global one is refused.
    explicit CSingleInstance(const std::wstring& dataFolder);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // False when another copy holds the data folder.
    bool IsFirst() const { return m_first; }
    // Asks the other copy's dialog to show itself, waiting up to timeoutMs
    // for it to exist (that copy may still be starting). True when asked.
    bool ActivateOther(DWORD timeoutMs) const;
    // Hands the other copy's dialog a settings file to import (WM_COPYDATA),
    // then asks it to show itself. True when the dialog took the path.
    bool HandOverFile(const std::wstring& path, DWORD timeoutMs) const;
    // The mutex's full name ("Global\\Orvane-..." or "Local\\..."); empty
    // when neither could be made.
    const std::wstring& MutexName() const { return m_name; }

private:
    // The other copy's marked dialog, waiting up to timeoutMs; null if none.
    HWND FindOther(DWORD timeoutMs) const;

    std::wstring m_key;
    std::wstring m_name;
    CWin32Handle m_mutex;
    bool m_first = true;
};

// Marks the dialog of the copy that holds the data folder, so that a second
// start finds it (hidden in the notification area too); removed when the
// window goes.
void MarkInstanceWindow(HWND dialog, const std::wstring& key);
void UnmarkInstanceWindow(HWND dialog, const std::wstring& key);
