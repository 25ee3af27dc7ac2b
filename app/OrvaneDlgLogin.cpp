// The login and logout commands and what the dialog makes of the WLAN
// manager's reports, all on the dialog's own thread: an attempt's reports
// are posted to the window and handled here one at a time.

#include <optional>
#include <utility>

#include "app/OrvaneDlg.h"
#include "app/ServiceErrorText.h"
#include "app/StatusText.h"
#include "app/Texts.h"
#include "win/Secret.h"
#include "wlan/LoginCheck.h"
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
        ShowMessage(Text(TextId::AskAccount));
        return;
    }
    const NetworkEntry* row = m_wlanManager.NetworkRow(m_comboWifi.GetWindowText());
    const NetworkChecks checks = ChecksForLogin(m_checkSources, row);
    // Refused before anything is written or any attempt ends: the inputs
    // stay as they are for the user to correct.
    {
        const CSecretString password(m_editPassword.GetWindowText());
        const std::optional<LoginRefusal> refusal =
            CheckLogin(row, password.str(), m_comboAccount.GetWindowText(), checks);
        if (refusal) {
            ShowMessage(LoginRefusalText(*refusal, checks.requiredRealm).c_str());
            return;
        }
    }
    if (!TrustInstitutionRoots(row)) return;
    // The worker of an earlier attempt may still run (a failure of its
    // profile step gave the inputs back): it is ended first, and whatever it
    // posted is dropped by its number.
    m_wlanManager.CancelAttempt();

    const std::wstring account = m_comboAccount.GetWindowText();
    const CSecretString password(m_editPassword.GetWindowText());
    m_strSsid = m_comboWifi.GetWindowText();

    DisableInputs();
    OnConnectPhase(ConnectPhase::Connecting);
    m_wlanManager.Connect(account.c_str(), m_wlanInterface.c_str(), m_strSsid.c_str(), password.c_str(), checks);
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
        ShowMessage(Text(TextId::NothingToLogOut));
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
        ShowMessage(Text(TextId::LoginSucceeded));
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
        ShowMessage(Text(TextId::ConnectFailed, {reasonText}).c_str());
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
    case ConnectPhase::Connecting: ShowNotice(Text(TextId::Connecting, {m_strSsid.c_str()})); break;
    case ConnectPhase::Authenticating: ShowNotice(Text(TextId::AuthenticatingNotice)); break;
    case ConnectPhase::WaitingForNetwork: ShowNotice(Text(TextId::WaitingForNetwork)); break;
    case ConnectPhase::WaitingForUser: ShowNotice(Text(TextId::WaitingForUser)); break;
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
    ShowMessage(Text(TextId::OtherMethodInstalled, {methodName}).c_str());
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
        ShowMessage(Text(TextId::AccountNotSaved, {m_accountConfig.ConfigPath()}).c_str());
    }
}
