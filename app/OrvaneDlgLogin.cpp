// The login and logout commands and what the dialog makes of the WLAN
// manager's reports, all on the dialog's own thread: an attempt's reports
// are posted to the window and handled here one at a time.

#include <utility>

#include "app/OrvaneDlg.h"
#include "app/ServiceErrorText.h"
#include "app/StatusText.h"
#include "win/Secret.h"
#include "ui/MessageBox.h"

namespace {

// The controls that a running attempt disables, in the order they change.
constexpr int kInputControls[] = {
    IDC_STATIC_ACCOUNT, IDC_STATIC_PASSWORD, IDC_STATIC_WIFI,         IDC_COMBO_WIFI,
    IDC_COMBO_ACCOUNT,  IDC_EDIT_PASSWORD,   IDC_CHECK_SAVE_PASSWORD, IDOK,
};

// The login view's controls; the connected view shows only the logout button.
constexpr int kLoginViewControls[] = {
    IDC_STATIC_ACCOUNT, IDC_STATIC_PASSWORD, IDC_STATIC_WIFI,         IDC_COMBO_WIFI,
    IDC_COMBO_ACCOUNT,  IDC_EDIT_PASSWORD,   IDC_CHECK_SAVE_PASSWORD, IDOK,
    IDCANCEL,
};

// Shown when a logout finds no network that this tool connected.
constexpr wchar_t kNothingToLogOut[] = L"未通过此程序连接上任何网络";

}  // namespace

BOOL COrvaneDlg::HasAccountAndPassword() const
{
    const std::wstring account = m_comboAccount.GetWindowText();
    const CSecretString password(m_editPassword.GetWindowText());
    return !account.empty() && !password.empty();
}

void COrvaneDlg::OnBnClickedOk()
{
    if (!HasAccountAndPassword()) {
        ShowMessage(L"请输入帐号密码");
        return;
    }
    // Refused before anything is written or any attempt ends: the inputs
    // stay as they are for the user to correct.
    {
        const CSecretString password(m_editPassword.GetWindowText());
        const CWlanManager::LoginCheck check = m_wlanManager.CheckLogin(m_comboWifi.GetWindowText(), password.str(),
                                                                         m_comboAccount.GetWindowText());
        if (check == CWlanManager::kLoginUnsupportedNetwork) {
            ShowMessage(UnsupportedNetworkText());
            return;
        }
        if (check == CWlanManager::kLoginBadPassPhrase) {
            ShowMessage(BadPassPhraseText());
            return;
        }
        if (check == CWlanManager::kLoginBadWpa3PassPhrase) {
            ShowMessage(BadWpa3PassPhraseText());
            return;
        }
        if (check == CWlanManager::kLoginAccountRealm) {
            ShowMessage(FailureMessage(kStatusAccountRealm).c_str());
            return;
        }
    }
    if (!TrustInstitutionRoots(m_comboWifi.GetWindowText())) return;
    // The worker of an earlier attempt may still run (a failure of its
    // profile step gave the inputs back): it is ended first, and whatever it
    // posted is dropped by its number.
    m_wlanManager.CancelAttempt();

    const std::wstring account = m_comboAccount.GetWindowText();
    const CSecretString password(m_editPassword.GetWindowText());
    m_strSsid = m_comboWifi.GetWindowText();

    DisableInputs();
    OnConnectPhase(ConnectPhase::Connecting);
    m_wlanManager.Connect(account.c_str(), m_wlanInterface.c_str(), m_strSsid.c_str(), password.c_str());
}

void COrvaneDlg::OnBnClickedLogout()
{
    bool reported = false;
    const BOOL done = m_wlanManager.DisConnect(&reported);
    if (reported) {
        return;
    }
    // No report: the interface is not connected, is gone, or an earlier
    // failed logout already ended the attempt. The connected view has nothing
    // left to log out of, so the login view comes back, with a word when the
    // manager had no network of this tool at all.
    m_bConnected = FALSE;
    EnableInputs();
    ShowConnectedView(FALSE);
    if (!done) {
        ShowMessage(kNothingToLogOut);
    }
}

LRESULT COrvaneDlg::OnAttemptReport(WPARAM, LPARAM lParam)
{
    std::unique_ptr<AttemptReport> report = TakePostedReport(lParam);
    if (report) {
        m_reportQueue.Receive(
            std::move(*report), [this](unsigned attempt) { return m_wlanManager.IsCurrentAttempt(attempt); },
            [this](const AttemptReport& current) { DeliverReport(current, *this); });
    }
    return 0;
}

void COrvaneDlg::OnConnectResult(int success, int code)
{
    if (success) {
        m_bConnected = TRUE;
        ShowMessage(L"认证已通过，请继续访问网络");
        SaveLoginAccount();
        // An earlier failure report of the same attempt (a failed state
        // query or credentials step) may have enabled the inputs again; the
        // connected view keeps them disabled, or Enter would start another
        // login through the hidden, still enabled login button.
        DisableInputs();
        ShowConnectedView(TRUE);
    } else {
        m_bConnected = FALSE;
        ShowMessage(FailureMessage(code).c_str());
        EndFailedConnect();
    }
    ShowOwnerNotice();
}

void COrvaneDlg::OnConnectFailed(int code, const std::wstring& reasonText)
{
    // The same way back as any failed report, with the service's reason.
    m_bConnected = FALSE;
    if (code == kStatusConnectFailed) {
        ShowMessage((L"连接失败：" + reasonText).c_str());
    } else {
        ShowStatusText(code);
    }
    EnableInputs();
    ShowConnectedView(FALSE);
    ShowOwnerNotice();
}

void COrvaneDlg::OnConnectPhase(ConnectPhase phase)
{
    switch (phase) {
    case ConnectPhase::Connecting: ShowNotice(L"正在连接 " + std::wstring(m_strSsid.c_str()) + L"…"); break;
    case ConnectPhase::Authenticating: ShowNotice(L"正在验证身份…"); break;
    case ConnectPhase::WaitingForNetwork: ShowNotice(L"正在等待网络可用…"); break;
    case ConnectPhase::WaitingForUser: ShowNotice(L"请在 Windows 弹出的网络提示中继续"); break;
    }
}

void COrvaneDlg::ShowNotice(const std::wstring& text)
{
    ::SetDlgItemTextW(m_hWnd, IDC_STATIC_NOTICE, text.c_str());
}

void COrvaneDlg::OnConnectServiceError(WlanCall call, int code)
{
    m_bConnected = FALSE;
    if (call == WlanCall::GetAvailableNetworkList && code == ERROR_ACCESS_DENIED) {
        // Only the network list is gated by location consent; the picker
        // says so once the read is over (FillWifiCombo, this same thread).
        m_bLocationRefused = true;
    } else {
        ShowMessage(ServiceErrorText(code).c_str());
    }
    EndFailedConnect();
}

void COrvaneDlg::OnOtherMethodInstalled(const std::wstring& methodName)
{
    m_bConnected = FALSE;
    ShowMessage(OtherMethodInstalledText(methodName).c_str());
    EndFailedConnect();
    ShowOwnerNotice();
}

void COrvaneDlg::EndFailedConnect()
{
    EnableInputs();
    ShowConnectedView(FALSE);
}

void COrvaneDlg::OnDisconnectServiceError(WlanCall, int code)
{
    ShowConnectedView(TRUE);
    ShowMessage(ServiceErrorText(code).c_str());
}

void COrvaneDlg::OnDisconnectResult(int success, int code)
{
    if (success) {
        m_bConnected = FALSE;
        EnableInputs();
        ShowConnectedView(FALSE);
        ShowStatusText(code);
    } else {
        ShowConnectedView(TRUE);
        ShowMessage(FailureText(code).c_str());
    }
}

void COrvaneDlg::ShowStatusText(int code)
{
    if (StatusText(code) != nullptr || code == kStatusAccountRealm) {
        ShowMessage(FailureMessage(code).c_str());
    }
}

void COrvaneDlg::SetInputsEnabled(BOOL enable)
{
    for (int id : kInputControls) {
        ::EnableWindow(GetDlgItem(id), enable);
    }
}

void COrvaneDlg::DisableInputs()
{
    SetInputsEnabled(FALSE);
}

void COrvaneDlg::EnableInputs()
{
    if (m_bConnected) {
        return;
    }
    SetInputsEnabled(TRUE);
}

void COrvaneDlg::ShowConnectedView(BOOL connected)
{
    const int show = connected ? SW_HIDE : SW_SHOW;
    for (int id : kLoginViewControls) {
        ::ShowWindow(GetDlgItem(id), show);
    }
    ::ShowWindow(GetDlgItem(IDC_BUTTON_LOGOUT), connected ? SW_SHOW : SW_HIDE);
}

void COrvaneDlg::SaveLoginAccount()
{
    const int savePassword = ::IsDlgButtonChecked(m_hWnd, IDC_CHECK_SAVE_PASSWORD) == BST_CHECKED ? 1 : 0;
    const int autoLogin = ::IsDlgButtonChecked(m_hWnd, IDC_CHECK_AUTO_LOGIN) == BST_CHECKED ? 1 : 0;
    const std::wstring account = m_comboAccount.GetWindowText();
    AccountRecord record;
    record.autoLogin = autoLogin;
    record.savePassword = savePassword;
    if (savePassword == 1) {
        record.password = m_editPassword.GetWindowText();
    }
    if (!m_accountConfig.SaveAccount(account, std::move(record))) {
        // The login stands; only remembering it failed, and the user should
        // know before trusting "保存密码" next time.
        const std::wstring message = L"帐号保存失败：" + m_accountConfig.ConfigPath();
        ShowMessage(message.c_str());
    }
}
