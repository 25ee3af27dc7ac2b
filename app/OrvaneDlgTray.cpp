// The login dialog's notification-area (tray) icon: adding it, adding it
// again when Explorer restarts, the double-click toggle and removal.

#include "app/OrvaneDlg.h"
#include "app/Texts.h"

#include <commctrl.h>

#include <cstddef>

namespace {

constexpr UINT kTrayIconId = IDR_MAINFRAME;
constexpr LPARAM kTrayToggleClick = WM_LBUTTONDBLCLK;  // 0x203

}  // namespace

bool COrvaneDlg::AddTrayIcon()
{
    // The icon at the small-icon size of the current DPI (32 px at 200 %),
    // drawn from the matching image instead of a stretched 16 px one. Loaded
    // for every add, since Explorer restarts after a change of scaling too.
    HICON trayIcon = nullptr;
    if (SUCCEEDED(
            ::LoadIconMetric(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), LIM_SMALL, &trayIcon))) {
        m_trayIcon.Reset(trayIcon);
    }

    // The structure's size up to and including guidItem (no balloon icon).
    static_assert(offsetof(NOTIFYICONDATAW, hBalloonIcon) == offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID),
                  "guidItem is the last field before hBalloonIcon");
    m_nid = NOTIFYICONDATAW{};
    m_nid.cbSize = static_cast<DWORD>(offsetof(NOTIFYICONDATAW, hBalloonIcon));
    m_nid.hWnd = m_hWnd;
    m_nid.uID = kTrayIconId;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    m_nid.hIcon = m_trayIcon.Get() != nullptr ? m_trayIcon.Get() : m_hIcon;
    ::lstrcpynW(m_nid.szTip, Text(TextId::TrayTip), ARRAYSIZE(m_nid.szTip));
    const bool added = ::Shell_NotifyIconW(NIM_ADD, &m_nid) != FALSE;
    // Removed at the end even when the shell refused it now: a later
    // "TaskbarCreated" may add it yet.
    m_bTrayIconAdded = true;
    return added;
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
        m_bVisible = TRUE;
        ShowWindow(SW_SHOW);
        ::SetForegroundWindow(m_hWnd);
    }
    return 0;
}

LRESULT COrvaneDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam != kTrayToggleClick) {
        return 0;
    }
    if (m_bVisible) {
        m_bVisible = FALSE;
        ShowWindow(SW_HIDE);
    } else {
        m_bVisible = TRUE;
        ShowWindow(SW_SHOW);
        ::SetForegroundWindow(m_hWnd);
    }
    return 0;
}
