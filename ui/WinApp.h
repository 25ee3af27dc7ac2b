#pragma once

// The application object: one global instance of a class derived from
// CWinApp; AfxWinMain runs its InitInstance on the program's main thread.

#include <windows.h>

#include <string>

#include "ui/Wnd.h"

class CWinApp {
public:
    // appName null: the title is the executable's file name without extension.
    explicit CWinApp(const wchar_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // FALSE ends the program without a message loop of the application's own.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Dialogs here host no ActiveX controls; kept so start-up reads as the
    // framework's usual sequence.
    void EnableControlContainer() {}
    // Only the name is kept: the tool stores nothing in the registry.
    void SetRegistryKey(const wchar_t* key) { m_strRegistryKey = key; }

    std::wstring m_strTitle;  // message box caption
    std::wstring m_strRegistryKey;
    CWnd* m_pMainWnd = nullptr;  // set and read on the main thread only
    DWORD m_nThreadId = 0;       // the user-interface thread
};

// The one application object (null before it is constructed).
CWinApp* AfxGetApp();

// Entry point body: runs InitInstance of the application object on this
// thread and returns the program's exit code.
int AfxWinMain();

// The executable's file name without folder and extension.
std::wstring ModuleTitle();
