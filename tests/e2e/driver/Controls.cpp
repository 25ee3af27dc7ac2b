#include <cmath>

#include "Driver.h"

namespace e2e {

namespace {

constexpr UINT kReadTimeoutMs = 2000;

LRESULT Ask(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT fallback)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kReadTimeoutMs, &result)) {
        return fallback;
    }
    return static_cast<LRESULT>(result);
}

}  // namespace

HWND Control(HWND dialog, int id)
{
    return ::GetDlgItem(dialog, id);
}

std::vector<HWND> ControlsInOrder(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[256] = {};
    const int n = ::GetClassNameW(hwnd, name, 256);
    return std::wstring(name, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring TextOf(HWND hwnd)
{
    if (hwnd == nullptr) {
        return std::wstring();
    }
    const LRESULT length = Ask(hwnd, WM_GETTEXTLENGTH, 0, 0, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = Ask(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::wstring ControlText(HWND dialog, int id)
{
    return TextOf(Control(dialog, id));
}

LONG StyleOf(HWND hwnd)
{
    return static_cast<LONG>(::GetWindowLongW(hwnd, GWL_STYLE));
}

LONG ExStyleOf(HWND hwnd)
{
    return static_cast<LONG>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
}

bool IsVisible(HWND dialog, int id)
{
    return (StyleOf(Control(dialog, id)) & WS_VISIBLE) != 0;
}

bool IsEnabled(HWND dialog, int id)
{
    return ::IsWindowEnabled(Control(dialog, id)) != FALSE;
}

int CheckState(HWND dialog, int id)
{
    return static_cast<int>(Ask(Control(dialog, id), BM_GETCHECK, 0, 0, -1));
}

std::vector<std::wstring> ComboRows(HWND dialog, int id)
{
    HWND combo = Control(dialog, id);
    std::vector<std::wstring> rows;
    const LRESULT count = Ask(combo, CB_GETCOUNT, 0, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = Ask(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0, 0);
        std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        const LRESULT got = Ask(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]), 0);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        rows.push_back(text);
    }
    return rows;
}

int ComboSelection(HWND dialog, int id)
{
    return static_cast<int>(Ask(Control(dialog, id), CB_GETCURSEL, 0, 0, CB_ERR));
}

DluRect RectInDlu(HWND dialog, HWND control, SIZE clientDlu)
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    const double sx = static_cast<double>(client.right) / clientDlu.cx;
    const double sy = static_cast<double>(client.bottom) / clientDlu.cy;
    auto dlu = [](LONG px, double scale) { return static_cast<int>(std::lround(px / scale)); };
    return DluRect{dlu(rect.left, sx), dlu(rect.top, sy), dlu(rect.right - rect.left, sx),
                   dlu(rect.bottom - rect.top, sy)};
}

std::vector<int> TabOrder(HWND dialog)
{
    std::vector<int> ids;
    HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND item = first; item != nullptr;) {
        ids.push_back(::GetDlgCtrlID(item));
        item = ::GetNextDlgTabItem(dialog, item, FALSE);
        if (item == first || ids.size() > 64) {
            break;
        }
    }
    return ids;
}

HWND FocusOf(HWND dialog)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

std::pair<int, int> SelectionOf(HWND edit)
{
    const LRESULT packed = Ask(edit, EM_GETSEL, 0, 0, 0);
    return {static_cast<int>(LOWORD(packed)), static_cast<int>(HIWORD(packed))};
}

void Click(HWND dialog, int id)
{
    SendCommand(dialog, id, BN_CLICKED);
}

void SendCommand(HWND dialog, int id, int code)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Control(dialog, id)));
}

void PressKey(HWND dialog, UINT virtualKey)
{
    HWND target = FocusOf(dialog);
    if (target == nullptr) {
        target = dialog;
    }
    const UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
    ::PostMessageW(target, WM_KEYUP, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
}

void PressAccessKey(HWND dialog, wchar_t letter)
{
    HWND target = FocusOf(dialog);
    if (target == nullptr) {
        target = dialog;
    }
    // Bit 29: the Alt key is down.
    ::PostMessageW(target, WM_SYSCHAR, letter, 1 | (1 << 29));
}

void ShowDropDown(HWND dialog, int id, bool show)
{
    ::PostMessageW(Control(dialog, id), CB_SHOWDROPDOWN, show ? TRUE : FALSE, 0);
}

void PickComboRow(HWND dialog, int id, int row)
{
    Ask(Control(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(row), 0, CB_ERR);
    SendCommand(dialog, id, CBN_SELCHANGE);
}

void TypeText(HWND control, const std::wstring& text)
{
    for (wchar_t c : text) {
        ::PostMessageW(control, WM_CHAR, c, 1);
    }
}

void SetText(HWND control, const std::wstring& text)
{
    Ask(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), 0);
}

void SysCommand(HWND dialog, UINT command)
{
    ::PostMessageW(dialog, WM_SYSCOMMAND, command, 0);
}

void TrayNotify(HWND dialog, LPARAM mouseMessage)
{
    ::PostMessageW(dialog, WM_USER + 0x100, 128, mouseMessage);
}

}  // namespace e2e
