// The login dialog's notification-area (tray) icon: adding it, adding it
// again when Explorer restarts, the state in its picture and tip, the double
// click that shows or hides the dialog, its menu, and its removal.

#include "app/OrvaneDlg.h"
#include "app/Texts.h"
#include "ui/MenuHandle.h"

#include <commctrl.h>

#include <cstddef>
#include <string>

namespace {

constexpr UINT kTrayIconId = IDR_MAINFRAME;
constexpr LPARAM kTrayToggleClick = WM_LBUTTONDBLCLK;  // 0x203
// Without NIM_SETVERSION the shell sends the mouse messages themselves, a
// menu asked for from the keyboard as a right click too.
constexpr LPARAM kTrayMenuClick = WM_RBUTTONUP;

std::wstring WindowText(HWND window)
{
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, ARRAYSIZE(text));
    return text;
}

}  // namespace

void COrvaneDlg::LoadTrayStateIcon()
{
    // The icon at the small-icon size of the current DPI (32 px at 200 %),
    // drawn from the matching image instead of a stretched 16 px one. Loaded
    // for every add, since Explorer restarts after a change of scaling too.
    HICON trayIcon = nullptr;
    if (SUCCEEDED(::LoadIconMetric(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TrayIconResource(m_trayState)),
                                   LIM_SMALL, &trayIcon))) {
        m_trayIcon.Reset(trayIcon);
    }
    m_nid.hIcon = m_trayIcon.Get() != nullptr ? m_trayIcon.Get() : m_hIcon;
    const std::wstring tip = TrayTipText(m_trayState, WindowText(m_hWnd), m_strSsid.c_str(), ARRAYSIZE(m_nid.szTip));
    ::lstrcpynW(m_nid.szTip, tip.c_str(), ARRAYSIZE(m_nid.szTip));
}

bool COrvaneDlg::AddTrayIcon()
{
    // The structure's size up to and including guidItem (no balloon icon).
    static_assert(offsetof(NOTIFYICONDATAW, hBalloonIcon) == offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID),
                  "guidItem is the last field before hBalloonIcon");
    m_nid = NOTIFYICONDATAW{};
    m_nid.cbSize = static_cast<DWORD>(offsetof(NOTIFYICONDATAW, hBalloonIcon));
    m_nid.hWnd = m_hWnd;
    m_nid.uID = kTrayIconId;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    LoadTrayStateIcon();
    const bool added = ::Shell_NotifyIconW(NIM_ADD, &m_nid) != FALSE;
    // Removed at the end even when the shell refused it now: a later
    // "TaskbarCreated" may add it yet.
    m_bTrayIconAdded = true;
    return added;
}

void COrvaneDlg::ShowTrayState(TrayState state)
{
    // An attempt's end passes here more than once; the shell hears of a change.
    const std::wstring before = m_nid.szTip;
    const bool sameState = state == m_trayState;
    m_trayState = state;
    if (!m_bTrayIconAdded) return;
    LoadTrayStateIcon();
    if (sameState && before == m_nid.szTip) return;
    ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
}

void COrvaneDlg::RemoveTrayIcon()
{
    if (m_bTrayIconAdded) {
        ::Shell_NotifyIconW(NIM_DELETE, &m_nid);
        m_bTrayIconAdded = false;
    }
}

LRESULT COrvaneDlg::OnTaskbarCreated()
{
    // A new Explorer knows no icon of the old one: add ours again.
    if (AddTrayIcon()) {
        return 0;
    }
    // The shell refuses to add an icon it still has (the message can come
    // without a restart); then the icon is there and nothing is lost.
    if (::Shell_NotifyIconW(NIM_MODIFY, &m_nid)) {
        return 0;
    }
    // No icon: a dialog hidden through it could never be shown again.
    if (!m_bVisible) {
        ToggleDialog();
    }
    return 0;
}

LRESULT COrvaneDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam == kTrayToggleClick) {
        ToggleDialog();
    } else if (lParam == kTrayMenuClick) {
        ShowTrayMenu();
    }
    return 0;
}

void COrvaneDlg::ToggleDialog()
{
    if (m_bVisible) {
        m_bVisible = FALSE;
        ShowWindow(SW_HIDE);
    } else {
        m_bVisible = TRUE;
        ShowWindow(SW_SHOW);
        ::SetForegroundWindow(m_hWnd);
    }
}

void COrvaneDlg::ShowTrayMenu()
{
    CMenuHandle menu(::CreatePopupMenu());
    if (!menu) return;
    for (const TrayMenuItem& item : TrayMenuItems(m_trayState, m_bVisible != FALSE)) {
        if (item.command == 0) {
            ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        ::AppendMenuW(menu.Get(), MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), item.command, Text(item.text));
        if (item.isDefault) ::SetMenuDefaultItem(menu.Get(), item.command, FALSE);
    }
    POINT at{};
    ::GetCursorPos(&at);
    // The menu closes on a click elsewhere only while its window is the
    // foreground one, and the shell's next click on the icon reaches the
    // menu only after a message of the window's own has come.
    ::SetForegroundWindow(m_hWnd);
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, m_hWnd, nullptr));
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    OnTrayCommand(command);
}

void COrvaneDlg::OnTrayCommand(UINT command)
{
    switch (command) {
    case ID_TRAY_TOGGLE: ToggleDialog(); break;
    // Only the connected view logs out, as its button does.
    case ID_TRAY_LOGOUT:
        if (m_bConnected) OnBnClickedLogout();
        break;
    case ID_TRAY_QUIT: OnCancel(); break;
    default: break;
    }
}
