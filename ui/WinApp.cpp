#include "ui/WinApp.h"

#include "win/ModulePath.h"

namespace {
CWinApp* g_app = nullptr;
}

std::wstring ModuleTitle()
{
    std::wstring name = ModulePath();
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        name.erase(0, slash + 1);
    }
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot != 0) {
        name.erase(dot);
    }
    return name;
}

CWinApp::CWinApp(const wchar_t* appName) : m_strTitle(appName != nullptr ? std::wstring(appName) : ModuleTitle())
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    app->m_nThreadId = ::GetCurrentThreadId();
    if (!app->InitInstance()) {
        return app->ExitInstance();
    }
    // An application that wants its own message loop would run it here; the
    // tool's work happens in its modal dialog, inside InitInstance.
    return app->ExitInstance();
}
