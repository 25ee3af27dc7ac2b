// The login and logout commands and what the dialog makes of the WLAN
// manager's reports, all on the dialog's own thread: an attempt's reports
// are posted to the window and handled here one at a time.

#include <utility>

#include "app/OrvaneDlg.h"
#include "app/OutcomeMessage.h"
#include "app/ServiceErrorText.h"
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
    if (const std::optional<LoginRefusal> refusal = PreCheckLogin()) {
        const EapConfig* institution = m_wlanManager.Institution();
        const std::wstring suffix = institution ? institution->innerIdentitySuffix : std::wstring();
        ShowMessage(OutcomeMessage(AttemptOutcome::Refused(*refusal, suffix), institution).c_str());
        return;
    }
    if (!TrustInstitutionRoots(m_comboWifi.GetWindowText())) return;
    // The worker of an earlier attempt may still be finishing after its
    // outcome gave the inputs back: it is ended first, and whatever it
    // posted is dropped by its number.
    m_wlanManager.CancelAttempt();

    const std::wstring account = m_comboAccount.GetWindowText();
    const CSecretString password(m_editPassword.GetWindowText());
    m_strSsid = m_comboWifi.GetWindowText();

    DisableInputs();
    OnAttemptPhase(ConnectPhase::Connecting);
    m_wlanManager.Connect(account.c_str(), m_wlanInterface.c_str(), m_strSsid.c_str(), password.c_str());
}

std::optional<LoginRefusal> COrvaneDlg::PreCheckLogin() const
{
    const CSecretString password(m_editPassword.GetWindowText());
    switch (m_wlanManager.CheckLogin(m_comboWifi.GetWindowText(), password.str(), m_comboAccount.GetWindowText())) {
    case CWlanManager::kLoginUnsupportedNetwork: return LoginRefusal::UnsupportedNetwork;
    case CWlanManager::kLoginBadPassPhrase: return LoginRefusal::BadPassPhrase;
    case CWlanManager::kLoginBadWpa3PassPhrase: return LoginRefusal::BadWpa3PassPhrase;
    case CWlanManager::kLoginAccountRealm: return LoginRefusal::AccountRealm;
    default: return std::nullopt;
    }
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
    ShowMessage(OutcomeMessage(outcome, m_wlanManager.Institution()).c_str());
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

void COrvaneDlg::OnNetworkListError(WlanCall call, DWORD error)
{
    m_bConnected = FALSE;
    if (call == WlanCall::GetAvailableNetworkList && error == ERROR_ACCESS_DENIED) {
        // Only the network list is gated by location consent; the picker
        // says so once the read is over (FillWifiCombo, this same thread).
        m_bLocationRefused = true;
    } else {
        ShowMessage(ServiceErrorText(static_cast<int>(error)).c_str());
    }
    EndFailedConnect();
}

void COrvaneDlg::EndFailedConnect()
{
    EnableInputs();
    ShowConnectedView(FALSE);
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
