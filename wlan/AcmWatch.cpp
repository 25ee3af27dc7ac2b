#include "wlan/AcmWatch.h"

#include <cwchar>

#include "win/Dot1xNames.h"

CAcmWatch::CAcmWatch(const GUID& interfaceGuid, const std::wstring& profileName) : m_sink(new Sink)
{
    m_sink->interfaceGuid = interfaceGuid;
    m_sink->profileName = profileName;
    m_sink->event.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

CAcmWatch::~CAcmWatch()
{
    End();
    delete m_sink;
}

HANDLE CAcmWatch::Event() const
{
    return m_sink ? m_sink->event.Get() : nullptr;
}

DWORD CAcmWatch::Start()
{
    if (!m_sink || !m_sink->event) return ERROR_NOT_ENOUGH_MEMORY;
    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) return rc;
    DWORD previous = 0;
    rc = WlanRegisterNotification(client.Get(), WLAN_NOTIFICATION_SOURCE_ACM | WLAN_NOTIFICATION_SOURCE_ONEX, FALSE,
                                  &CAcmWatch::Callback, m_sink, nullptr, &previous);
    if (rc != ERROR_SUCCESS) {
        // Without the 802.1X details the outcome still comes through ACM.
        rc = WlanRegisterNotification(client.Get(), WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &CAcmWatch::Callback, m_sink,
                                      nullptr, &previous);
    }
    if (rc != ERROR_SUCCESS) return rc;  // the handle closes on the way out
    m_registered = true;
    m_client = std::move(client);
    return ERROR_SUCCESS;
}

void CAcmWatch::End()
{
    if (!m_client) return;
    // Both end the registration and wait for a callback in flight
    // ("WlanRegisterNotification function", "WlanCloseHandle function").
    const DWORD unregistered = WlanRegisterNotification(m_client.Get(), WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr,
                                                        nullptr, nullptr, nullptr);
    const DWORD closed = WlanCloseHandle(m_client.Release(), nullptr);
    if (m_registered && unregistered != ERROR_SUCCESS && closed != ERROR_SUCCESS) {
        m_sink = nullptr;  // a late callback may still come: its sink stays
    }
    m_registered = false;
}

AcmFacts CAcmWatch::Facts()
{
    if (!m_sink) return AcmFacts();
    std::lock_guard<std::mutex> guard(m_sink->mutex);
    return m_sink->facts;
}

std::vector<OnexResult> CAcmWatch::TakeNewOnexResults()
{
    std::vector<OnexResult> results;
    if (!m_sink) return results;
    std::lock_guard<std::mutex> guard(m_sink->mutex);
    results.swap(m_sink->unlogged);
    return results;
}

VOID WINAPI CAcmWatch::Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
{
    if (data == nullptr || context == nullptr) return;
    if (data->NotificationSource == WLAN_NOTIFICATION_SOURCE_ONEX) {
        OnOnexNotification(*static_cast<Sink*>(context), *data);
    } else {
        OnNotification(*static_cast<Sink*>(context), *data);
    }
}

// Runs on the service's thread. The 802.1X source names no profile: a result
// counts from the attempt's own connection start on.
void CAcmWatch::OnOnexNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data)
{
    if (!IsEqualGUID(data.InterfaceGuid, sink.interfaceGuid)) return;
    if (data.NotificationCode != static_cast<DWORD>(OneXNotificationTypeResultUpdate)) return;
    OnexResult result;
    if (!ReadOnexResult(data.pData, data.dwDataSize, result)) return;
    {
        std::lock_guard<std::mutex> guard(sink.mutex);
        if (!sink.facts.started) return;
        sink.facts.hasOnex = true;
        sink.facts.lastOnex = result;
        ++sink.facts.onexCount;
        // The log keeps the first few; a flood of updates cannot grow memory.
        if (sink.unlogged.size() < 32) sink.unlogged.push_back(result);
        ++sink.facts.sequence;
    }
    SetEvent(sink.event.Get());
}

// Runs on the service's thread: reads the data (valid only during the call),
// records what concerns this attempt and wakes the worker.
// Notes one ACM notification of the attempt's profile; true when it is a fact
// worth waking the worker for.
bool CAcmWatch::RecordFact(AcmFacts& facts, DWORD code, DWORD reason)
{
    bool changed = false;
    switch (code) {
    case wlan_notification_acm_connection_start:
        // Worth knowing, not worth waking the worker for.
        facts.started = true;
        break;
    case wlan_notification_acm_connection_complete:
        // Before its own start a notification of this profile belongs to
        // an earlier connection being left.
        if (!facts.started) break;
        if (reason == 0) {
            if (!facts.failed && !facts.completed) changed = facts.completed = true;
        } else if (!facts.failed && !facts.completed) {
            facts.failed = true;
            facts.failReason = reason;
            changed = true;
        }
        break;
    case wlan_notification_acm_connection_attempt_fail:
        // One access point refused; Windows may go on through another.
        // The reason is noted (Microsoft documents success there) for a
        // watch that ends without a connection_complete.
        if (facts.started && reason != 0) facts.attemptFailReason = reason;
        break;
    case wlan_notification_acm_disconnected:
        if (facts.completed && !facts.dropped) changed = facts.dropped = true;
        break;
    }
    return changed;
}

void CAcmWatch::OnNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data)
{
    if (data.NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM) return;
    if (!IsEqualGUID(data.InterfaceGuid, sink.interfaceGuid)) return;
    switch (data.NotificationCode) {
    case wlan_notification_acm_connection_start:
    case wlan_notification_acm_connection_complete:
    case wlan_notification_acm_connection_attempt_fail:
    case wlan_notification_acm_disconnected: break;
    default: return;
    }
    if (data.pData == nullptr || data.dwDataSize < sizeof(WLAN_CONNECTION_NOTIFICATION_DATA) - sizeof(WCHAR)) return;
    const auto* connection = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data.pData);
    const size_t nameLength = wcsnlen(connection->strProfileName, WLAN_MAX_NAME_LENGTH);
    if (std::wstring(connection->strProfileName, nameLength) != sink.profileName) return;
    const DWORD reason = connection->wlanReasonCode;

    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(sink.mutex);
        changed = RecordFact(sink.facts, data.NotificationCode, reason);
        if (changed) ++sink.facts.sequence;
    }
    if (changed) SetEvent(sink.event.Get());
}
