#include "simwlan/Notifications.h"

#include "simwlan/OnexResult.h"
#include "simwlan/ScenarioParser.h"
#include "simwlan/SimService.h"
#include "win/Dot1xNames.h"

#include <cstring>

#include "win/ScopedOwner.h"

namespace wlansim {

namespace {

// While some handle is registered the service thread looks at the running
// connect timelines this often, so a notification follows its event by at
// most this much (Windows sends them as the events happen).
const DWORD kPumpIntervalMs = 5;

}  // namespace

const wchar_t* AcmName(DWORD code)
{
    switch (code) {
    case wlan_notification_acm_connection_start: return L"connection_start";
    case wlan_notification_acm_connection_complete: return L"connection_complete";
    case wlan_notification_acm_connection_attempt_fail: return L"connection_attempt_fail";
    case wlan_notification_acm_disconnecting: return L"disconnecting";
    case wlan_notification_acm_disconnected: return L"disconnected";
    case wlan_notification_acm_scan_complete: return L"scan_complete";
    case wlan_notification_acm_interface_arrival: return L"interface_arrival";
    default: return L"other";
    }
}

NotificationHub& NotificationHub::Instance()
{
    // Never destroyed, like the service: its thread may still run at exit.
    static NotificationHub* hub = new NotificationHub();
    return *hub;
}

bool NotificationHub::OnDeliveryThread() const
{
    return GetCurrentThreadId() == m_threadId.load();
}

void NotificationHub::Register(HANDLE client, DWORD source, BOOL ignoreDuplicate, WLAN_NOTIFICATION_CALLBACK callback,
                               void* context)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Registration& r = m_registrations[client];
    r.source = source;
    r.ignoreDuplicate = ignoreDuplicate;
    r.callback = callback;
    r.context = context;
    r.last.clear();
    StartThreadLocked();
    m_changed.notify_all();
}

DWORD NotificationHub::Sources(HANDLE client)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_registrations.find(client);
    return it == m_registrations.end() ? 0 : it->second.source;
}

void NotificationHub::Unregister(HANDLE client, const wchar_t* call)
{
    if (OnDeliveryThread()) {
        // On Windows this call would wait for the very callback it runs in.
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_violations;
            m_registrations.erase(client);
            for (auto it = m_queue.begin(); it != m_queue.end();) {
                it = it->client == client ? m_queue.erase(it) : it + 1;
            }
        }
        SimService::Instance().JournalLine(L"error " + std::wstring(call) + L" handle=" + HandleText(client) +
                                           L" called from a notification callback (never completes on Windows)");
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_registrations.erase(client);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        it = it->client == client ? m_queue.erase(it) : it + 1;
    }
    m_changed.wait(lock, [&] { return m_inFlight != client; });
}

void NotificationHub::PostAcm(DWORD code, const GUID& iface, const WLAN_CONNECTION_NOTIFICATION_DATA& data)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    PostLocked(WLAN_NOTIFICATION_SOURCE_ACM, code, iface, reinterpret_cast<const unsigned char*>(&data), sizeof data);
}

void NotificationHub::PostAcm(DWORD code, const GUID& iface)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    PostLocked(WLAN_NOTIFICATION_SOURCE_ACM, code, iface, nullptr, 0);
}

void NotificationHub::PostOnex(DWORD code, const GUID& iface, const std::vector<unsigned char>& data)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    PostLocked(WLAN_NOTIFICATION_SOURCE_ONEX, code, iface, data.data(), data.size());
}

// One queue for all sources keeps a handle's notifications in event order.
void NotificationHub::PostLocked(DWORD source, DWORD code, const GUID& iface, const unsigned char* data, size_t size)
{
    for (const auto& entry : m_registrations) {
        if (!(entry.second.source & source)) continue;
        Pending p;
        p.client = entry.first;
        p.source = source;
        p.code = code;
        p.iface = iface;
        if (size) p.data.assign(data, data + size);
        m_queue.push_back(std::move(p));
    }
    m_changed.notify_all();
}

void NotificationHub::Forget()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_registrations.clear();
    m_queue.clear();
}

bool NotificationHub::AnyRegistration()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return !m_registrations.empty();
}

DWORD NotificationHub::CallbackViolations()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_violations;
}

void NotificationHub::StartThreadLocked()
{
    if (m_threadStarted) return;
    DWORD id = 0;
    // The thread runs on its own; its handle is not kept.
    const CWin32Handle thread(CreateThread(nullptr, 0, &NotificationHub::ThreadProc, this, CREATE_SUSPENDED, &id));
    if (thread) {
        m_threadStarted = true;
        m_threadId.store(id);
        ResumeThread(thread.Get());
    }
}

DWORD WINAPI NotificationHub::ThreadProc(LPVOID param)
{
    static_cast<NotificationHub*>(param)->Run();
    return 0;
}

void NotificationHub::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_queue.empty()) {
                if (m_registrations.empty()) {
                    m_changed.wait(lock, [&] { return !m_registrations.empty() || !m_queue.empty(); });
                } else {
                    m_changed.wait_for(lock, std::chrono::milliseconds(kPumpIntervalMs));
                }
            }
        }
        // Lets the timelines move on; state changes come back through PostAcm.
        if (AnyRegistration()) SimService::Instance().Pump();
        for (;;) {
            Pending item;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (m_queue.empty()) break;
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            Deliver(item);
        }
    }
}

std::wstring NotificationHub::Describe(const Pending& item)
{
    const std::wstring where = L" if=" + GuidText(item.iface);
    if (item.source == WLAN_NOTIFICATION_SOURCE_ONEX && item.code == OneXNotificationTypeAuthRestarted) {
        DWORD reason = 0;
        if (item.data.size() >= sizeof reason) memcpy(&reason, item.data.data(), sizeof reason);
        return L"onex auth_restarted" + where + L" reason=" + std::to_wstring(reason);
    }
    if (item.source == WLAN_NOTIFICATION_SOURCE_ONEX) {
        return std::wstring(L"onex ") + (item.code == OneXNotificationTypeResultUpdate ? L"result_update" : L"other") +
               where + L" " + OnexDescribe(item.data);
    }
    if (item.data.size() < sizeof(WLAN_CONNECTION_NOTIFICATION_DATA))
        return L"acm " + std::wstring(AcmName(item.code)) + where;
    const auto* data = reinterpret_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(item.data.data());
    return L"acm " + std::wstring(AcmName(item.code)) + where + L" profile=\"" + data->strProfileName + L"\" ssid=\"" +
           Utf8ToWide(std::string(reinterpret_cast<const char*>(data->dot11Ssid.ucSSID),
                                  data->dot11Ssid.uSSIDLength > 32 ? 32 : data->dot11Ssid.uSSIDLength)) +
           L"\" reason=" + std::to_wstring(data->wlanReasonCode) +
           (data->wlanConnectionMode == wlan_connection_mode_auto ? L" mode=auto" : L"");
}

void NotificationHub::Deliver(Pending& item)
{
    WLAN_NOTIFICATION_CALLBACK callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_registrations.find(item.client);
        if (it == m_registrations.end()) return;  // unregistered meanwhile
        Registration& r = it->second;
        std::vector<unsigned char> key(item.data);
        key.push_back(static_cast<unsigned char>(item.source));
        key.push_back(static_cast<unsigned char>(item.code));
        if (r.ignoreDuplicate && r.last == key) return;
        r.last = key;
        callback = r.callback;
        context = r.context;
        // From here until the callback returns, Unregister for this handle waits.
        m_inFlight = item.client;
    }
    SimService::Instance().JournalLine(L"notify handle=" + HandleText(item.client) + L" " + Describe(item));

    // The service's own buffer, valid only while the callback runs; a
    // notification without data (scan_complete) has a null pData.
    WLAN_NOTIFICATION_DATA n = {};
    n.NotificationSource = item.source;
    n.NotificationCode = item.code;
    n.InterfaceGuid = item.iface;
    unsigned char* buffer = nullptr;
    if (!item.data.empty()) {
        buffer = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, item.data.size()));
        if (buffer) {
            memcpy(buffer, item.data.data(), item.data.size());
            n.dwDataSize = static_cast<DWORD>(item.data.size());
            n.pData = buffer;
        }
    }
    if (buffer || item.data.empty()) callback(&n, context);
    if (buffer) {
        // A client that kept the pointer reads garbage, as it may on Windows.
        memset(buffer, 0xDD, item.data.size());
        HeapFree(GetProcessHeap(), 0, buffer);
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_inFlight = nullptr;
    }
    m_changed.notify_all();
}

}  // namespace wlansim
