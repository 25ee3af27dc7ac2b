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

int ShowInformation(const wchar_t* text)
{
    const CWinApp* app = AfxGetApp();
    return ::MessageBoxW(Owner(app), text, Caption(app), MB_OK | MB_ICONINFORMATION);
}

int AskYesNo(const wchar_t* text)
{
    const CWinApp* app = AfxGetApp();
    return ::MessageBoxW(Owner(app), text, Caption(app), MB_YESNO | MB_ICONQUESTION);
}

namespace {

BOOL CALLBACK CloseIfOwnedBox(HWND window, LPARAM owner)
{
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    // #32770 is the dialog class message boxes are made of.
    if (::GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) && lstrcmpW(className, L"#32770") == 0) {
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return TRUE;
}

}  // namespace

void CloseOwnedMessageBoxes(HWND owner)
{
    if (owner == nullptr) return;
    ::EnumThreadWindows(::GetWindowThreadProcessId(owner, nullptr), &CloseIfOwnedBox, reinterpret_cast<LPARAM>(owner));
}
