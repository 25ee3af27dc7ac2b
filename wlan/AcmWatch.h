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

#include "wlan/AcmFacts.h"
#include "wlan/OnexResult.h"
#include "wlan/WlanHandles.h"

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
    // Called just before the attempt's WlanConnect: the attempt's own
    // connection is the next one to start.
    void MarkRequested();
    // The log's lines about what came since the last call: the 802.1X
    // results, and what a connection Windows began by itself did.
    std::vector<std::wstring> TakeNewLogLines();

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
        std::vector<std::wstring> unlogged;  // under mutex; bounded
    };
    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context);
    static void OnNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data);
    static void OnOnexNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data);
    static void KeepLogLine(Sink& sink, const std::wstring& line);  // under mutex

    Sink* m_sink;
    bool m_registered = false;
    CWlanClientHandle m_client;
};
