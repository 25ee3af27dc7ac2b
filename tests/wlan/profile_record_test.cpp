// Which profiles an attempt tells its recorder about: only one the tool
// added, where no profile of the name was stored before, with the type the
// service took; never one it rewrote or only used.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/wlan/wlan_sim_fixture.h"
#include "wlan/ProfileRecorder.h"

using namespace wlantest;

namespace {

const GUID kGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const wchar_t kAdapter[] = L"Sim Wireless Adapter";

class ListRecorder : public CProfileRecorder {
public:
    void ProfileAdded(const AddedProfile& profile) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_added.push_back(profile);
    }
    std::vector<AddedProfile> Added()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_added;
    }

private:
    std::mutex m_lock;
    std::vector<AddedProfile> m_added;
};

const char kHome[] = "[network]\nssid = home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                     "accept_passphrase = correct horse\n";

class ProfileRecordTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        Manager().m_timing = FastTiming(20, 150);
    }
};

}  // namespace

TEST_F(ProfileRecordTest, OnlyAProfileTheAttemptAddedIsTold)
{
    struct Case {
        const char* what;
        std::string interfaceExtra;  // lines of the [interface] section
        std::string stored;          // [profile] sections stored before the login
        bool told;
        bool perUser;
    };
    const std::string homeProfile = "[profile]\nname = home\nssid = home\nauthentication = WPA2PSK\n"
                                    "encryption = AES\nkey = correct horse\n";
    const Case cases[] = {
        {"nothing stored: added for all users", "", "", true, false},
        {"only administrators add all-user profiles: added as the user's own", "deny_all_user_profiles = yes\n", "",
         true, true},
        {"an all-user profile of the name: rewritten, not told", "", homeProfile, false, false},
        {"the user's own profile of the name: rewritten, not told", "", homeProfile + "scope = user\n", false,
         false},
        {"a group-policy profile: used as it is, not told", "", homeProfile + "scope = group_policy\n", false,
         false},
        {"the write refused: not told", "", "[fault]\ncall = WlanSetProfile\nerror = 1206\n", false, false},
        {"the read of the stored profile failed: unknown, not told", "",
         "[fault]\ncall = WlanGetProfile\nerror = 5\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(("[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
              "description = Sim Wireless Adapter\nstate = disconnected\n" +
              c.interfaceExtra + kHome + c.stored)
                 .c_str());
        std::vector<NetworkEntry> rows;
        ASSERT_TRUE(Manager().GetSSIDList(kAdapter, rows));
        auto recorder = std::make_shared<ListRecorder>();
        Manager().SetProfileRecorder(recorder);
        RecordingListener listener;
        Manager().m_pListener = &listener;
        ASSERT_TRUE(Manager().Connect(L"", kAdapter, L"home", L"correct horse"));
        for (int i = 0; i < 1000 && listener.Reports().empty(); ++i) Pump(10);
        ASSERT_FALSE(listener.Reports().empty()) << "no outcome";
        Manager().StopConnection();
        Manager().m_pListener = &m_listener;
        const std::vector<AddedProfile> added = recorder->Added();
        ASSERT_EQ(c.told ? 1u : 0u, added.size());
        if (!c.told) continue;
        EXPECT_EQ(L"home", added[0].name);
        EXPECT_TRUE(SameGuid(kGuid, added[0].interfaceGuid));
        EXPECT_EQ(c.perUser, added[0].perUser);
    }
}
