#pragma once

// Whether Credential Guard runs on this PC. With it Windows never uses saved
// credentials for MS-CHAP v2: "You'll be forced to enter your credentials to
// use these protocols and can't save the credentials for future use"
// ("Considerations and known issues when using Credential Guard"), so the
// PEAP password this tool stores is not what Windows signs in with.
//
// Read as Microsoft documents it ("Configure Credential Guard"): the WMI
// class Win32_DeviceGuard in root\Microsoft\Windows\DeviceGuard, whose
// SecurityServicesRunning holds 1 (DeviceGuardSoftwareSecure CredentialGuard)
// while it runs. A PC without that class or namespace (Windows before 10,
// Wine) has none.
//
// The environment variable ORVANE_CREDENTIAL_GUARD = on | off, when set,
// answers instead: the simulated service of the tests has no WMI.

enum class CredentialGuard {
    Off,
    Running
};

// Blocks on WMI the first time (never call it on the dialog's thread); WMI's
// answer is kept for the rest of the process.
CredentialGuard CredentialGuardState();
