#pragma once

#include "ui/WinApp.h"

// The application: runs the login dialog once and ends when it closes.
class COrvaneApp : public CWinApp {
public:
    COrvaneApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    int m_exitCode = 0;  // what a command-line action ends with
};

extern COrvaneApp theApp;
