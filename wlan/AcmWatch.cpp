#include "wlan/AcmWatch.h"

#include <cwchar>

#include "win/Dot1xNames.h"

namespace {

// What the log says of a connection Windows began by itself: it decides nothing.
const wchar_t kWindowsOwnPrefix[] = L"Windows 自行连接(不计入本次登录) ";

const wchar_t* AcmCodeName(DWORD code)
{
    switch (code) {
    case wlan_notification_acm_connection_start: return L"connection_start";
    case wlan_notification_acm_connection_complete: return L"connection_complete";
    case wlan_notification_acm_connection_attempt_fail: return L"connection_attempt_fail";
    case wlan_notification_acm_disconnected: return L"disconnected";
    default: return L"other";
    }
}

std::wstring WindowsConnectionLine(const AcmNotice& notice)
{
    wchar_t reason[16];
    swprintf(reason, 16, L"0x%lX", static_cast<unsigned long>(notice.reason));
    return kWindowsOwnPrefix + std::wstring(AcmCodeName(notice.code)) + L" 原因码:" + reason;
}

}  // namespace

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

void CAcmWatch::MarkRequested()
{
    if (!m_sink) return;
    std::lock_guard<std::mutex> guard(m_sink->mutex);
    m_sink->facts.requested = true;
}

std::vector<std::wstring> CAcmWatch::TakeNewLogLines()
{
    std::vector<std::wstring> lines;
    if (!m_sink) return lines;
    std::lock_guard<std::mutex> guard(m_sink->mutex);
    lines.swap(m_sink->unlogged);
    return lines;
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

// The log keeps the first few lines; a flood of notifications cannot grow memory.
void CAcmWatch::KeepLogLine(Sink& sink, const std::wstring& line)
{
    if (sink.unlogged.size() < 48) sink.unlogged.push_back(line);
}

// Runs on the service's thread. A result that comes before the attempt's
// own connection is logged as one of a connection Windows began by itself.
void CAcmWatch::OnOnexNotification(Sink& sink, const WLAN_NOTIFICATION_DATA& data)
{
    if (!IsEqualGUID(data.InterfaceGuid, sink.interfaceGuid)) return;
    if (data.NotificationCode != static_cast<DWORD>(OneXNotificationTypeResultUpdate)) return;
    OnexResult result;
    if (!ReadOnexResult(data.pData, data.dwDataSize, result)) return;
    {
        std::lock_guard<std::mutex> guard(sink.mutex);
        const bool ours = RecordOnexResult(sink.facts, result);
        KeepLogLine(sink, (ours ? std::wstring() : std::wstring(kWindowsOwnPrefix)) + OnexResultLine(result));
        if (!ours) return;
        ++sink.facts.sequence;
    }
    SetEvent(sink.event.Get());
}

// Runs on the service's thread: reads the data (valid only during the call),
// records what concerns this attempt and wakes the worker.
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
    AcmNotice notice;
    notice.code = data.NotificationCode;
    notice.mode = static_cast<DWORD>(connection->wlanConnectionMode);
    notice.reason = connection->wlanReasonCode;

    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(sink.mutex);
        if (BegunByWindows(notice)) KeepLogLine(sink, WindowsConnectionLine(notice));
        changed = RecordAcmNotice(sink.facts, notice);
        if (changed) ++sink.facts.sequence;
    }
    if (changed) SetEvent(sink.event.Get());
}
