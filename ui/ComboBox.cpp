#include "ui/ComboBox.h"

void CComboBox::ResetContent() const
{
    SendMessage(CB_RESETCONTENT, 0, 0);
}

int CComboBox::AddString(const wchar_t* text) const
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CComboBox::InsertString(int index, const wchar_t* text) const
{
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

void CComboBox::DeleteString(int index) const
{
    SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index));
}

int CComboBox::GetCount() const
{
    return static_cast<int>(SendMessage(CB_GETCOUNT));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(CB_GETCURSEL));
}

int CComboBox::SetCurSel(int index) const
{
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

std::wstring CComboBox::GetLBText(int index) const
{
    const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR || length <= 0) {
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied == CB_ERR || copied < 0 ? 0 : static_cast<size_t>(copied));
    return text;
}

int CComboBox::FindExact(const std::wstring& text) const
{
    const int count = GetCount();
    for (int row = 0; row < count; ++row) {
        if (GetLBText(row) == text) return row;
    }
    return CB_ERR;
}

void CComboBox::ShowDropDown(bool show) const
{
    SendMessage(CB_SHOWDROPDOWN, show ? TRUE : FALSE);
}
