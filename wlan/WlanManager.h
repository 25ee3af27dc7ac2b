#pragma once

// The one object through which the login dialog talks to the wireless service.
// (Public surface used by the dialog; the WLAN owner fills in the rest.)

#include <windows.h>

#include <string>
#include <vector>

#include "wlan/NetworkEntry.h"
#include "wlan/WlanConnectionListener.h"

// Opens the "-d" diagnostic console (AllocConsole, stdout onto CONOUT$).
void OpenLogConsole();

class CWlanManager {
public:
    CWlanManager();
    ~CWlanManager();
    CWlanManager(const CWlanManager&) = delete;
    CWlanManager& operator=(const CWlanManager&) = delete;

    BOOL GetInterfaceList(std::vector<std::wstring>& list);
    BOOL GetSSIDList(std::wstring description, std::vector<NetworkEntry>& list);
    // Any argument may be null ("absent"): then nothing is started and the result is FALSE.
    BOOL Connect(const wchar_t* account, const wchar_t* interfaceName,
                 const wchar_t* ssidText, const wchar_t* password);
    BOOL DisConnect();
    BOOL StopConnection();
    // Called first thing in the listener's teardown: ends a running attempt and
    // withdraws the listener, so no report can reach an object being destroyed.
    void DetachListener();

    CWlanConnectionListener* m_pListener = nullptr;  // set by the dialog, not owned
    int m_consoleOpen = 0;                           // set by the dialog
};
