// winsock2.h must come before windows.h for the IP Helper's address types.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <objbase.h>

#include "wlan/AdapterAddress.h"

#include <cstdio>
#include <vector>

const wchar_t kNoAddressYet[] = L"no address yet";

namespace {

// The adapter name GetAdaptersAddresses gives for a wireless interface is its
// GUID in registry form, braces included.
bool SameGuid(const char* adapterName, const GUID& guid)
{
    wchar_t text[64] = {};
    if (StringFromGUID2(guid, text, 64) == 0 || adapterName == nullptr) return false;
    size_t i = 0;
    for (; text[i] != L'\0'; ++i) {
        char a = adapterName[i];
        wchar_t b = text[i];
        if (a == '\0') return false;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= L'a' && b <= L'z') b = static_cast<wchar_t>(b - L'a' + L'A');
        if (static_cast<wchar_t>(static_cast<unsigned char>(a)) != b) return false;
    }
    return adapterName[i] == '\0';
}

}  // namespace

std::wstring AdapterIpv4Address(const GUID& interfaceGuid)
{
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // The table can grow between the two calls; a few tries are enough.
    for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size, 0);
        rc = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()),
                                  &size);
    }
    if (rc != ERROR_SUCCESS) return std::wstring();
    for (auto* adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (!SameGuid(adapter->AdapterName, interfaceGuid)) continue;
        for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
            const SOCKADDR* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) continue;
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
            const unsigned char* b = reinterpret_cast<const unsigned char*>(&v4->sin_addr);
            if (b[0] == 169 && b[1] == 254) return kNoAddressYet;
            wchar_t text[32];
            swprintf(text, 32, L"%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
            return text;
        }
        return std::wstring();
    }
    return std::wstring();
}
