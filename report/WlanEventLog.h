#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The most recent entries of Windows' own log of the WLAN AutoConfig service
// ("Microsoft-Windows-WLAN-AutoConfig/Operational"), newest first, through
// the Windows Event Log API.
struct WlanEventLog {
    bool read = false;
    DWORD error = ERROR_SUCCESS;     // why it could not be read
    std::vector<std::wstring> lines;  // "<time> <event id> <level>: <message>", secrets removed
};

constexpr wchar_t kWlanEventChannel[] = L"Microsoft-Windows-WLAN-AutoConfig/Operational";
constexpr unsigned kWlanEventCount = 30;

WlanEventLog ReadWlanEventLog(unsigned count = kWlanEventCount);

// One event's line from its XML (EvtRenderEventXml) and its message (empty
// when the publisher's text is not to be had: the event's data then).
std::wstring WlanEventLine(const std::wstring& eventXml, const std::wstring& message);
