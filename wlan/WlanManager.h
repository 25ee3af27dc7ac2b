#pragma once

// The one object through which the login dialog talks to the wireless service.

#include <windows.h>
#include <wlanapi.h>

#include <memory>
#include <string>
#include <vector>

#include "wlan/ConnectAttempt.h"
#include "wlan/DiagLog.h"
#include "wlan/InterfaceQuery.h"
#include "wlan/NetworkEntry.h"
#include "wlan/ServerValidation.h"
#include "wlan/WlanConnectionListener.h"
#include "wlan/WlanHandles.h"

class CWlanManager {
public:
    // Opens log.txt beside the running executable.
    CWlanManager();
    // Same, with the executable's full path given: the log goes beside it, or
    // nowhere when the path has no folder part.
    explicit CWlanManager(const std::wstring& modulePath);
    // Opens the log at this full path (none when empty).
    struct LogFileAt {
        std::wstring path;
    };
    explicit CWlanManager(const LogFileAt& log);
    ~CWlanManager();
    CWlanManager(const CWlanManager&) = delete;
    CWlanManager& operator=(const CWlanManager&) = delete;

    // --- interfaces ------------------------------------------------------
    // Appends the description of every wireless interface (list not emptied).
    BOOL GetInterfaceList(std::vector<std::wstring>& list);
    // With the caller's open client handle: GUID of the first interface whose
    // description equals text exactly. TRUE when found.
    BOOL GetGUIDFromString(HANDLE hClient, const std::wstring& text, GUID* guid);
    // State of the first interface with that description (a
    // WLAN_INTERFACE_STATE), -1 when there is none or no client handle, -2
    // when the interfaces cannot be listed.
    int GetNetStatus(const std::wstring& text);
    // The UTF-8 bytes of text as a DOT11_SSID. 87 when an argument is missing
    // or the UTF-8 form is longer than 32 bytes (then the byte count is 0).
    static DWORD MakeDot11Ssid(const wchar_t* text, PDOT11_SSID ssid);

    // --- available networks ---------------------------------------------
    BOOL GetSSIDList(std::wstring description, std::vector<NetworkEntry>& list);
    void AddNetworkEntry(const WLAN_AVAILABLE_NETWORK& network);
    static const wchar_t* BssTypeName(DWORD bssType);
    static const wchar_t* AuthAlgorithmName(DWORD algorithm);
    static const wchar_t* CipherAlgorithmName(DWORD algorithm);
    // authText of a row: the algorithm's name plus, on infrastructure
    // networks, "-企业", "-个人" or "-8021X".
    static std::wstring AuthText(DWORD bssType, DWORD algorithm, BOOL securityEnabled);
    // Adds a row for a network the list could not show (the list was
    // refused), taken as WPA2-Enterprise on an infrastructure network, to
    // both lists, so that a login to it writes the enterprise profile.
    void AddUnlistedEnterpriseNetwork(const std::wstring& ssid);

    // --- profile and credentials ------------------------------------------
    // What the profile step would refuse, told before any attempt starts,
    // for the network text of the picker and the password typed.
    enum LoginCheck {
        kLoginOk,
        kLoginUnsupportedNetwork,
        kLoginBadPassPhrase
    };
    LoginCheck CheckLogin(const std::wstring& ssidText, const std::wstring& password) const;
    BOOL ConnectionFromTemp();
    static int GetSsidType(const NetworkEntry& row);
    BOOL SetEapUserData(HANDLE hClient, const std::wstring& ssid);

    // --- connect attempt ----------------------------------------------------
    // Any argument may be null ("absent"): then nothing is started and the result is FALSE.
    BOOL Connect(const wchar_t* account, const wchar_t* interfaceName, const wchar_t* ssidText,
                 const wchar_t* password);
    std::wstring FindAnsiSsid(const std::wstring& ssidText) const;
    void SSIDConnection();
    void WaitForConnected();
    std::wstring GetAdapterIpAddress();
    static std::wstring GuidToString(const GUID& guid);

    // --- disconnect and stop ------------------------------------------------
    BOOL DisConnect();
    BOOL StopConnection();
    // Called first thing in the listener's teardown: ends a running attempt and
    // withdraws the listener, so no report can reach an object being destroyed.
    void DetachListener();
    // Ends an earlier attempt whose worker may still run (a failure of its
    // profile step gave the dialog's inputs back) before a new login starts:
    // its worker is told to stop and makes no further report once this returns.
    void CancelAttempt();

    // --- fields -----------------------------------------------------------
    // Set by the dialog, not owned; withdrawn by DetachListener.
    CWlanConnectionListener* m_pListener = nullptr;
    // The interface GetSSIDList listed last; the manager's own forms of the
    // profile step use it. A worker keeps the GUID it finds in its attempt.
    GUID m_interfaceGuid = {};
    // Thread of the current attempt's worker; null when none runs or once
    // the attempt has ended (a worker left inside a call runs on without it).
    CWin32Handle m_hWorker;
    // The request of the current attempt: set by Connect, copied into the
    // attempt when it starts, cleared by StopConnection and by a failed start.
    std::wstring m_interfaceName;
    std::wstring m_ssid;  // in the form of m_ansiNetworks
    std::wstring m_account;
    CSecretString m_password;
    std::vector<NetworkEntry> m_networks;      // SSIDs decoded as UTF-8
    std::vector<NetworkEntry> m_ansiNetworks;  // same rows, ANSI code page
    // Always null: the worker's client handle lives in its attempt, where
    // exactly one of the worker and the stopper closes it. StopConnection
    // still resets this one.
    CWlanClientHandle m_hClient;
    // Always present; its file side is absent when log.txt could not be
    // opened. Shared so that a worker that outlives a stop can still write.
    std::shared_ptr<CDiagLog> m_logFile;
    // Set by the dialog when "-d" opened the console, which the destructor
    // then frees.
    int m_consoleOpen = 0;

    // --- connect attempts -------------------------------------------------
    // Pauses of the attempts; tests shorten them through code.
    ConnectTiming m_timing;
    // How the worker thread is started (tests make it fail).
    WorkerThreadStarter m_startWorker = &StartWorkerThread;
    // Server checks of the enterprise profile, read once at construction.
    ServerValidationSettings m_serverValidation = LoadServerValidationSettings();

private:
    void OpenLog(const std::wstring& modulePath);
    // Reports from operations of the manager; only when a listener is set.
    void ReportConnectResult(int success, int code);
    void ReportDisconnectResult(int success, int code);
    // Failure reports that pass on the error of a wireless-service call.
    void ReportConnectServiceError(WlanCall call, DWORD error);
    void ReportDisconnectServiceError(WlanCall call, DWORD error);
    // Lines and reports of the shared interface lookups: straight to the log
    // and the listener.
    InterfaceQueryOutput QueryOutput();

    // --- connect worker (private details) -----------------------------------
    // Runs an attempt; its argument is a heap copy of a shared_ptr to it.
    static DWORD WINAPI ConnectThreadProc(LPVOID param);
    // Row of m_networks (and m_ansiNetworks) with that text, or -1.
    int FindNetworkRow(const std::wstring& ssidText) const;
    // A copy of the request fields for an attempt.
    ConnectRequest MakeConnectRequest() const;
    // Ends the current attempt: waits for its worker (asking it to stop
    // first when stopFirst), silences it, closes the client handle it left
    // and releases the thread handle.
    void EndAttempt(bool stopFirst);

    static constexpr DWORD kWorkerStopWaitMs = 2000;
    std::shared_ptr<CConnectAttempt> m_attempt;  // the current attempt; its worker co-owns it
    int m_pickedRow = -1;                        // row of the attempt's network, or -1
};

// Log path for an executable path: its folder plus "\log.txt"; empty when the
// path has no backslash.
std::wstring LogPathForModule(const std::wstring& modulePath);
