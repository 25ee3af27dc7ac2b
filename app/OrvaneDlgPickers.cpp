// The network and account pickers of the login dialog.

#include <list>
#include <string>
#include <vector>

#include "app/OrvaneDlg.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"

namespace {
// The network preselected when it is in range.
constexpr wchar_t kPreferredNetwork[] = L"eduroam";
constexpr wchar_t kLocationSettings[] = L"ms-settings:privacy-location";
}  // namespace

void COrvaneDlg::FillWifiCombo()
{
    m_comboWifi.ResetContent();
    // Until a read finds networks, opening the picker reads the list again.
    m_bRereadNetworks = true;
    m_bNetworksRead = false;

    std::vector<std::wstring> interfaces;
    const BOOL listed = m_wlanManager.GetInterfaceList(interfaces);
    if (!listed || interfaces.empty()) {
        ShowMessage(Text(TextId::NoAdapterListed));
    }
    // Without any interface there is nothing to list networks of: the
    // picker stays empty and a login goes to the manager with an empty
    // interface, which it reports as a failure.
    if (interfaces.empty()) {
        return;
    }
    m_wlanInterface = interfaces.front();

    std::vector<NetworkEntry> networks;
    m_bLocationRefused = false;
    m_bNetworksRead = m_wlanManager.GetSSIDList(m_wlanInterface, networks) != FALSE;
    if (m_bLocationRefused) {
        OfferNetworkWithoutList();
        return;
    }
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
    m_bRereadNetworks = false;
}

void COrvaneDlg::OfferNetworkWithoutList()
{
    // Windows 11 24H2 and later refuse the network list to desktop apps the
    // user has not let use location, but writing a profile and connecting are
    // not gated: "eduroam", an enterprise network wherever it is found, can
    // still be logged on to.
    m_wlanManager.AddUnlistedEnterpriseNetwork(kPreferredNetwork);
    m_comboWifi.AddString(kPreferredNetwork);
    m_comboWifi.SetCurSel(0);
    if (AskYesNo(Text(TextId::LocationRefused)) == IDYES) {
        OpenLocationSettings();
    }
}

void COrvaneDlg::OpenLocationSettings()
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error box of the shell's own: where the settings page does not
    // exist (older Windows) the question simply had no effect.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = m_hWnd;
    info.lpVerb = L"open";
    info.lpFile = kLocationSettings;
    info.nShow = SW_SHOWNORMAL;
    const BOOL opened = ::ShellExecuteExW(&info);
    const DWORD error = opened ? 0 : ::GetLastError();
    // The dialog keeps no log of its own; a debugger (or support) sees the
    // attempt and how it went.
    const std::wstring line = std::wstring(L"ShellExecuteExW ") + kLocationSettings + L" -> " +
                              (opened ? std::wstring(L"ok") : L"error " + std::to_wstring(error)) + L"\r\n";
    ::OutputDebugStringW(line.c_str());
}

void COrvaneDlg::OnCbnDropdownWifi()
{
    // A refused or empty list may have changed since (location allowed in
    // Settings, the radio switched on): read it again before the list drops.
    if (m_bRereadNetworks) {
        FillWifiCombo();
        ApplyLoginNeeds();
    }
}

void COrvaneDlg::OnCbnSelchangeWifi()
{
    ApplyLoginNeeds();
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
    // The edit field takes the picked text only after this notification.
    if (::IsWindowEnabled(GetDlgItem(IDOK)) && !m_bConnected) ShowOwnerNotice(m_comboAccount.GetLBText(row));
}

void COrvaneDlg::OnCbnEditchangeAccount()
{
    if (::IsWindowEnabled(GetDlgItem(IDOK)) && !m_bConnected) ShowOwnerNotice();
}
