#pragma once

// The diagnostic report for the helpdesk: what it holds, how it is gathered,
// and its text. Nothing secret goes in: every text it copies (profiles,
// log.txt, Windows' events) has its keys and passwords taken out.

#include <string>
#include <vector>

#include "institution/EapConfig.h"
#include "report/CredentialGuardState.h"
#include "report/InterfaceDriver.h"
#include "report/WindowsVersion.h"
#include "report/WlanEventLog.h"
#include "report/WlanSnapshot.h"

// The headings in the user's language, and the sentence for a part that
// could not be read ("{0}": the part, "{1}": the error code).
struct ReportHeadings {
    std::wstring title, tool, windows, security, interfaces, networks, profiles, log, events, institution;
    std::wstring unreadable;
};

// Where the gathering looks.
struct ReportSources {
    std::wstring toolVersion;
    std::wstring logPath;          // log.txt
    std::wstring institutionPath;  // the settings file in use; empty for none
};

struct ReportInputs {
    std::wstring toolVersion;
    WindowsVersion windows;
    CredentialGuardReading credentialGuard;
    WlanSnapshot wlan;
    std::vector<InterfaceDriver> drivers;  // one per interface of wlan
    std::wstring logPath;
    DWORD logError = ERROR_SUCCESS;
    std::wstring log;                      // secrets removed
    WlanEventLog events;
    std::wstring institutionPath;
    EapConfigResult institution;
    std::wstring institutionRefusal;  // why the file is not used, for the reader; empty when it is
};

// Reads everything (COM must be up on the calling thread for the WMI query).
ReportInputs GatherReport(const ReportSources& sources);

std::wstring ComposeReport(const ReportInputs& inputs, const ReportHeadings& headings);
