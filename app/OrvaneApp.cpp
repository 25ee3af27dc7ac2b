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
#include "app/CleanupCommand.h"

COrvaneApp theApp;

namespace {
// How long a second start looks for the first copy's dialog (that copy may
// still be starting).
constexpr DWORD kFindFirstCopyMs = 5000;

// Sets the language of the texts: the command line's, else the user's
// choice, else the display language's. False, after saying so (not under
// "/quiet"), when the command line's "/lang:" names no language.
bool SetLanguage(const std::wstring& dataFolder, bool quiet)
{
    const LanguageSwitch given = LanguageArgument(::GetCommandLineW());
    SetTextLanguage(ChooseLanguage(given, ReadLanguageChoice(dataFolder), ::GetUserDefaultUILanguage()));
    if (!given.given || given.value) return true;
    if (!quiet) ShowMessage(Text(TextId::BadLanguageSwitch, {given.text}).c_str());
    return false;
}

std::wstring BadArgumentsText(const CommandLineAction& action)
{
    switch (action.problem) {
    case CommandLineAction::Problem::MissingReportPath: return Text(TextId::MissingReportPath, {action.argument});
    case CommandLineAction::Problem::TwoActions: return Text(TextId::TwoActions, {action.argument, action.other});
    case CommandLineAction::Problem::UnknownArgument:
    case CommandLineAction::Problem::QuietWithoutAction:
    case CommandLineAction::Problem::None: break;
    }
    return Text(TextId::UnknownArgument, {action.argument});
}

void ShowUsage()
{
    ::MessageBoxW(nullptr, Text(TextId::CommandLineUsage), AfxGetApp()->m_strTitle.c_str(), MB_OK | MB_ICONINFORMATION);
}

// What a command that opens no dialog ends with; the dialog's run is Done.
ExitCode RunCommand(const CommandLineAction& action, const DataFolder& dataFolder)
{
    switch (action.kind) {
    case CommandLineAction::Kind::Bad:
        if (!action.quiet) ShowMessage(BadArgumentsText(action).c_str());
        return ExitCode::BadArguments;
    case CommandLineAction::Kind::Help:
        ShowUsage();
        return ExitCode::Done;
    case CommandLineAction::Kind::Cleanup:
        return RunCleanupCommand(dataFolder, action.quiet);
    case CommandLineAction::Kind::Report:
        return RunReportCommand(dataFolder, action.reportPath);
    case CommandLineAction::Kind::Dialog:
        break;
    }
    return ExitCode::Done;
}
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

    // Before anything opens log.txt or reads config.ini: where they live,
    // and what the command line asks for, all of it read before anything
    // is done.
    const DataFolder dataFolder = ChooseDataFolder();
    const CommandLineAction action = ReadCommandLine(::GetCommandLineW());
    if (!SetLanguage(dataFolder.folder, action.quiet)) {
        m_exitCode = ExitCode::BadArguments;
        return FALSE;
    }
    m_exitCode = RunCommand(action, dataFolder);
    if (action.kind == CommandLineAction::Kind::Dialog) RunDialog(dataFolder);
    // No message loop of the application's own: the program ends here.
    return FALSE;
}

int COrvaneApp::ExitInstance()
{
    CWinApp::ExitInstance();
    return static_cast<int>(m_exitCode);
}

void COrvaneApp::RunDialog(const DataFolder& dataFolder)
{
    // Whether another copy already works on the data folder. A second copy
    // would empty the first one's log and write the same accounts; it
    // brings that copy's dialog back instead and ends.
    CSingleInstance instance(dataFolder.folder);
    const std::wstring importFile = InstitutionFileArgument(::GetCommandLineW());
    if (!instance.IsFirst()) {
        // A settings file to import goes to the copy that holds the folder.
        if (importFile.empty() || !instance.HandOverFile(importFile, kFindFirstCopyMs))
            instance.ActivateOther(kFindFirstCopyMs);
        return;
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
}
