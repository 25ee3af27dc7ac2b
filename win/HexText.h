#pragma once

// Bytes as upper-case hexadecimal digits, two per byte and nothing between:
// the form of an SSID's <hex> element in a WLAN profile.

#include <cstddef>
#include <string>

std::wstring HexText(const unsigned char* bytes, size_t length);

inline std::wstring HexText(const std::string& bytes)
{
    return HexText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
