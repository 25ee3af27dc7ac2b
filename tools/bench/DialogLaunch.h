#pragma once

// One start of a dialog program (the tool or the floor), timed from just
// before CreateProcess until its dialog is visible with both pickers filled.

#include <windows.h>

#include <string>

namespace bench {

class CDialogLaunch {
public:
    // environment: a CREATE_UNICODE_ENVIRONMENT block, or null for the bench's own.
    CDialogLaunch(const std::wstring& exe, const std::wstring& arguments, const std::wstring& dir,
                  const wchar_t* environment);
    ~CDialogLaunch();  // closes the dialog, or ends the process when it will not close
    CDialogLaunch(const CDialogLaunch&) = delete;
    CDialogLaunch& operator=(const CDialogLaunch&) = delete;

    // Starts the program and waits until a visible dialog of it has
    // `networkRows` rows in combo 1003 and `accountRows` in combo 1006.
    // False when the process could not start, died or the dialog did not
    // come in time (Wine now and then loses a start).
    bool StartAndWaitFilled(int networkRows, int accountRows, DWORD timeoutMs);
    double StartupMs() const { return m_startupMs; }
    HANDLE Process() const { return m_process; }
    HWND Dialog() const { return m_dialog; }
    // Posts IDCANCEL and waits for the end; ends the process after timeoutMs.
    bool Close(DWORD timeoutMs = 10000);

private:
    HWND FilledDialog(int networkRows, int accountRows) const;

    std::wstring m_exe, m_commandLine, m_dir;
    const wchar_t* m_environment;
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
    HWND m_dialog = nullptr;
    double m_startupMs = 0.0;
};

// Milliseconds between two QueryPerformanceCounter readings.
double ElapsedMs(const LARGE_INTEGER& from, const LARGE_INTEGER& to);

}  // namespace bench
