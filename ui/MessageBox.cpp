#include "ui/MessageBox.h"

#include "ui/WinApp.h"

namespace {

const wchar_t* Caption(const CWinApp* app)
{
    return app != nullptr ? app->m_strTitle.c_str() : L"";
}

HWND Owner(const CWinApp* app)
{
    return app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->m_hWnd : nullptr;
}

}  // namespace

int ShowMessage(const wchar_t* text)
{
    const CWinApp* app = AfxGetApp();
    return ::MessageBoxW(Owner(app), text, Caption(app), MB_OK | MB_ICONEXCLAMATION);
}

int AskYesNo(const wchar_t* text)
{
    const CWinApp* app = AfxGetApp();
    return ::MessageBoxW(Owner(app), text, Caption(app), MB_YESNO | MB_ICONQUESTION);
}
