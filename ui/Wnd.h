#pragma once

// Thin non-owning wrapper of a window handle: the dialog and its controls
// share these few window operations.

#include <windows.h>

#include <string>

class CWnd {
public:
    HWND m_hWnd = nullptr;

    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    std::wstring GetWindowText() const;
    void SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }
    BOOL ShowWindow(int show) const { return ::ShowWindow(m_hWnd, show); }
    BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
};

// The text of any window, whatever its length.
std::wstring GetWindowTextOf(HWND hWnd);
