// An adapter that arrives while a program runs: absent to every call until
// then, and announced to the handles registered for ACM notifications as
// wlan_notification_acm_interface_arrival, with its GUID and no data.
#include "SimTestSupport.h"

#include <mutex>
#include <vector>

namespace {

struct Arrival {
    DWORD code;
    GUID iface;
    DWORD dataSize;
    bool hasData;
};

struct ArrivalRecorder {
    std::mutex mutex;
    std::vector<Arrival> seen;

    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
    {
        auto* self = static_cast<ArrivalRecorder*>(context);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->seen.push_back({data->NotificationCode, data->InterfaceGuid, data->dwDataSize, data->pData != nullptr});
    }

    std::vector<Arrival> Arrivals()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Arrival> arrivals;
        for (const Arrival& a : seen) {
            if (a.code == wlan_notification_acm_interface_arrival) arrivals.push_back(a);
        }
        return arrivals;
    }
};

// The interfaces WlanEnumInterfaces lists.
DWORD ListedInterfaces(HANDLE client)
{
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    if (WlanEnumInterfaces(client, nullptr, &list) != ERROR_SUCCESS) return 0xFFFFFFFF;
    const DWORD count = list->dwNumberOfItems;
    WlanFreeMemory(list);
    return count;
}

DWORD NetworkListError(HANDLE client)
{
    PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
    const DWORD rc = WlanGetAvailableNetworkList(client, &kIfGuid, 0, nullptr, &list);
    if (list) WlanFreeMemory(list);
    return rc;
}

const char kLateAdapter[] = "[interface]\n"
                            "guid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n"
                            "description = Test Adapter\n"
                            "state = disconnected\n"
                            "arrive_after = 400\n"
                            "[network]\n"
                            "ssid = Cafe\nauth = open\ncipher = none\n";

}  // namespace

TEST_F(SimTest, AnAdapterWithArriveAfterIsAbsentUntilItArrivesAndIsAnnounced)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(kLateAdapter));
    Open();
    ArrivalRecorder recorder;
    ASSERT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &ArrivalRecorder::Callback,
                                           &recorder, nullptr, nullptr));
    EXPECT_EQ(0u, ListedInterfaces(m_client));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), NetworkListError(m_client)) << "its GUID is known before it arrived";

    const DWORD start = GetTickCount();
    while (recorder.Arrivals().empty() && GetTickCount() - start < 5000) Sleep(5);
    const std::vector<Arrival> arrivals = recorder.Arrivals();
    ASSERT_EQ(1u, arrivals.size()) << "no arrival, or more than one";
    EXPECT_TRUE(IsEqualGUID(arrivals[0].iface, kIfGuid));
    EXPECT_EQ(0u, arrivals[0].dataSize);
    EXPECT_FALSE(arrivals[0].hasData);
    EXPECT_GE(GetTickCount() - start, 300u) << "it arrived before its time";

    EXPECT_EQ(1u, ListedInterfaces(m_client));
    EXPECT_EQ(0u, NetworkListError(m_client));
    const std::string journal = Journal();
    EXPECT_NE(journal.find("arrive {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}"), std::string::npos) << journal;
    EXPECT_NE(journal.find("acm interface_arrival if={6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}"), std::string::npos)
        << journal;
    WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr, nullptr);
}

// Only the ACM source hears of it; the control call makes one, later or at
// once.
TEST_F(SimTest, OnlyAcmHandlesHearOfAnArrivalAndTheControlCallMakesOne)
{
    Open();
    ArrivalRecorder onex;
    ASSERT_EQ(0u, WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_ONEX, FALSE, &ArrivalRecorder::Callback,
                                           &onex, nullptr, nullptr));
    HANDLE acmClient = nullptr;
    DWORD version = 0;
    ASSERT_EQ(0u, WlanOpenHandle(1, nullptr, &version, &acmClient));
    ArrivalRecorder acm;
    ASSERT_EQ(0u, WlanRegisterNotification(acmClient, WLAN_NOTIFICATION_SOURCE_ACM, FALSE, &ArrivalRecorder::Callback,
                                           &acm, nullptr, nullptr));

    const GUID unknown = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    EXPECT_FALSE(WlanSimArriveInterfaceAfter(&unknown, 0));
    EXPECT_FALSE(WlanSimArriveInterfaceAfter(nullptr, 0));
    ASSERT_TRUE(WlanSimArriveInterfaceAfter(&kIfGuid, 300));
    EXPECT_EQ(0u, ListedInterfaces(m_client)) << "the interface did not leave";
    const DWORD start = GetTickCount();
    while (acm.Arrivals().empty() && GetTickCount() - start < 5000) Sleep(5);
    ASSERT_EQ(1u, acm.Arrivals().size());
    EXPECT_TRUE(onex.Arrivals().empty()) << "an 802.1X handle heard of the arrival";
    EXPECT_EQ(1u, ListedInterfaces(m_client));

    WlanCloseHandle(acmClient, nullptr);
    ASSERT_TRUE(WlanSimArriveInterfaceAfter(&kIfGuid, 0));
    Sleep(100);
    EXPECT_EQ(1u, ListedInterfaces(m_client)) << "an arrival at once is there at once";
    EXPECT_TRUE(onex.Arrivals().empty());
    WlanRegisterNotification(m_client, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr, nullptr);
}
