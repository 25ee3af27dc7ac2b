#include "app/OrvaneApp.h"

#include <commctrl.h>

#include "app/OrvaneDlg.h"

COrvaneApp theApp;

COrvaneApp::COrvaneApp() : CWinApp(nullptr) {}

BOOL COrvaneApp::InitInstance()
{
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&icc);

    CWinApp::InitInstance();
    EnableControlContainer();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    {
        COrvaneDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }  // the dialog's teardown: tray icon, manager, store

    // No message loop of the application's own: the program ends here.
    return FALSE;
}
