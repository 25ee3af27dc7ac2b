// Shared fixture of the simulator's component tests.
#pragma once

#include "simwlan/WlanSimControl.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wlanapi.h>

#include <string>

extern const GUID kIfGuid;
extern const char kBaseScenario[];

std::string Journal();
std::wstring OpenProfile(const std::wstring& name);
std::wstring PersonalProfile(const std::wstring& name, const std::wstring& key);
std::wstring EnterpriseProfile(const std::wstring& name);
// An 802.1X profile of another installer: EAP-TTLS (21), EAP-TLS (13) or PEAP
// with EAP-TLS inside (25/13), written as Microsoft's samples write them.
std::wstring TtlsProfile(const std::wstring& name);
std::wstring TlsProfile(const std::wstring& name, const std::wstring& auth = L"WPA2", const std::wstring& enc = L"AES");
std::wstring PeapTlsProfile(const std::wstring& name);
std::wstring Credentials(const std::wstring& routing, const std::wstring& user, const std::wstring& password);

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HANDLE Open();
    DWORD State();
    DWORD SetProfile(const std::wstring& xml, DWORD* reason = nullptr);
    DWORD ConnectProfile(const std::wstring& name);
    DWORD WaitForState(DWORD wanted, DWORD timeoutMs);

    HANDLE m_client = nullptr;
};
