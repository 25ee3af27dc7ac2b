#include "wlan/AcmWatch.h"

#include <cwchar>

CAcmWatch::CAcmWatch(const GUID& interfaceGuid, const std::wstring& profileName)
    : m_interfaceGuid(interfaceGuid),
      m_profileName(profileName),
      m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CAcmWatch::~CAcmWatch()
{
    End();
}

DWORD CAcmWatch::Start()
{
    if (!m_event) return GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) return rc;
    DWORD previous = 0;
    rc = WlanRegisterNotification(client.Get(), WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &CAcmWatch::Callback, this,
                                  nullptr, &previous);
    if (rc != ERROR_SUCCESS) return rc;   // the handle closes on the way out
    m_client = std::move(client);
    return ERROR_SUCCESS;
}

void CAcmWatch::End()
{
    // Closing the handle ends the registration and waits for a callback in
    // flight; an explicit unregistration first would add nothing.
    m_client.Reset();
}

AcmFacts CAcmWatch::Facts()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_facts;
}

VOID WINAPI CAcmWatch::Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
{
    if (data == nullptr || context == nullptr) return;
    static_cast<CAcmWatch*>(context)->OnNotification(*data);
}

// Runs on the service's thread: reads the data (valid only during the call),
// records what concerns this attempt and wakes the worker.
void CAcmWatch::OnNotification(const WLAN_NOTIFICATION_DATA& data)
{
    if (data.NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM) return;
    if (!IsEqualGUID(data.InterfaceGuid, m_interfaceGuid)) return;
    switch (data.NotificationCode) {
    case wlan_notification_acm_connection_start:
    case wlan_notification_acm_connection_complete:
    case wlan_notification_acm_connection_attempt_fail:
    case wlan_notification_acm_disconnected:
        break;
    default:
        return;
    }
    if (data.pData == nullptr || data.dwDataSize < sizeof(WLAN_CONNECTION_NOTIFICATION_DATA) - sizeof(WCHAR))
        return;
    const auto* connection = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data.pData);
    const size_t nameLength = wcsnlen(connection->strProfileName, WLAN_MAX_NAME_LENGTH);
    if (std::wstring(connection->strProfileName, nameLength) != m_profileName) return;
    const DWORD reason = connection->wlanReasonCode;

    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        switch (data.NotificationCode) {
        case wlan_notification_acm_connection_start:
            // Worth knowing, not worth waking the worker for.
            m_facts.started = true;
            break;
        case wlan_notification_acm_connection_complete:
            // Before its own start a notification of this profile belongs to
            // an earlier connection being left.
            if (!m_facts.started) break;
            if (reason == 0) {
                if (!m_facts.failed && !m_facts.completed) changed = m_facts.completed = true;
            } else if (!m_facts.failed) {
                m_facts.failed = true;
                m_facts.failReason = reason;
                changed = true;
            }
            break;
        case wlan_notification_acm_connection_attempt_fail:
            if (!m_facts.failed) {
                m_facts.failed = true;
                m_facts.failReason = reason;
                changed = true;
            }
            break;
        case wlan_notification_acm_disconnected:
            if (m_facts.completed && !m_facts.dropped) changed = m_facts.dropped = true;
            break;
        }
        if (changed) ++m_facts.sequence;
    }
    if (changed) SetEvent(m_event.Get());
}
