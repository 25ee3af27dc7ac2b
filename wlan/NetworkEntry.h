#pragma once

#include <cstdint>
#include <string>

// One row of the available-network list.
struct NetworkEntry {
    uint32_t bssCount = 0;
    uint32_t signalQuality = 0;
    int32_t securityEnabled = 1;
    int32_t hasProfile = 0;
    int32_t connectable = 1;
    int32_t connected = 0;
    std::wstring ssid;         // UTF-8 decoding in m_networks, ANSI code page in m_ansiNetworks
    std::wstring profileName;  // empty unless hasProfile
    std::wstring bssTypeText;
    std::wstring authText;  // "WPA2-企业", "WPA2PSK-个人", "open", ...
    std::wstring cipherText;
    std::wstring reasonText;  // empty when connectable

    // The SSID exactly as the service reported it. A name that is not ASCII
    // only round-trips through these bytes, not through either decoding.
    uint32_t ssidLength = 0;
    unsigned char ssidBytes[32] = {};
};
