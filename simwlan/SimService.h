// The simulated wireless service: one per process, shared by wlanapi.dll's
// exports, the control API and (through WlanSimNetworkAlive) sensapi.dll.
#pragma once

#include "simwlan/Journal.h"
#include "simwlan/Ledger.h"
#include "simwlan/SimModel.h"

#include <windows.h>
#include <wlanapi.h>

#include <map>
#include <mutex>
#include <string>

namespace wlansim {

class SimService {
public:
    static SimService& Instance();

    DWORD OpenHandle(DWORD version, PVOID reserved, PDWORD negotiated, PHANDLE handle);
    DWORD CloseHandle(HANDLE handle, PVOID reserved);
    DWORD EnumInterfaces(HANDLE handle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list);
    DWORD GetAvailableNetworkList(HANDLE handle, const GUID* guid, DWORD flags, PVOID reserved,
                                  PWLAN_AVAILABLE_NETWORK_LIST* list);
    DWORD GetProfileList(HANDLE handle, const GUID* guid, PVOID reserved, PWLAN_PROFILE_INFO_LIST* list);
    DWORD SetProfile(HANDLE handle, const GUID* guid, DWORD flags, LPCWSTR xml, LPCWSTR security, BOOL overwrite,
                     PVOID reserved, DWORD* reason);
    DWORD GetProfileXml(HANDLE handle, const GUID* guid, LPCWSTR name, PVOID reserved, LPWSTR* xml, DWORD* flags,
                        DWORD* access);
    DWORD DeleteProfile(HANDLE handle, const GUID* guid, LPCWSTR name, PVOID reserved);
    DWORD SetProfileEapXmlUserData(HANDLE handle, const GUID* guid, LPCWSTR profile, DWORD flags, LPCWSTR xml,
                                   PVOID reserved);
    DWORD Connect(HANDLE handle, const GUID* guid, const WLAN_CONNECTION_PARAMETERS* params, PVOID reserved);
    DWORD Disconnect(HANDLE handle, const GUID* guid, PVOID reserved);
    DWORD Scan(HANDLE handle, const GUID* guid, const DOT11_SSID* ssid, const WLAN_RAW_DATA* ie, PVOID reserved);
    DWORD GetNetworkBssList(HANDLE handle, const GUID* guid, const DOT11_SSID* ssid, DWORD bssType,
                            BOOL securityEnabled, PVOID reserved, PWLAN_BSS_LIST* list);
    DWORD ReasonCodeToString(DWORD code, DWORD size, PWCHAR buffer, PVOID reserved);
    DWORD RegisterNotification(HANDLE handle, DWORD source, BOOL ignoreDuplicate, WLAN_NOTIFICATION_CALLBACK callback,
                               PVOID context, PVOID reserved, PDWORD previous);
    DWORD QueryInterface(HANDLE handle, const GUID* guid, WLAN_INTF_OPCODE opcode, PVOID reserved, PDWORD size,
                         PVOID* data, PWLAN_OPCODE_VALUE_TYPE type);
    void FreeMemory(PVOID memory);

    // Control side.
    bool Load(const Scenario& scenario, const std::wstring& origin);
    void LoadFailed(const std::wstring& error);
    void Reset();
    void AddFault(const Fault& fault);
    void ClearFaults();
    DWORD OpenHandles();
    DWORD OutstandingBlocks();
    DWORD FreeErrors();
    std::string JournalText();
    bool SetInterfaceState(const GUID* guid, DWORD state);
    // The interface leaves the list now and arrives delayMs later.
    bool ArriveInterfaceAfter(const GUID* guid, DWORD delayMs);
    bool GetProfile(const GUID* guid, const std::wstring& name, StoredProfile& profile, bool& keyMatches,
                    bool& eapMatches);
    // The flags IsNetworkAlive reports, 0 when nothing is reachable.
    DWORD NetworkAliveFlags();
    bool ConnectedTick(const GUID* guid, DWORD& tick);
    bool TimelineEndTick(const GUID* guid, DWORD& tick);
    // Error of a fault set on IsNetworkAlive for this use (a use is counted), else 0.
    DWORD NetworkAliveFault();
    std::wstring LastScenarioError();
    // Location consent for desktop apps; drops the scenario's access_file.
    void SetLocationAllowed(bool allowed);
    void Detach();
    // For the notification thread: moves the timelines on (their notifications
    // are queued on the way) and writes journal lines.
    void Pump();
    void JournalLine(const std::wstring& line);

private:
    class Call;

    SimService() = default;
    // Takes the lock and loads the scenario on first use. Only the entry
    // points enter; nothing called under the lock enters again.
    std::unique_lock<std::mutex> Enter();
    void EnsureLoaded();
    void Replace(const Scenario& scenario, const std::wstring& origin);
    void ReplaceFailed(const std::wstring& error);
    bool LocationAllowed();
    void Log(const std::wstring& line) { m_journal.Write(line); }
    SimInterface* FindInterface(const GUID* guid);
    const Fault* TakeFault(const wchar_t* call);
    void Refresh(DWORD now);
    // Interfaces whose arrival is due arrive, announced to the ACM handles.
    void ArriveInterfaces(DWORD now);
    bool WirelessAlive() const;
    std::wstring Describe(const SimInterface& iface, const StoredProfile& p) const;

    std::mutex m_lock;
    bool m_loaded = false;
    Scenario m_scenario;
    std::wstring m_scenarioError;
    Ledger m_ledger;
    std::map<std::wstring, DWORD> m_uses;
    Journal m_journal;
};

}  // namespace wlansim
