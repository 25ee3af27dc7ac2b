#pragma once

#include "ui/Wnd.h"

// An edit control of a dialog, reached through its window handle.
class CEdit : public CWnd {
public:
    void SetText(const wchar_t* text) const { SetWindowText(text); }
    void Clear() const { SetWindowText(L""); }
};
