#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win/Thumbprint.h"

// How the enterprise profile lets Windows check the RADIUS server: which
// server names to accept and which root certificates to trust. Both empty
// unless an administrator or the user set them (README.md, "Server validation
// for WPA2-Enterprise networks").
struct ServerValidationSettings {
    std::wstring serverNames;                  // names separated by ";"
    std::vector<std::wstring> trustedRootCAs;  // SHA-1 thumbprints, 40 hex digits each
};

// Where the settings are read from. Policy values win over the user's own.
constexpr const wchar_t* kServerValidationPolicyKey = L"Software\\Policies\\Orvane";
constexpr const wchar_t* kServerValidationUserKey = L"Software\\Orvane";

// A value the tool reads under HKEY_LOCAL_MACHINE, and the registry types it
// takes; the administrative template in policy/ must offer exactly these.
struct PolicyValue {
    const wchar_t* key;
    const wchar_t* name;
    unsigned types;  // bit (1u << REG_xxx) for each type taken

    bool Accepts(DWORD type) const { return type < 32 && ((types >> type) & 1u) != 0; }
};

constexpr unsigned kRegStringTypes = (1u << REG_SZ) | (1u << REG_EXPAND_SZ) | (1u << REG_MULTI_SZ);
constexpr PolicyValue kServerNamesPolicy{kServerValidationPolicyKey, L"ServerNames", kRegStringTypes};
constexpr PolicyValue kTrustedRootCAPolicy{kServerValidationPolicyKey, L"TrustedRootCA", kRegStringTypes};
// Every policy value the tool reads.
constexpr PolicyValue kPolicyValues[] = {kServerNamesPolicy, kTrustedRootCAPolicy};

// Reads the settings: each value from policyKey under policyRoot when it is
// there, otherwise from userKey under userRoot. Missing keys or values leave
// that setting empty.
ServerValidationSettings LoadServerValidationSettings(HKEY policyRoot, const wchar_t* policyKey, HKEY userRoot,
                                                      const wchar_t* userKey);

// The settings of this machine and user (HKLM policy, then HKCU).
ServerValidationSettings LoadServerValidationSettings();
