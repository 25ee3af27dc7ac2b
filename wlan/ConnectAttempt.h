#pragma once

// One login attempt: the request, the connect worker that carries it out and
// the gate through which the worker reports and logs.
//
// The worker only ever touches this object, which it co-owns, never the
// manager: a worker that cannot be ended in time (it may be inside a call to
// the wireless service) is left to finish on its own and the manager can go
// away meanwhile. Once stopped, the worker makes no further report or log line.

#include <windows.h>
#include <wlanapi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wlan/AcmWatch.h"
#include "wlan/DiagLog.h"
#include "wlan/InterfaceQuery.h"
#include "wlan/NetworkEntry.h"
#include "wlan/ServerValidation.h"
#include "wlan/WlanConnectionListener.h"
#include "wlan/WlanHandles.h"
#include "win/Secret.h"
#include "win/SentMessageWait.h"

// Pauses of an attempt. The product uses the defaults; tests shorten them.
struct ConnectTiming {
    DWORD afterRequestMs = 300;  // after the connect request
    DWORD beforeWatchMs = 300;   // after a taken request, before the watch
    DWORD pollIntervalMs = 200;  // between two polls of the watch
    int polls = 300;             // at most, so no less than 60 s
};

// Everything an attempt needs, copied when it starts (the password with
// Copy: a request only moves).
struct ConnectRequest {
    std::wstring interfaceName;
    std::wstring ssid;  // ANSI-decoded name; also the profile name
    std::wstring account;
    CSecretString password;
    std::vector<NetworkEntry> ansiNetworks;
    // The SSID bytes of the row the user picked, when known (length 0 if not).
    uint32_t ssidLength = 0;
    unsigned char ssidBytes[32] = {};
    ServerValidationSettings serverValidation;
    ConnectTiming timing;
};

class CConnectAttempt {
public:
    CConnectAttempt(ConnectRequest request, CWlanConnectionListener* listener, std::shared_ptr<CDiagLog> log);
    ~CConnectAttempt();
    CConnectAttempt(const CConnectAttempt&) = delete;
    CConnectAttempt& operator=(const CConnectAttempt&) = delete;

    // --- worker side --------------------------------------------------------
    void SSIDConnection();
    BOOL ConnectionFromTemp();
    BOOL SetEapUserData(HANDLE hClient, const std::wstring& ssid);
    void WaitForConnected();
    std::wstring GetAdapterIpAddress() const;
    void SetInterfaceGuid(const GUID& guid) { m_interfaceGuid = guid; }

    // --- stopper side (the dialog's thread) --------------------------------
    // Asks the worker to stop: it takes no further step, its pauses end at
    // once, and from now on none of its reports or log lines gets through.
    void RequestStop();
    // RequestStop, and the listener is withdrawn.
    void Detach();
    // Waits, serving messages sent to this thread, until no report of the
    // worker is running any more. Only meaningful after RequestStop.
    void WaitForReportsToEnd();
    // The worker's client handle if it still holds one, owned from now on by
    // the caller; exactly one of the worker and the stopper gets it.
    CWlanClientHandle TakeClientHandle() { return CWlanClientHandle(m_clientSlot.exchange(nullptr)); }
    bool StopRequested() const { return m_stopRequested.load(); }

private:
    // How the profile step ended: written (or a group-policy profile used),
    // failed in a way the attempt goes on from, or refused, which ends it.
    enum class ProfileStep {
        Written,
        Failed,
        Refused
    };
    ProfileStep WriteProfile();
    // Whose connection the interface holds now.
    enum class Owner {
        ThisAttempt,
        Other,
        NotConnected,
        Unknown
    };
    enum class PauseEnd {
        Stopped,
        Elapsed,
        News
    };

    int GetNetStatus();
    Owner CurrentConnectionOwner();
    // The attempt's network as SSID bytes; false when it has none.
    bool AttemptSsid(DOT11_SSID* ssid) const;
    // Registers for the service's notifications before the connect request.
    void StartWatch();
    // Ends the registration: no callback runs once this returns.
    void EndWatch();
    // Logs the reason the service gave and reports the failure.
    void FailForReason(DWORD reason);
    void ReportPhase(ConnectPhase phase);
    // A pause that a new notification ends early.
    PauseEnd PauseForNews(DWORD ms);
    bool FindInterfaceGuid(HANDLE hClient, GUID* guid);
    // Lines and reports of the shared interface lookups, through the gate.
    InterfaceQueryOutput GatedOutput();
    bool Pause(DWORD ms);  // false when stopped meanwhile
    void CloseClient();

    // The gate: every report and log line of the worker passes here.
    void ReportConnect(int success, int code);
    void ReportDisconnect(int success, int code);
    void ReportFailed(int code, const std::wstring& reasonText);
    void ReportConnectServiceError(WlanCall call, int code);
    void Log(const LogEvent& event);
    // Starts a report; null when the attempt is stopped or has no listener.
    CWlanConnectionListener* EnterReport();
    void LeaveReport();

    const ConnectRequest m_request;
    GUID m_interfaceGuid = {};
    std::wstring m_profileName;  // set by the profile step
    std::shared_ptr<CDiagLog> m_log;

    std::mutex m_gate;
    bool m_stopped = false;               // under m_gate
    CWlanConnectionListener* m_listener;  // under m_gate
    int m_reportsInFlight = 0;            // under m_gate
    CWin32Handle m_noReportsEvent;        // set while m_reportsInFlight is 0

    std::atomic<bool> m_stopRequested{false};
    CWin32Handle m_stopEvent;
    std::atomic<HANDLE> m_clientSlot{nullptr};

    // Worker only.
    std::unique_ptr<CAcmWatch> m_watch;
    unsigned m_seenSequence = 0;
    int m_phase = -1;
    std::wstring m_lastOther;
};

// Thread start used by Connect; replaceable so that a failure can be tested.
typedef HANDLE (*WorkerThreadStarter)(LPTHREAD_START_ROUTINE proc, void* param);
HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE proc, void* param);
