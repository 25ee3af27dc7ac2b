// What the login dialog's two views say and where their focus goes: the
// connected view names the network and the account, and a failed attempt
// hands the focus to what the user most likely corrects.

#include "app/OrvaneDlg.h"
#include "app/Texts.h"

std::wstring COrvaneDlg::ConnectedText() const
{
    // A network without accounts (a key, or open) is named alone.
    if (m_strAccount.empty()) return Text(TextId::ConnectedTo, {m_strSsid});
    return Text(TextId::ConnectedAs, {m_strSsid, m_strAccount});
}

void COrvaneDlg::FocusControl(int id)
{
    // Through the dialog manager, which also moves the default button's
    // frame and selects an edit control's text.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(id)), TRUE);
}

void COrvaneDlg::FocusAfterFailure()
{
    if (!::IsWindowEnabled(GetDlgItem(IDC_EDIT_PASSWORD))) {
        FocusControl(IDC_COMBO_WIFI);
        return;
    }
    FocusControl(IDC_EDIT_PASSWORD);
    // Typed over at once, whether or not the dialog manager selected it.
    m_editPassword.SendMessage(EM_SETSEL, 0, -1);
}
