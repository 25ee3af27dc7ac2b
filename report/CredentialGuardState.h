#pragma once

#include <windows.h>

// Whether Credential Guard runs, as WMI's Win32_DeviceGuard (namespace
// root\Microsoft\Windows\DeviceGuard) tells it: SecurityServicesRunning
// holds 1 while it runs.
enum class CredentialGuard {
    Running,
    NotRunning,
    Unknown,  // no such namespace or class (older Windows, Wine), or WMI failed
};

struct CredentialGuardReading {
    CredentialGuard state = CredentialGuard::Unknown;
    HRESULT error = S_OK;  // why it is Unknown
};

// Needs COM on the calling thread; the query may take a moment.
CredentialGuardReading ReadCredentialGuard();
