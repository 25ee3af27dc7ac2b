// Notification delivery of the simulated service: the registrations made with
// WlanRegisterNotification and the service thread that calls them back.
//
// Rules, as Microsoft's pages "WlanRegisterNotification function",
// "WLAN_NOTIFICATION_CALLBACK" and "WlanCloseHandle function" give them:
// - callbacks run on a thread of the service, never on the caller's, one at a
//   time, in the order the events happened;
// - the notification data belongs to the service and is valid only during the
//   callback (here it is overwritten and freed as soon as the callback returns);
// - unregistering (source NONE) and WlanCloseHandle discard the notifications
//   still queued for the handle and wait for a callback in flight to finish;
// - calling either from inside a callback never completes on Windows: here it
//   is journalled as an error, counted, and returns without waiting.
#pragma once

#include <windows.h>
#include <wlanapi.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace wlansim {

class NotificationHub {
public:
    static NotificationHub& Instance();

    // Registers or replaces the registration of a client handle (source not NONE).
    void Register(HANDLE client, DWORD source, BOOL ignoreDuplicate, WLAN_NOTIFICATION_CALLBACK callback,
                  void* context);
    // Sources currently registered for a handle (0 when none).
    DWORD Sources(HANDLE client);
    // Ends a handle's registration: queued notifications are dropped and a
    // callback in flight for it is waited for. Must not be called with the
    // service's lock held (the callback may call into the service). `call`
    // names the function for the journal when it comes from a callback.
    void Unregister(HANDLE client, const wchar_t* call);
    // Queues an ACM notification for every handle registered for ACM.
    void PostAcm(DWORD code, const GUID& iface, const WLAN_CONNECTION_NOTIFICATION_DATA& data);
    // ... one without data (pData NULL), such as scan_complete.
    void PostAcm(DWORD code, const GUID& iface);
    // Queues an 802.1X notification (ONEX_NOTIFICATION_TYPE code, its pData
    // bytes) for every handle registered for WLAN_NOTIFICATION_SOURCE_ONEX.
    void PostOnex(DWORD code, const GUID& iface, const std::vector<unsigned char>& data);
    // Forgets all registrations and queued notifications (scenario load/reset).
    void Forget();
    bool AnyRegistration();
    // Unregister/WlanCloseHandle calls made from inside a callback.
    DWORD CallbackViolations();
    bool OnDeliveryThread() const;

private:
    NotificationHub() = default;
    struct Registration {
        DWORD source = 0;
        BOOL ignoreDuplicate = FALSE;
        WLAN_NOTIFICATION_CALLBACK callback = nullptr;
        void* context = nullptr;
        std::vector<unsigned char> last;  // the last delivered, for ignoreDuplicate
    };
    struct Pending {
        HANDLE client;
        DWORD source;  // WLAN_NOTIFICATION_SOURCE_ACM or _ONEX
        DWORD code;
        GUID iface;
        std::vector<unsigned char> data;
    };
    void PostLocked(DWORD source, DWORD code, const GUID& iface, const unsigned char* data, size_t size);
    void StartThreadLocked();
    static DWORD WINAPI ThreadProc(LPVOID);
    void Run();
    void Deliver(Pending& item);
    // For the journal: source, code, interface and what the data says.
    static std::wstring Describe(const Pending& item);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<HANDLE, Registration> m_registrations;
    std::deque<Pending> m_queue;
    HANDLE m_inFlight = nullptr;  // handle whose callback runs now
    std::atomic<DWORD> m_threadId{0};
    bool m_threadStarted = false;  // under m_mutex
    DWORD m_violations = 0;
};

// Name of an ACM notification code for the journal ("connection_start").
const wchar_t* AcmName(DWORD code);

}  // namespace wlansim
