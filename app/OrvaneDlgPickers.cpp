// The network and account pickers of the login dialog.

#include <list>
#include <vector>

#include "app/OrvaneDlg.h"
#include "ui/MessageBox.h"

namespace {
// The network preselected when it is in range.
constexpr wchar_t kPreferredNetwork[] = L"eduroam";
}  // namespace

void COrvaneDlg::FillWifiCombo()
{
    std::vector<std::wstring> interfaces;
    const BOOL listed = m_wlanManager.GetInterfaceList(interfaces);
    if (!listed || interfaces.empty()) {
        ShowMessage(L"读取无线网卡失败");
    }
    // Without any interface there is nothing to list networks of: the
    // picker stays empty and a login goes to the manager with an empty
    // interface, which it reports as a failure.
    if (interfaces.empty()) {
        return;
    }
    m_wlanInterface = interfaces.front();

    std::vector<NetworkEntry> networks;
    m_wlanManager.GetSSIDList(m_wlanInterface, networks);
    if (networks.empty()) {
        return;
    }

    int match = -1;
    int row = 0;
    for (const NetworkEntry& network : networks) {
        if (network.ssid == kPreferredNetwork) {
            match = row;  // the last "eduroam" wins
        }
        m_comboWifi.AddString(network.ssid.c_str());
        ++row;
    }
    m_comboWifi.SetCurSel(match >= 0 ? match : 0);
}

void COrvaneDlg::FillAccountCombo()
{
    const std::list<std::wstring> names = m_accountConfig.GetAccountNames();
    const std::wstring last = m_accountConfig.GetLastAccount();

    int row = 0;
    int selection = 0;
    for (const std::wstring& name : names) {
        if (name == last) {
            selection = row;
        }
        m_comboAccount.InsertString(row, name.c_str());
        ++row;
    }
    m_comboAccount.SetCurSel(selection);
    ShowSavedPassword(last);
}

void COrvaneDlg::ShowSavedPassword(std::wstring name)
{
    if (name.empty()) {
        return;
    }
    AccountRecord record = m_accountConfig.GetAccount(name);
    const BOOL hasPassword = record.password.empty() ? FALSE : TRUE;
    ::CheckDlgButton(m_hWnd, IDC_CHECK_SAVE_PASSWORD, hasPassword ? BST_CHECKED : BST_UNCHECKED);
    m_editPassword.SetText(record.password.c_str());
}

void COrvaneDlg::OnCbnSelchangeAccount()
{
    const int row = m_comboAccount.GetCurSel();
    ShowSavedPassword(m_comboAccount.GetLBText(row));
}
