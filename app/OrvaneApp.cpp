#include "app/OrvaneApp.h"

#include <commctrl.h>

#include "app/CommandLine.h"
#include "app/ComApartment.h"
#include "app/ConsoleClose.h"
#include "app/LanguageChoice.h"
#include "app/OrvaneDlg.h"
#include "app/ReportCommand.h"
#include "app/SingleInstance.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"
#include "accounts/DataFolder.h"

COrvaneApp theApp;

namespace {
// How long a second start looks for the first copy's dialog (that copy may
// still be starting).
constexpr DWORD kFindFirstCopyMs = 5000;

// Sets the language of the texts: the command line's, else the user's
// choice, else the display language's. False, after saying so, when the
// command line's "/lang:" names no language.
bool SetLanguage(const std::wstring& dataFolder)
{
    const LanguageSwitch given = LanguageArgument(::GetCommandLineW());
    SetTextLanguage(ChooseLanguage(given, ReadLanguageChoice(dataFolder), ::GetUserDefaultUILanguage()));
    if (!given.given || given.value) return true;
    ShowMessage(Text(TextId::BadLanguageSwitch, {given.text}).c_str());
    return false;
}
}  // namespace

COrvaneApp::COrvaneApp() : CWinApp(nullptr) {}

int COrvaneApp::ExitInstance()
{
    return m_exitCode;
}

BOOL COrvaneApp::InitInstance()
{
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&icc);

    CWinApp::InitInstance();
    EnableControlContainer();
    SetRegistryKey(L"Orvane");

    // Before anything opens log.txt or reads config.ini: where they live, and
    // whether another copy already works on them. A second copy would empty
    // the first one's log and write the same accounts; it brings that copy's
    // dialog back instead and ends.
    const DataFolder dataFolder = ChooseDataFolder();
    if (!SetLanguage(dataFolder.folder)) return FALSE;
    // The report only reads, so it runs beside a copy that is already up.
    const ReportSwitch report = ReportArgument(::GetCommandLineW());
    if (report.given) {
        m_exitCode = static_cast<int>(RunReportCommand(dataFolder, report.path));
        return FALSE;
    }
    CSingleInstance instance(dataFolder.folder);
    const std::wstring importFile = InstitutionFileArgument(::GetCommandLineW());
    if (!instance.IsFirst()) {
        // A settings file to import goes to the copy that holds the folder.
        if (importFile.empty() || !instance.HandOverFile(importFile, kFindFirstCopyMs))
            instance.ActivateOther(kFindFirstCopyMs);
        return FALSE;
    }

    // The dialog's thread is this one; the shell call of the location
    // settings needs COM there (ComApartment.h).
    const CComApartment com;
    {
        COrvaneDlg dlg(dataFolder, importFile, TextLanguage());
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }  // the dialog's teardown: tray icon, manager (log closed), store
    ConsoleTeardownDone();

    // No message loop of the application's own: the program ends here.
    return FALSE;
}
