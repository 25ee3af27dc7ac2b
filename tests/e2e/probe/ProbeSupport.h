// What the probes loaded into a running Orvane.exe share: finding the login
// dialog of their own process, the program's folder (where they leave their
// findings for the driver) and writing a findings file whole.
#pragma once

#include <windows.h>

#include <string>

#include "tests/common/DialogTexts.h"
#include "win/ModulePath.h"
#include "win/ScopedOwner.h"

namespace probe {

// EnumWindows callback: param points to an HWND that gets the dialog.
inline BOOL CALLBACK FindLoginDialog(HWND hwnd, LPARAM param)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    wchar_t caption[64] = {};
    ::GetClassNameW(hwnd, cls, 16);
    ::GetWindowTextW(hwnd, caption, 64);
    if (pid == ::GetCurrentProcessId() && lstrcmpW(cls, L"#32770") == 0 && (lstrcmpW(caption, kLoginCaption) == 0 || lstrcmpW(caption, kLoginCaptionEnglish) == 0)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

inline HWND LoginDialog()
{
    HWND dialog = nullptr;
    ::EnumWindows(&FindLoginDialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

inline std::wstring ProgramDir()
{
    const std::wstring path = ModulePath();
    return path.substr(0, path.find_last_of(L'\\'));
}

// Writes the bytes as the whole file (created or emptied first).
inline void WriteAll(const std::wstring& path, const void* data, size_t size)
{
    const CWin32Handle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.Get(), data, static_cast<DWORD>(size), &written, nullptr);
}

// Writes the findings under another name first and then moves them into
// place, so the driver never reads half a file.
inline void PublishFindings(const std::wstring& name, const void* data, size_t size)
{
    const std::wstring dir = ProgramDir();
    const std::wstring temp = dir + L"\\" + name + L".tmp";
    WriteAll(temp, data, size);
    ::MoveFileExW(temp.c_str(), (dir + L"\\" + name + L".txt").c_str(), MOVEFILE_REPLACE_EXISTING);
}

// A probe does its work on a thread of its own: DllMain may not wait for
// the dialog's thread, which the probe talks to.
inline void StartProbeThread(HINSTANCE instance, LPTHREAD_START_ROUTINE probe)
{
    ::DisableThreadLibraryCalls(instance);
    const CWin32Handle thread(::CreateThread(nullptr, 0, probe, nullptr, 0, nullptr));
}

}  // namespace probe
