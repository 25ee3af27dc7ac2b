#include "wlan/InterfaceArrivalWatch.h"

#include <utility>

CInterfaceArrivalWatch::~CInterfaceArrivalWatch()
{
    End();
}

DWORD CInterfaceArrivalWatch::Start(Arrived arrived)
{
    if (Active()) return ERROR_SUCCESS;
    m_arrived = std::move(arrived);
    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) return rc;
    // The ACM source is not gated by location consent, unlike MSM.
    rc = WlanRegisterNotification(client.Get(), WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &CInterfaceArrivalWatch::Callback,
                                  this, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;  // the handle closes on the way out
    m_client = std::move(client);
    return ERROR_SUCCESS;
}

void CInterfaceArrivalWatch::End()
{
    // Closing ends the registration and waits for a callback in flight.
    m_client.Reset();
}

VOID WINAPI CInterfaceArrivalWatch::Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
{
    if (data == nullptr || context == nullptr) return;
    if (data->NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM ||
        data->NotificationCode != static_cast<DWORD>(wlan_notification_acm_interface_arrival)) {
        return;
    }
    const auto* self = static_cast<const CInterfaceArrivalWatch*>(context);
    if (self->m_arrived) self->m_arrived();
}
