#pragma once

// Waits for a wireless interface to arrive (an adapter plugged in or
// switched on) and says so through a callback, which runs on the wireless
// service's thread: it must only hand the news on (post a message), never
// touch a window or wait.
//
// The registration lives on a client handle of its own. End() closes it:
// Windows then drops the queued notifications and waits for a callback in
// flight ("WlanCloseHandle function"), so once End() returns the callback is
// not called again. End() must not run on the service's thread.

#include <windows.h>
#include <wlanapi.h>

#include <functional>

#include "wlan/WlanHandles.h"

class CInterfaceArrivalWatch {
public:
    using Arrived = std::function<void()>;

    CInterfaceArrivalWatch() = default;
    ~CInterfaceArrivalWatch();
    CInterfaceArrivalWatch(const CInterfaceArrivalWatch&) = delete;
    CInterfaceArrivalWatch& operator=(const CInterfaceArrivalWatch&) = delete;

    // Registers for the service's ACM notifications; arrived is called for
    // each wlan_notification_acm_interface_arrival. 0, or the error of the
    // call that failed (then nothing is held). A running watch is kept.
    DWORD Start(Arrived arrived);
    void End();
    bool Active() const { return m_client.IsValid(); }

private:
    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context);

    Arrived m_arrived;
    CWlanClientHandle m_client;
};
