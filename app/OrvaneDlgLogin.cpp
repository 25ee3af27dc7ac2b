// The login and logout commands and what the dialog makes of the WLAN
// manager's reports, all on the dialog's own thread: an attempt's reports
// are posted to the window and handled here one at a time.

#include <optional>
#include <utility>

#include "app/OrvaneDlg.h"
#include "app/OutcomeMessage.h"
#include "app/ServiceErrorText.h"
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

LoginNeeds COrvaneDlg::CurrentNeeds() const
{
    const std::wstring network = m_comboWifi.GetWindowText();
    return network.empty() ? LoginNeeds() : NeedsOfNetwork(m_wlanManager.NetworkRow(network));
}

void COrvaneDlg::ApplyLoginNeeds()
{
    // A running attempt and the connected view hold the inputs.
    if (!::IsWindowEnabled(GetDlgItem(IDOK)) || m_bConnected) return;
    const LoginNeeds needs = CurrentNeeds();
    for (int id : {IDC_STATIC_ACCOUNT, IDC_COMBO_ACCOUNT, IDC_CHECK_SAVE_PASSWORD})
        ::EnableWindow(GetDlgItem(id), needs.account);
    for (int id : {IDC_STATIC_PASSWORD, IDC_EDIT_PASSWORD}) ::EnableWindow(GetDlgItem(id), needs.password);
    ShowOwnerNotice();
}

void COrvaneDlg::OnBnClickedOk()
{
    // No network chosen, none in range, or a hidden network's blank row:
    // there is nothing to connect to, and nothing is written.
    if (m_comboWifi.GetWindowText().empty() && m_bNetworksRead) {
        ShowMessage(Text(TextId::ChooseNetwork));
        return;
    }
    // Only what the network asks for goes into the login.
    const LoginNeeds needs = CurrentNeeds();
    const std::wstring account = needs.account ? m_comboAccount.GetWindowText() : std::wstring();
    const CSecretString password(needs.password ? m_editPassword.GetWindowText() : std::wstring());
    if (const std::optional<TextId> missing = MissingInput(needs, !account.empty(), !password.empty())) {
        ShowMessage(Text(*missing));
        return;
    }
    const NetworkEntry* row = m_wlanManager.NetworkRow(m_comboWifi.GetWindowText());
    const NetworkChecks checks = ChecksForLogin(m_checkSources, row, account);
    // Refused before anything is written or any attempt ends: the inputs
    // stay as they are for the user to correct.
    if (const std::optional<LoginRefusal> refusal = CheckLogin(row, password.str(), account, checks)) {
        ShowMessage(LoginRefusalText(*refusal, checks.requiredRealm).c_str());
        return;
    }
    // A visitor's profile carries none of the file's roots.
    if (!checks.visitor && !TrustInstitutionRoots(row)) return;
    // The worker of an earlier attempt may still run (a failure of its
    // profile step gave the inputs back): it is ended first, and whatever it
    // posted is dropped by its number.
    m_wlanManager.CancelAttempt();

    m_strSsid = m_comboWifi.GetWindowText();
    m_bSaveAccount = needs.account;
    m_visitorLogin = checks.visitor;

    DisableInputs();
    OnAttemptPhase(ConnectPhase::Connecting);
    m_wlanManager.Connect(account.c_str(), m_wlanInterface.c_str(), m_strSsid.c_str(), password.c_str(), checks);
}

void COrvaneDlg::OnBnClickedLogout()
{
    m_wlanManager.DisConnect();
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

void COrvaneDlg::OnAttemptOutcome(const AttemptOutcome& outcome)
{
    const bool connected = outcome.kind == AttemptOutcome::Kind::Connected;
    m_bConnected = connected ? TRUE : FALSE;
    ShowTrayState(connected ? TrayState::Connected : TrayState::NotConnected);
    const unsigned started = m_wlanManager.LastAttemptNumber();
    ShowMessage(OutcomeMessage(outcome, m_visitorLogin ? nullptr : m_checkSources.institution.get()).c_str());
    if (LoginStartedSince(started)) return;
    if (connected) {
        SaveLoginAccount();
        // The connected view keeps the inputs disabled, or Enter would start
        // another login through the hidden, still enabled login button.
        DisableInputs();
        ShowConnectedView(TRUE);
    } else {
        EndFailedConnect();
    }
    ShowOwnerNotice();
}

void COrvaneDlg::OnAttemptPhase(ConnectPhase phase)
{
    // Every attempt starts with this phase, on the dialog's thread.
    if (phase == ConnectPhase::Connecting) ShowTrayState(TrayState::Connecting);
    m_lastPhase = phase;
    ShowPhaseNotice(phase);
}

void COrvaneDlg::ShowPhaseNotice(ConnectPhase phase)
{
    switch (phase) {
    case ConnectPhase::Connecting: ShowNotice(Text(TextId::Connecting, {m_strSsid.c_str()})); break;
    case ConnectPhase::Authenticating: ShowNotice(Text(TextId::AuthenticatingNotice)); break;
    case ConnectPhase::WaitingForNetwork: ShowNotice(Text(TextId::WaitingForNetwork)); break;
    case ConnectPhase::WaitingForUser: ShowNotice(Text(TextId::WaitingForUser)); break;
    case ConnectPhase::SignInWithWindows: ShowNotice(Text(TextId::SignInWithWindows)); break;
    }
}

void COrvaneDlg::ShowNotice(const std::wstring& text)
{
    ::SetDlgItemTextW(m_hWnd, IDC_STATIC_NOTICE, text.c_str());
}

void COrvaneDlg::OnNetworkListError(WlanCall call, DWORD error)
{
    m_bConnected = FALSE;
    ShowTrayState(TrayState::NotConnected);
    if (call == WlanCall::GetAvailableNetworkList && error == ERROR_ACCESS_DENIED) {
        // Only the network list is gated by location consent; the picker
        // says so once the read is over (FillWifiCombo, this same thread).
        m_bLocationRefused = true;
    } else {
        const unsigned started = m_wlanManager.LastAttemptNumber();
        ShowMessage(ServiceErrorText(static_cast<int>(error)).c_str());
        if (LoginStartedSince(started)) return;
    }
    EndFailedConnect();
}

// A box's own message loop dispatches what reaches the dialog while it is
// open, a login command included: the attempt that started then owns the
// inputs and the view, and the report whose box it was leaves them alone.
bool COrvaneDlg::LoginStartedSince(unsigned lastAttempt) const
{
    return m_wlanManager.LastAttemptNumber() != lastAttempt;
}

void COrvaneDlg::EndFailedConnect()
{
    ShowTrayState(TrayState::NotConnected);
    EnableInputs();
    ShowConnectedView(FALSE);
    ShowOwnerNotice();
}

void COrvaneDlg::OnLogoutOutcome(const LogoutOutcome& outcome)
{
    const std::wstring message = LogoutMessage(outcome);
    switch (outcome.kind) {
    case LogoutOutcome::Kind::AdapterGone:
    case LogoutOutcome::Kind::ServiceFailed:
        // Still connected, as far as the tool can tell: the logout button stays.
        ShowConnectedView(TRUE);
        break;
    default:
        m_bConnected = FALSE;
        ShowTrayState(TrayState::NotConnected);
        EnableInputs();
        ShowConnectedView(FALSE);
        break;
    }
    if (!message.empty()) ShowMessage(message.c_str());
}

void COrvaneDlg::SetInputsEnabled(BOOL enable)
{
    for (int id : kInputControls) {
        ::EnableWindow(GetDlgItem(id), enable);
    }
    if (enable) ApplyLoginNeeds();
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
    if (!m_bSaveAccount) return;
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
