#pragma once

// What the wireless service's connection notifications (the ACM source) and
// its 802.1X results (the ONEX source) say about one login attempt.
//
// The service calls back on a thread of its own. The callback only records
// facts under a lock and sets an event; the connect worker reads them. It
// never reports to the dialog, so no lock of the dialog or of the attempt's
// gate is ever taken on the service's thread.
//
// The registration lives on a client handle of its own and ends in End(),
// which closes that handle: Windows then discards the queued notifications and
// waits for a callback in flight ("WlanCloseHandle function"), so once End()
// returns nothing calls back into this object. End() must not run on the
// service's thread (it would wait for itself); only the worker and the
// destructor call it.

#include <windows.h>
#include <wlanapi.h>

#include <mutex>
#include <string>
#include <vector>

#include "wlan/OnexResult.h"
#include "wlan/WlanHandles.h"

struct AcmFacts {
    unsigned sequence = 0;   // grows with every fact worth waking the worker for
    bool started = false;    // connection_start for the attempt's profile
    bool completed = false;  // connection_complete without a failure
    // A connection holds one or more attempts: an attempt's failure (one
    // access point refusing) is provisional, only connection_complete
    // decides ("WLAN_NOTIFICATION_ACM enumeration").
    bool failed = false;  // a failed connection_complete
    DWORD failReason = 0;
    DWORD attemptFailReason = 0;  // the last reason an attempt failure carried, 0 when none
    bool dropped = false;         // disconnected after the attempt had completed
    unsigned onexCount = 0;       // 802.1X results since the start
    bool hasOnex = false;
    OnexResult lastOnex;  // the last 802.1X result, when hasOnex
};

class CAcmWatch {
public:
    CAcmWatch(const GUID& interfaceGuid, const std::wstring& profileName);
    ~CAcmWatch();
    CAcmWatch(const CAcmWatch&) = delete;
    CAcmWatch& operator=(const CAcmWatch&) = delete;

    // Opens the watch's client handle and registers for ACM and 802.1X
    // notifications (ACM alone when the service refuses the pair). 0, or the
    // error of the call that failed (the attempt then polls only).
    DWORD Start();
    void End();
    bool Active() const { return m_client.IsValid(); }
    // The watch's client handle, also good for queries; null when not active.
    HANDLE Client() const { return m_client.Get(); }
    // Auto-reset event set whenever a deciding fact arrives.
    HANDLE Event() const;
    AcmFacts Facts();
    // The 802.1X results that came since the last call, for the log.
    std::vector<OnexResult> TakeNewOnexResults();

private:
    // What the callback touches. When neither the unregistration nor the
    // close of the handle succeeds, the service may still call back later:
    // the sink is then left alive on purpose rather than freed under it.
    struct Sink {
        GUID interfaceGuid;
        std::wstring profileName;
        CWin32Handle event;
        std::mutex mutex;
        AcmFacts facts;                      // under mutex
        std::vector<OnexResult> unlogged;  // under mutex; bounded
    };
    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context);
    static void OnNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data);
    static bool RecordFact(AcmFacts& facts, DWORD code, DWORD reason);
    static void OnOnexNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data);

    Sink* m_sink;
    bool m_registered = false;
    CWlanClientHandle m_client;
};
