// The saved accounts as the dialog offers them: an account a login saves
// joins the picker at once, and a saved one can be removed with its stored
// password, through the Delete key on the picker's open list or the system
// menu, each after a question.

#include "app/OrvaneDlg.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"

void COrvaneDlg::AddAccountMenuItem()
{
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu == nullptr) return;
    ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(sysMenu, MF_STRING, IDM_REMOVE_ACCOUNT, Text(TextId::RemoveAccountMenu));
}

void COrvaneDlg::EnableRemoveAccountItem()
{
    // A running attempt reads its account from the picker, and the
    // connected view hides it: the picker's state says when.
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu == nullptr) return;
    const bool usable = ::IsWindowEnabled(m_comboAccount.m_hWnd) != FALSE;
    ::EnableMenuItem(sysMenu, IDM_REMOVE_ACCOUNT, MF_BYCOMMAND | (usable ? MF_ENABLED : MF_GRAYED));
}

void COrvaneDlg::ShowSavedAccountInPicker(const std::wstring& name)
{
    if (name.empty() || m_comboAccount.FindExact(name) != CB_ERR) return;
    m_comboAccount.AddString(name.c_str());
}

void COrvaneDlg::RemoveSelectedAccount()
{
    if (!::IsWindowEnabled(m_comboAccount.m_hWnd)) return;
    const std::wstring name = m_comboAccount.GetWindowText();
    if (m_comboAccount.FindExact(name) == CB_ERR) {
        ShowMessage(Text(TextId::NoSavedAccountChosen));
        return;
    }
    AskRemoveAccount(name);
}

LRESULT COrvaneDlg::OnAccountRowDelete(WPARAM wParam, LPARAM)
{
    const std::wstring name = m_comboAccount.GetLBText(static_cast<int>(wParam));
    // The list goes up before the question comes.
    m_comboAccount.ShowDropDown(false);
    if (!name.empty() && ::IsWindowEnabled(m_comboAccount.m_hWnd)) AskRemoveAccount(name);
    return 0;
}

void COrvaneDlg::AskRemoveAccount(const std::wstring& name)
{
    if (AskYesNo(Text(TextId::RemoveAccountQuestion, {name}).c_str()) != IDYES) return;
    // The box's own loop may have let a login start meanwhile.
    if (!::IsWindowEnabled(m_comboAccount.m_hWnd)) return;
    const std::wstring shown = m_comboAccount.GetWindowText();
    const bool written = m_accountConfig.RemoveAccount(name);
    for (int row = m_comboAccount.FindExact(name); row != CB_ERR; row = m_comboAccount.FindExact(name)) {
        m_comboAccount.DeleteString(row);
    }
    if (shown == name) {
        // Its password goes from the field as it went from the file.
        m_comboAccount.SetWindowText(L"");
        m_editPassword.Clear();
        ::CheckDlgButton(m_hWnd, IDC_CHECK_SAVE_PASSWORD, BST_UNCHECKED);
    } else {
        m_comboAccount.SetWindowText(shown.c_str());
    }
    if (!written) ShowMessage(Text(TextId::AccountNotRemoved, {m_accountConfig.ConfigPath()}).c_str());
}
