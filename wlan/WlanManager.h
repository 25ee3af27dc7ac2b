#pragma once

// The one object through which the login dialog talks to the wireless
// service: the interfaces, the network list, and login attempts, which it
// starts, stops and numbers. An attempt's state lives in the attempt.

#include <windows.h>
#include <wlanapi.h>

#include <memory>
#include <string>
#include <vector>

#include "log/DiagLog.h"
#include "wlan/AttemptReport.h"
#include "wlan/ConnectAttempt.h"
#include "wlan/InterfaceQuery.h"
#include "wlan/NetworkChecks.h"
#include "wlan/NetworkEntry.h"
#include "wlan/WlanConnectionListener.h"
#include "wlan/WlanHandles.h"

class CWlanManager {
public:
    // Writes to this log, which the application opened.
    explicit CWlanManager(std::shared_ptr<CDiagLog> log);
    ~CWlanManager();
    CWlanManager(const CWlanManager&) = delete;
    CWlanManager& operator=(const CWlanManager&) = delete;

    // --- interfaces ------------------------------------------------------
    // Appends the description of every wireless interface (list not emptied).
    BOOL GetInterfaceList(std::vector<std::wstring>& list);
    // With the caller's open client handle: GUID of the first interface whose
    // description equals text exactly. TRUE when found.
    BOOL GetGUIDFromString(HANDLE hClient, const std::wstring& text, GUID* guid);
    // State of the first interface with that description.
    InterfaceStateRead GetNetStatus(const std::wstring& text);
    // The UTF-8 bytes of text as a DOT11_SSID. 87 when an argument is missing
    // or the UTF-8 form is longer than 32 bytes (then the byte count is 0).
    static DWORD MakeDot11Ssid(const wchar_t* text, PDOT11_SSID ssid);
    static std::wstring GuidToString(const GUID& guid);

    // --- available networks ---------------------------------------------
    // Reads the networks of the interface with that description into
    // m_networks and copies them to list.
    BOOL GetSSIDList(std::wstring description, std::vector<NetworkEntry>& list);
    // Adds a row for a network the list could not show (the list was
    // refused), taken as WPA2-Enterprise, so that a login to it writes the
    // enterprise profile.
    void AddUnlistedEnterpriseNetwork(const std::wstring& ssid);

    // The row of the last read that the picker's network text names, or
    // null: the row a login with that text is for.
    const NetworkEntry* NetworkRow(const std::wstring& ssidText) const;

    // --- login attempts ---------------------------------------------------
    // Where attempts post their reports; set by the dialog (a window of its
    // own) or by a test. Attempts started without one report nothing.
    void SetReportSink(std::shared_ptr<CAttemptReportSink> sink) { m_reportSink = std::move(sink); }
    // Told of every profile an attempt adds (ProfileRecorder.h); none: not told.
    void SetProfileRecorder(std::shared_ptr<CProfileRecorder> recorder) { m_profileRecorder = std::move(recorder); }
    // Ends an earlier attempt, then starts one for the row the picker's
    // network text names, with the login's checks. Any text may be null
    // ("absent"): then nothing is started and the result is FALSE. A thread
    // that cannot be started is reported at once through m_pListener
    // (ClientOpenFailed).
    BOOL Connect(const wchar_t* account, const wchar_t* interfaceName, const wchar_t* ssidText,
                 const wchar_t* password, const NetworkChecks& checks = NetworkChecks());
    // Whether a report with this attempt number still concerns the attempt
    // the dialog waits for: false once it was stopped or replaced.
    bool IsCurrentAttempt(unsigned attempt) const;
    // The number of the attempt started last; it changes with every start.
    unsigned LastAttemptNumber() const { return m_lastAttemptNumber; }

    // --- disconnect and stop ------------------------------------------------
    // The interface of the last login, which a logout disconnects; empty
    // when this tool connected nothing (or forgot it with a stop).
    const std::wstring& LoginInterface() const { return m_interfaceName; }
    // Logs out of the network of the last login; m_pListener gets its one
    // outcome.
    void DisConnect();
    // Ends the current attempt and forgets the interface of the last login.
    void StopConnection();
    // Ends a running attempt and withdraws the listener: called first thing
    // in the dialog's teardown.
    void DetachListener();
    // Ends an earlier attempt whose worker may still be finishing after its
    // outcome gave the dialog's inputs back, before a new login starts.
    void CancelAttempt();

    // --- fields -----------------------------------------------------------
    // Receives what is told on the caller's thread (the network list, a
    // failed start, DisConnect); set by the dialog, not owned.
    CWlanConnectionListener* m_pListener = nullptr;
    // The rows of the last read of the network list.
    std::vector<NetworkEntry> m_networks;
    // Pauses of the attempts; tests shorten them through code.
    ConnectTiming m_timing;
    // How the worker thread is started (tests make it fail).
    WorkerThreadStarter m_startWorker = &StartWorkerThread;

private:
    void ReportNetworkListError(WlanCall call, DWORD error);
    // Lines of the shared interface lookups: straight to the log.
    InterfaceQueryOutput QueryOutput();
    AttemptRequest MakeRequest(const std::wstring& account, const std::wstring& interfaceName,
                               const std::wstring& ssidText, const wchar_t* password, const NetworkChecks& checks);
    // Runs an attempt; its argument is a heap copy of a shared_ptr to it.
    static DWORD WINAPI ConnectThreadProc(LPVOID param);
    // Ends the current attempt: waits for its worker (asking it to stop
    // first when stopFirst), silences it, closes the client handle it left
    // and releases the thread handle.
    void EndAttempt(bool stopFirst);
    LogoutOutcome LogOut();

    static constexpr DWORD kWorkerStopWaitMs = 2000;
    std::shared_ptr<CDiagLog> m_logFile;  // shared with workers that outlive a stop
    std::shared_ptr<CAttemptReportSink> m_reportSink;
    std::shared_ptr<CProfileRecorder> m_profileRecorder;
    // The interface of the last login, which a logout disconnects; empty
    // when this tool connected nothing.
    std::wstring m_interfaceName;
    std::shared_ptr<CConnectAttempt> m_attempt;  // the current attempt; its worker co-owns it
    CWin32Handle m_hWorker;                      // its thread; null once it has ended
    unsigned m_lastAttemptNumber = 0;
};
