#include "app/OrvaneDlg.h"

#include <cstddef>
#include <cwchar>

#include "app/CommandLine.h"
#include "app/ConsoleClose.h"
#include "app/LogConsole.h"
#include "app/SingleInstance.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"
#include "ui/PaintDC.h"

const MessageEntry<COrvaneDlg> COrvaneDlg::s_messageMap[] = {
    MessageMap<COrvaneDlg>::SysCommand<&COrvaneDlg::OnSysCommand>(),
    MessageMap<COrvaneDlg>::Paint<&COrvaneDlg::OnPaint>(),
    MessageMap<COrvaneDlg>::QueryDragIcon<&COrvaneDlg::OnQueryDragIcon>(),
    MessageMap<COrvaneDlg>::Command<&COrvaneDlg::OnBnClickedOk>(IDOK, BN_CLICKED),
    MessageMap<COrvaneDlg>::Command<&COrvaneDlg::OnBnClickedLogout>(IDC_BUTTON_LOGOUT, BN_CLICKED),
    MessageMap<COrvaneDlg>::Command<&COrvaneDlg::OnCbnSelchangeAccount>(IDC_COMBO_ACCOUNT, CBN_SELCHANGE),
    MessageMap<COrvaneDlg>::Command<&COrvaneDlg::OnCbnEditchangeAccount>(IDC_COMBO_ACCOUNT, CBN_EDITCHANGE),
    MessageMap<COrvaneDlg>::Command<&COrvaneDlg::OnCbnDropdownWifi>(IDC_COMBO_WIFI, CBN_DROPDOWN),
    MessageMap<COrvaneDlg>::Command<&COrvaneDlg::OnCbnSelchangeWifi>(IDC_COMBO_WIFI, CBN_SELCHANGE),
    MessageMap<COrvaneDlg>::Message<&COrvaneDlg::OnTrayNotify>(WM_TRAY_NOTIFY),
    MessageMap<COrvaneDlg>::Message<&COrvaneDlg::OnAttemptReport>(WM_ATTEMPT_REPORT),
};

COrvaneDlg::COrvaneDlg(const DataFolder& dataFolder, const std::wstring& importFile, Language language)
    : CDialog(IDD_LOGIN_DIALOG, nullptr, ResourceLanguage(language)),
      m_log(OpenDiagLog(dataFolder.LogPath())),
      m_wlanManager(m_log),
      m_changeRecord(dataFolder.folder.empty() ? nullptr
                                               : std::make_shared<CChangeRecord>(dataFolder.ChangeRecordPath(), m_log)),
      m_accountConfig(dataFolder.ConfigPath(), dataFolder.configToCarryOver),
      m_checkSources(ReadCheckSettings()),
      m_instanceKey(InstanceKey(dataFolder.folder)),
      m_dataFolder(dataFolder.folder),
      m_pendingImport(importFile)
{
    m_hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    // Explorer sends this to every top-level window when it (re)starts.
    m_taskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");
}

COrvaneDlg::~COrvaneDlg()
{
    // The window is gone by now; the icon is known to the shell by the former
    // window handle and the id, which m_nid still holds.
    RemoveTrayIcon();
    // Nothing writes to the log any more (the attempt ended in OnDestroy,
    // and a worker left inside a call is silenced): it is closed now, even
    // if that worker still holds it. The members go next, in reverse order.
    m_log->Close();
    if (m_bConsoleOpen) ::FreeConsole();
}

void COrvaneDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_PASSWORD, m_editPassword);
    DDX_Control(pDX, IDC_COMBO_WIFI, m_comboWifi);
    DDX_Control(pDX, IDC_COMBO_ACCOUNT, m_comboAccount);
}

bool COrvaneDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Registered messages have no fixed number, so they have no row in the table.
    if (message == ShowDialogMessage()) {
        OnShowDialogRequest();
        result = 0;
        return true;
    }
    if (m_taskbarCreatedMessage != 0 && message == m_taskbarCreatedMessage) {
        result = OnTaskbarCreated();
        return true;
    }
    if (OnInstitutionMessage(message, wParam, lParam, result)) return true;
    return DispatchMessageMap(s_messageMap, *this, message, wParam, lParam, result);
}

BOOL COrvaneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // From now on a second start finds this dialog rather than starting over.
    MarkInstanceWindow(m_hWnd, m_instanceKey);

    // The About item stays the menu's last.
    AddInstitutionMenuItems();
    AddReportMenuItem();
    AddLanguageMenuItems();
    AddCleanupMenuItem();
    AddAboutMenuItem();

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    m_accountConfig.LoadConfig();
    FillAccountCombo();

    const bool debugConsole = HasDebugSwitch(::GetCommandLineW());
    m_wlanManager.m_pListener = this;
    m_reportSink = std::make_shared<CWindowReportSink>(m_hWnd, WM_ATTEMPT_REPORT);
    m_wlanManager.SetReportSink(m_reportSink);
    m_wlanManager.SetProfileRecorder(m_changeRecord);
    m_bConsoleOpen = debugConsole;
    if (debugConsole) {
        OpenLogConsole();
        CloseDialogOnConsoleEvents(m_hWnd);
    }

    LoadInstitution();
    FillWifiCombo();
    ApplyLoginNeeds();

    AddTrayIcon();

    ShowOwnerNotice();
    if (!m_pendingImport.empty()) ::PostMessageW(m_hWnd, WM_IMPORT_INSTITUTION, 0, 0);
    return TRUE;
}

void COrvaneDlg::ShowOwnerNotice()
{
    ShowOwnerNotice(m_comboAccount.GetWindowText());
}

void COrvaneDlg::ShowOwnerNotice(const std::wstring& account)
{
    if (const std::optional<TextId> reason = NeedsReason(CurrentNeeds())) {
        ShowNotice(Text(*reason));
        return;
    }
    const NetworkEntry* row = m_wlanManager.NetworkRow(m_comboWifi.GetWindowText());
    if (ChecksForLogin(m_checkSources, row, account).visitor) {
        ShowNotice(Text(TextId::VisitorNotice));
        return;
    }
    ShowNotice(m_institutionNotice.empty() ? std::wstring(Text(TextId::OwnerNotice)) : m_institutionNotice);
}

void COrvaneDlg::AddAboutMenuItem()
{
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu == nullptr) {
        return;
    }
    ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(sysMenu, MF_STRING, IDM_ABOUTBOX, Text(TextId::AboutMenu));
}

void COrvaneDlg::OnDestroy()
{
    // The connect worker may still run: it is ended (or left silenced inside
    // a call), and the reports it posted but nobody handled are taken out of
    // the queue with the window's sink.
    CloseDialogOnConsoleEvents(nullptr);
    UnmarkInstanceWindow(m_hWnd, m_instanceKey);
    m_wlanManager.DetachListener();
    if (m_reportSink) m_reportSink->Close();
    m_reportQueue.Clear();
    CDialog::OnDestroy();
}

void COrvaneDlg::OnCancel()
{
    // A close can come while a report's box is open (the console closed, or
    // the close reached the dialog from the box's own message loop): the box
    // ends, the report's handling finishes (an account is still saved), and
    // the dialog ends after it; the reports waiting behind it are not shown.
    CloseOwnedMessageBoxes(m_hWnd);
    m_reportQueue.Clear();
    CDialog::OnCancel();
}

void COrvaneDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The close of the window menu or of the taskbar also while a box of the
    // dialog's own holds it (the default handling ignores a disabled window).
    if ((id & 0xFFF0) == SC_CLOSE) {
        OnCancel();
        return;
    }
    if ((id & 0xFFF0) == IDM_IMPORT_INSTITUTION) {
        ChooseInstitutionFile();
        return;
    }
    if ((id & 0xFFF0) == IDM_REMOVE_INSTITUTION) {
        RemoveInstitution();
        return;
    }
    if ((id & 0xFFF0) == IDM_SAVE_REPORT) {
        SaveReport();
        return;
    }
    if ((id & 0xFFF0) == IDM_REMOVE_ALL_SETTINGS) {
        RemoveAllSettings();
        return;
    }
    if ((id & 0xFFF0) == IDM_LANGUAGE_ENGLISH || (id & 0xFFF0) == IDM_LANGUAGE_CHINESE) {
        SwitchLanguage((id & 0xFFF0) == IDM_LANGUAGE_ENGLISH ? Language::English : Language::Chinese);
        return;
    }
    // The About item (IDM_ABOUTBOX) goes to the default handling as well,
    // which ignores it.
    CDialog::OnSysCommand(id, lParam);
}

void COrvaneDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(m_hWnd);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    ::DrawIcon(dc.m_hDC, x, y, m_hIcon);
}

HCURSOR COrvaneDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void COrvaneDlg::OnShowDialogRequest()
{
    // Back from the notification area or from the taskbar, and the tray
    // toggle knows it is shown.
    m_bVisible = TRUE;
    ShowWindow(SW_SHOW);
    if (IsIconic()) {
        ShowWindow(SW_RESTORE);
    }
    ::SetForegroundWindow(m_hWnd);
}
