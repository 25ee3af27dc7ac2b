#include "app/OrvaneApp.h"

#include <commctrl.h>

#include "app/CommandLine.h"
#include "app/ComApartment.h"
#include "app/ConsoleClose.h"
#include "app/OrvaneDlg.h"
#include "app/SingleInstance.h"
#include "accounts/DataFolder.h"

COrvaneApp theApp;

namespace {
// How long a second start looks for the first copy's dialog (that copy may
// still be starting).
constexpr DWORD kFindFirstCopyMs = 5000;
}  // namespace

COrvaneApp::COrvaneApp() : CWinApp(nullptr) {}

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
        COrvaneDlg dlg(dataFolder, importFile);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }  // the dialog's teardown: tray icon, manager (log closed), store
    ConsoleTeardownDone();

    // No message loop of the application's own: the program ends here.
    return FALSE;
}
