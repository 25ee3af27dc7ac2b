#include "ui/Wnd.h"

std::wstring GetWindowTextOf(HWND hWnd)
{
    // The length can change between the two calls (another thread typing or
    // setting the text), so the copy is bounded by the buffer and trimmed to
    // what was actually copied.
    const int length = ::GetWindowTextLengthW(hWnd);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hWnd, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::wstring CWnd::GetWindowText() const
{
    return GetWindowTextOf(m_hWnd);
}
