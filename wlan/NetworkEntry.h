#pragma once

#include <cstdint>
#include <string>

// One row of the available-network list: what the picker shows and what the
// profile step needs, taken together from the service's record.
struct NetworkEntry {
    uint32_t bssCount = 0;
    uint32_t signalQuality = 0;
    int32_t securityEnabled = 1;
    int32_t hasProfile = 0;
    int32_t connectable = 1;
    int32_t connected = 0;
    std::wstring ssid;         // what the picker shows: UTF-8 decoding, else the ANSI one
    std::wstring ansiSsid;     // the same bytes in the ANSI code page
    std::wstring profileName;  // empty unless hasProfile
    std::wstring bssTypeText;
    std::wstring authText;  // "WPA2-企业", "WPA2PSK-个人", "open", ... (display only)
    std::wstring cipherText;
    std::wstring reasonText;  // empty when connectable

    // The values the texts were made from; decisions are made from these.
    uint32_t bssType = 1;          // DOT11_BSS_TYPE, infrastructure by default
    uint32_t authAlgorithm = 1;    // DOT11_AUTH_ALGORITHM, open by default
    uint32_t cipherAlgorithm = 0;  // DOT11_CIPHER_ALGORITHM
    uint32_t flags = 0;            // WLAN_AVAILABLE_NETWORK_* flags
    // False for a network the user may pick without the service having seen
    // it broadcast its name (the unlisted "eduroam" row).
    bool seenInRange = true;

    // The SSID exactly as the service reported it. A name that is not ASCII
    // only round-trips through these bytes, not through either decoding.
    uint32_t ssidLength = 0;
    unsigned char ssidBytes[32] = {};
};
