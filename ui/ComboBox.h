#pragma once

#include <string>

#include "ui/Wnd.h"

// A combo box control of a dialog, reached through its window handle.
class CComboBox : public CWnd {
public:
    int AddString(const wchar_t* text) const;
    void ResetContent() const;
    int InsertString(int index, const wchar_t* text) const;
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index) const;
    // The text of row index; empty for a row that does not exist.
    std::wstring GetLBText(int index) const;
};
