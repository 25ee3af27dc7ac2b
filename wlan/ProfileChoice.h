#pragma once

// Which profile a network gets, from its authentication algorithm.

#include <windows.h>

#include <string>

#include "wlan/NetworkEntry.h"

// A kind of ProfileTemplates.h plus its authEncryption pair; kind
// kProfileUnsupported when the tool knows no profile for the network.
struct ProfileChoice {
    int kind = 0;
    std::wstring authentication;  // empty: the template's own
    std::wstring encryption;
    // WPA3-Personal: the password is a pass phrase, never a network key
    // ("sharedKey (security) element").
    bool passPhraseOnly = false;
};

constexpr int kProfileUnsupported = -1;

ProfileChoice ChooseProfile(DWORD bssType, DWORD authAlgorithm);
ProfileChoice ChooseProfile(const NetworkEntry& row);
