#pragma once

// What the wireless service's connection notifications (the ACM source) say
// about one login attempt.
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

#include "wlan/WlanHandles.h"

struct AcmFacts {
    unsigned sequence = 0;   // grows with every fact that decides the attempt
    bool started = false;    // connection_start for the attempt's profile
    bool completed = false;  // connection_complete without a failure
    bool failed = false;     // connection_attempt_fail, or a failed connection_complete
    DWORD failReason = 0;
    bool dropped = false;  // disconnected after the attempt had completed
};

class CAcmWatch {
public:
    CAcmWatch(const GUID& interfaceGuid, const std::wstring& profileName);
    ~CAcmWatch();
    CAcmWatch(const CAcmWatch&) = delete;
    CAcmWatch& operator=(const CAcmWatch&) = delete;

    // Opens the watch's client handle and registers for ACM notifications.
    // 0, or the error of the call that failed (the attempt then polls only).
    DWORD Start();
    void End();
    bool Active() const { return m_client.IsValid(); }
    // The watch's client handle, also good for queries; null when not active.
    HANDLE Client() const { return m_client.Get(); }
    // Auto-reset event set whenever a deciding fact arrives.
    HANDLE Event() const;
    AcmFacts Facts();

private:
    // What the callback touches. When neither the unregistration nor the
    // close of the handle succeeds, the service may still call back later:
    // the sink is then left alive on purpose rather than freed under it.
    struct Sink {
        GUID interfaceGuid;
        std::wstring profileName;
        CWin32Handle event;
        std::mutex mutex;
        AcmFacts facts;  // under mutex
    };
    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context);
    static void OnNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data);

    Sink* m_sink;
    bool m_registered = false;
    CWlanClientHandle m_client;
};
