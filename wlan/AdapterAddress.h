#pragma once

#include <windows.h>

#include <string>

// The text logged for an address that DHCP has not given yet (169.254.x.x).
extern const wchar_t kNoAddressYet[];

// The first IPv4 address of the adapter with that interface GUID, as the IP
// Helper's GetAdaptersAddresses gives it (wide texts, no code page involved):
// dotted text, kNoAddressYet for a link-local one, empty when the adapter or
// an address is not there.
std::wstring AdapterIpv4Address(const GUID& interfaceGuid);
