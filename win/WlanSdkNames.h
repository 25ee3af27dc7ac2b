// Native Wifi names that MinGW-w64's headers lack. The Windows SDK declares
// them (wlantypes.h, wlanapi.h); each is guarded so a header that has them
// wins. Values from Microsoft's pages "DOT11_AUTH_ALGORITHM enumeration",
// "DOT11_CIPHER_ALGORITHM enumeration" and "WlanGetProfile function".
#pragma once

#include <windows.h>
#include <wlanapi.h>

#if defined(__MINGW32__)
// MinGW's DOT11_AUTH_ALGORITHM stops at RSNA_PSK (7); WPA3 and OWE came later.
#ifndef DOT11_AUTH_ALGO_WPA3
#define DOT11_AUTH_ALGO_WPA3 static_cast<DOT11_AUTH_ALGORITHM>(8)  // WPA3-Enterprise 192-bit
#endif
#ifndef DOT11_AUTH_ALGO_WPA3_ENT_192
#define DOT11_AUTH_ALGO_WPA3_ENT_192 static_cast<DOT11_AUTH_ALGORITHM>(8)
#endif
#ifndef DOT11_AUTH_ALGO_WPA3_SAE
#define DOT11_AUTH_ALGO_WPA3_SAE static_cast<DOT11_AUTH_ALGORITHM>(9)
#endif
#ifndef DOT11_AUTH_ALGO_OWE
#define DOT11_AUTH_ALGO_OWE static_cast<DOT11_AUTH_ALGORITHM>(10)
#endif
#ifndef DOT11_AUTH_ALGO_WPA3_ENT
#define DOT11_AUTH_ALGO_WPA3_ENT static_cast<DOT11_AUTH_ALGORITHM>(11)
#endif

// MinGW's DOT11_CIPHER_ALGORITHM lacks the GCMP and 256-bit suites.
#ifndef DOT11_CIPHER_ALGO_BIP
#define DOT11_CIPHER_ALGO_BIP static_cast<DOT11_CIPHER_ALGORITHM>(0x06)
#endif
#ifndef DOT11_CIPHER_ALGO_GCMP
#define DOT11_CIPHER_ALGO_GCMP static_cast<DOT11_CIPHER_ALGORITHM>(0x08)
#endif
#ifndef DOT11_CIPHER_ALGO_GCMP_256
#define DOT11_CIPHER_ALGO_GCMP_256 static_cast<DOT11_CIPHER_ALGORITHM>(0x09)
#endif
#ifndef DOT11_CIPHER_ALGO_CCMP_256
#define DOT11_CIPHER_ALGO_CCMP_256 static_cast<DOT11_CIPHER_ALGORITHM>(0x0a)
#endif
#endif  // __MINGW32__

// Profile flags that WlanGetProfile reports; MinGW has only WLAN_PROFILE_USER.
#ifndef WLAN_PROFILE_GROUP_POLICY
#define WLAN_PROFILE_GROUP_POLICY 0x00000001
#endif
#ifndef WLAN_PROFILE_GET_PLAINTEXT_KEY
#define WLAN_PROFILE_GET_PLAINTEXT_KEY 0x00000004
#endif

// Access rights that WlanGetProfile reports (wlanapi.h of the SDK, page
// "WlanGetProfile function"); MinGW lacks them.
#ifndef WLAN_READ_ACCESS
#define WLAN_READ_ACCESS 0x00020001
#endif
#ifndef WLAN_EXECUTE_ACCESS
#define WLAN_EXECUTE_ACCESS 0x00020021
#endif
#ifndef WLAN_WRITE_ACCESS
#define WLAN_WRITE_ACCESS 0x00070023
#endif

// Flags of an available-network record (page "WLAN_AVAILABLE_NETWORK
// structure"); MinGW has none of them.
#ifndef WLAN_AVAILABLE_NETWORK_CONNECTED
#define WLAN_AVAILABLE_NETWORK_CONNECTED 0x00000001
#endif
#ifndef WLAN_AVAILABLE_NETWORK_HAS_PROFILE
#define WLAN_AVAILABLE_NETWORK_HAS_PROFILE 0x00000002
#endif

// Every notification source (l2cmn.h of the SDK, "WlanRegisterNotification
// function"); MinGW's l2cmn.h stops at the single sources.
#ifndef L2_NOTIFICATION_SOURCE_ALL
#define L2_NOTIFICATION_SOURCE_ALL 0x0000ffff
#endif
