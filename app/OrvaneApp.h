#pragma once

#include "ui/WinApp.h"

// The application: runs the login dialog once and ends when it closes.
class COrvaneApp : public CWinApp {
public:
    COrvaneApp();
    BOOL InitInstance() override;
};

extern COrvaneApp theApp;
