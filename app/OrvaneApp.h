#pragma once

#include "accounts/DataFolder.h"
#include "app/CommandLine.h"
#include "ui/WinApp.h"

// The application: runs what the command line asks for (by default the
// login dialog, once) and ends with its exit code.
class COrvaneApp : public CWinApp {
public:
    COrvaneApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    void RunDialog(const DataFolder& dataFolder);

    ExitCode m_exitCode = ExitCode::Done;
};

extern COrvaneApp theApp;
