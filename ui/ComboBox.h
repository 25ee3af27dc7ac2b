#pragma once

#include <string>

#include "ui/Wnd.h"

// A combo box control of a dialog, reached through its window handle.
class CComboBox : public CWnd {
public:
    int AddString(const wchar_t* text) const;
    void ResetContent() const;
    int InsertString(int index, const wchar_t* text) const;
    void DeleteString(int index) const;
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index) const;
    // The text of row index; empty for a row that does not exist.
    std::wstring GetLBText(int index) const;
    // The first row whose text is exactly text (letter case counts, unlike
    // CB_FINDSTRINGEXACT), or CB_ERR.
    int FindExact(const std::wstring& text) const;
    void ShowDropDown(bool show) const;
};
