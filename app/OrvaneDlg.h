#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "accounts/AccountConfig.h"
#include "app/Language.h"
#include "app/LoginNeeds.h"
#include "app/TrayState.h"
#include "accounts/DataFolder.h"
#include "cleanup/ChangeRecord.h"
#include "login/ChecksForLogin.h"
#include "resources/resource.h"
#include "ui/ComboBox.h"
#include "ui/DialogTemplate.h"
#include "ui/Dialog.h"
#include "ui/Edit.h"
#include "ui/IconHandle.h"
#include "ui/MessageMap.h"
#include "ui/String.h"
#include "log/DiagLog.h"
#include "wlan/AttemptReport.h"
#include "wlan/WlanConnectionListener.h"
#include "wlan/WlanManager.h"

// Callback message of the notification-area icon.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 0x100;
// A report of a login attempt, posted by its worker (AttemptReport.h).
constexpr UINT WM_ATTEMPT_REPORT = WM_USER + 0x101;
// Posted to the dialog itself: import the settings file in m_pendingImport
// (from the command line, or handed over by a second start).
constexpr UINT WM_IMPORT_INSTITUTION = WM_USER + 0x102;
// System-menu commands (below 0xF000, the low four bits clear).
constexpr UINT IDM_IMPORT_INSTITUTION = 0x0020;
constexpr UINT IDM_REMOVE_INSTITUTION = 0x0030;
constexpr UINT IDM_SAVE_REPORT = 0x0070;
constexpr UINT IDM_REMOVE_ALL_SETTINGS = 0x0090;

// The login dialog: network and account pickers, password, log in / log out,
// and the notification-area icon. Every report of the WLAN manager reaches
// the listener operations on the dialog's own thread.
class COrvaneDlg : public CDialog, public CWlanConnectionListener {
public:
    // config.ini and log.txt live in dataFolder.
    // importFile: an institution's settings file named on the command line,
    // imported once the dialog is up; empty for none.
    // language: of the dialog's template (the texts follow SetTextLanguage).
    COrvaneDlg(const DataFolder& dataFolder, const std::wstring& importFile = std::wstring(),
               Language language = Language::Chinese);
    ~COrvaneDlg() override;

    // CWlanConnectionListener
    void OnAttemptPhase(ConnectPhase phase) override;
    void OnAttemptOutcome(const AttemptOutcome& outcome) override;
    void OnLogoutOutcome(const LogoutOutcome& outcome) override;
    void OnNetworkListError(WlanCall call, DWORD error) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnCancel() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Message handlers.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedOk();
    void OnBnClickedLogout();
    void OnCbnSelchangeAccount();
    void OnCbnEditchangeAccount();
    void OnCbnSelchangeWifi();
    void OnCbnDropdownWifi();
    // A second start of the tool asks this one to show its dialog.
    void OnShowDialogRequest();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // Queues a posted report and handles the queue, one report at a time.
    LRESULT OnAttemptReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnTaskbarCreated();

    // Start-up.
    void AddAboutMenuItem();
    // "English" / "中文", the remembered choice (else the running language)
    // checked; a choice is saved and the dialog changes to it at once.
    void AddLanguageMenuItems();
    void SwitchLanguage(Language language);
    // After a change of language: the texts the dialog put up itself (the
    // system menu's, the notice line, the tray tip) in the new one.
    void ShowTextsAgain();
    bool AddTrayIcon();
    void RemoveTrayIcon();

    // The notification area: the state in the icon's picture and tip (the
    // network is the last login's), the double-click toggle and the menu.
    void ShowTrayState(TrayState state);
    void LoadTrayStateIcon();
    void ToggleDialog();
    void ShowTrayMenu();
    void OnTrayCommand(UINT command);

    // Pickers.
    void FillWifiCombo();
    // The network list was refused for want of location consent: says so,
    // offers the location settings, and offers "eduroam" all the same.
    void OfferNetworkWithoutList();
    void OpenLocationSettings();
    void FillAccountCombo();
    void ShowSavedPassword(std::wstring name);

    // Login and results.
    // What the picked network asks for (the account, the password).
    LoginNeeds CurrentNeeds() const;
    // Outside an attempt: only the fields the picked network needs are
    // enabled, and the notice line says why the others are not.
    void ApplyLoginNeeds();
    void DisableInputs();
    void EnableInputs();
    void ShowConnectedView(BOOL connected);
    // The way back to the login view after a failed attempt.
    void EndFailedConnect();
    // True when a login started after the attempt numbered lastAttempt.
    bool LoginStartedSince(unsigned lastAttempt) const;
    void SaveLoginAccount();
    void SetInputsEnabled(BOOL enable);
    // Control 1012: the phase of a running attempt, else the owner notice.
    void ShowNotice(const std::wstring& text);
    void ShowPhaseNotice(ConnectPhase phase);
    void ShowOwnerNotice();
    // The same for a login with that account: a visitor's is told so.
    void ShowOwnerNotice(const std::wstring& account);

    // The institution's settings file (an imported copy, else one beside the
    // program): its networks then get its server checks and identity privacy.
    void LoadInstitution();
    // Reads a settings file the user chose, copies it into the data folder
    // (asking before it replaces an earlier import) and uses it from there.
    void ImportInstitution(const std::wstring& path);
    // Removes the imported copy; a file beside the program serves again.
    void RemoveInstitution();
    // Before a login to one of the institution's networks: each of its root
    // CAs that the user does not trust yet is added to the user's root store,
    // after one sentence why (Windows then asks). False, with a message,
    // when one was not added: the login does not start.
    bool TrustInstitutionRoots(const NetworkEntry* row);
    // The system-menu commands, the file-open box, a dropped file and a
    // path handed over by a second start.
    void AddInstitutionMenuItems();
    void ChooseInstitutionFile();
    bool OnInstitutionMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // "保存诊断报告...": a save-file box, then the report into the chosen file.
    void AddReportMenuItem();
    void SaveReport();
    // The system menu's clean removal: after one question it takes back what
    // the record names and the data folder's files, then the dialog ends.
    void AddCleanupMenuItem();
    void RemoveAllSettings();

    static const MessageEntry<COrvaneDlg> s_messageMap[];

    HICON m_hIcon = nullptr;   // the application icon: window, tray and drag
    CComboBox m_comboWifi;     // the network picker
    CComboBox m_comboAccount;  // the account picker, editable
    CEdit m_editPassword;
    // The diagnostic log: opened with the dialog, closed after the manager.
    std::shared_ptr<CDiagLog> m_log;
    CWlanManager m_wlanManager;
    // Where the profiles an attempt adds and the roots the dialog adds are
    // recorded; null without a data folder.
    std::shared_ptr<CChangeRecord> m_changeRecord;
    CString m_strSsid;             // the picker's network text of the last login
    // The last login asked for an account, which its success saves; a
    // network with a key or an open one leaves the account list alone.
    bool m_bSaveAccount = false;
    std::wstring m_wlanInterface;  // the first interface listed; empty without one
    CAccountConfig m_accountConfig;
    // What a login's checks are worked out from: the registry's values, read
    // once at start-up, and the institution's file while one is loaded.
    CheckSources m_checkSources;
    // True from a Connected outcome until a failed one or a logout that
    // leaves the interface disconnected.
    BOOL m_bConnected = FALSE;
    // Where this copy keeps its files, and the name a second start finds it by.
    std::wstring m_instanceKey;
    // Dialog's thread only: the last read of the network list failed or found
    // nothing (opening the picker reads it again), and the read in progress
    // was refused for want of location consent.
    bool m_bRereadNetworks = false;
    bool m_bLocationRefused = false;
    // The last read of the network list succeeded, even with nothing in
    // range: an empty picker then means no network was chosen, while after
    // a failed read the attempt tells what is wrong with the adapter.
    bool m_bNetworksRead = false;
    // Where attempts post their reports; closed when the window goes.
    std::shared_ptr<CWindowReportSink> m_reportSink;
    // The loaded institution's "已载入：" line; empty without one.
    std::wstring m_institutionNotice;
    // The last login was a visitor's: nothing of the institution's helpdesk
    // goes with its outcome.
    bool m_visitorLogin = false;
    std::wstring m_institutionFileName;  // the loaded file's name, for that line
    std::wstring m_dataFolder;     // where config.ini, log.txt, language.txt and an imported file live
    std::wstring m_pendingImport;  // a settings file waiting for WM_IMPORT_INSTITUTION
    // Reports waiting for their turn: one whose message box is open holds
    // back the ones that come meanwhile, so boxes come one at a time and in
    // the order of the reports.
    CReportQueue m_reportQueue;
    // "-d" opened the console, which the dialog frees when it goes.
    bool m_bConsoleOpen = false;
    NOTIFYICONDATAW m_nid{};  // the tray icon as added, kept for its removal
    BOOL m_bVisible = TRUE;   // toggled through the tray icon (double click, menu)
    TrayState m_trayState = TrayState::NotConnected;
    // The running attempt's last phase (the notice line's text).
    ConnectPhase m_lastPhase = ConnectPhase::Connecting;
    // The font of the controls after a change of language; the template's
    // own font belongs to the dialog manager.
    CFontHandle m_dialogFont;
    bool m_bTrayIconAdded = false;
    // The tray's copy of the icon, at the size the shell asks for.
    CIconHandle m_trayIcon;
    UINT m_taskbarCreatedMessage = 0;
};
