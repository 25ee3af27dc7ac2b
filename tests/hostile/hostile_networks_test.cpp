// Networks and interfaces a hostile or broken environment can present: SSIDs
// of the full 32 bytes, SSIDs with the XML special characters or control
// characters in them, interfaces that share a GUID or a description, and an
// interface that goes away in the middle of an attempt. Whatever comes, the
// tool must not crash, must hand the service a profile it accepts, with the
// network's exact bytes, and must end every attempt with a report the user
// sees (never silence with the dialog waiting).
//
// Runs in code page 1252 and again in 936 (see CMakeLists.txt).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/wlan/wlan_sim_fixture.h"
#include "wlan/NetworkList.h"

using namespace wlantest;

namespace {

const GUID kGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const GUID kOtherGuid = {0x99999999, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const wchar_t kAdapter[] = L"Sim Wireless Adapter";
const char kInterface[] = "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
                          "description = Sim Wireless Adapter\nstate = disconnected\n";

// Codes the dialog turns into a message (the others leave the user without one).
std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// A network section for the SSID bytes, of the given kind, that accepts
// exactly the account and password used below.
std::string Network(const std::string& ssid, const char* kind)
{
    std::string s = "[network]\nssid_hex = " + Hex(ssid) + "\n";
    if (std::strcmp(kind, "open") == 0) return s + "auth = open\ncipher = none\nsecurity = no\n";
    if (std::strcmp(kind, "personal") == 0)
        return s + "auth = WPA2PSK\ncipher = AES\nsecurity = yes\naccept_passphrase = p<&>\"'ss word\n";
    return s + "auth = WPA2\ncipher = AES\nsecurity = yes\naccept_user = a<&>\"'b@example.org\n"
               "accept_password = p<&>\"'ss word\n";
}

const wchar_t kAccount[] = L"a<&>\"'b@example.org";
const wchar_t kPassword[] = L"p<&>\"'ss word";

class HostileTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        Manager().m_timing = FastTiming(20, 150);
    }

    std::vector<NetworkEntry> LoadAndList(const std::string& scenario)
    {
        Load(scenario.c_str());
        std::vector<NetworkEntry> rows;
        EXPECT_TRUE(Manager().GetSSIDList(kAdapter, rows));
        return rows;
    }

    // Logs in to the network shown as `shown` and waits for the attempt's end.
    std::vector<Report> Login(const std::wstring& shown)
    {
        m_listener.Clear();
        EXPECT_TRUE(Manager().Connect(kAccount, kAdapter, shown.c_str(), kPassword));
        for (int i = 0; i < 1000 && m_listener.Reports().empty(); ++i) Pump(10);
        Manager().StopConnection();
        return m_listener.Reports();
    }

    // The stored profile named `name`, if any.
    bool StoredProfile(const GUID& guid, const std::wstring& name, WlanSimProfileInfo& info)
    {
        info = WlanSimProfileInfo();
        return WlanSimGetProfileInfo(&guid, name.c_str(), &info) != FALSE;
    }
};

}  // namespace

// 32 bytes is the most an SSID holds; every byte must reach the service,
// whatever the code page makes of them for the profile's name.
TEST_F(HostileTest, FullLengthSsidsLogInWithTheirExactBytes)
{
    const std::string ascii(32, 'W');
    // Ten CJK characters (30 bytes) and two ASCII letters: exactly 32 bytes.
    const std::string utf8 = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94"
                             "\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81zz";
    ASSERT_EQ(32u, utf8.size());
    for (const std::string& ssid : {ascii, utf8}) {
        for (const char* kind : {"open", "personal", "enterprise"}) {
            SCOPED_TRACE(std::string(kind) + " " + Hex(ssid));
            const std::vector<NetworkEntry> rows = LoadAndList(kInterface + Network(ssid, kind));
            ASSERT_EQ(1u, rows.size());
            const std::vector<Report> expected = {ConnectedReport()};
            EXPECT_EQ(expected, Login(rows[0].ssid));
            WlanSimProfileInfo info;
            // Stored under the name the user saw (the UTF-8 reading).
            ASSERT_TRUE(StoredProfile(kGuid, rows[0].ssid, info));
            ASSERT_EQ(32u, info.ssidLength);
            EXPECT_EQ(0, std::memcmp(ssid.data(), info.ssid, 32));
        }
    }
}

// The five XML specials in the SSID, the account and the password: the
// profile and the credentials stay well-formed (the service parses them) and
// carry the texts unchanged.
TEST_F(HostileTest, XmlSpecialCharactersTravelEscapedAndArriveUnchanged)
{
    const std::string ssid = "<a&b>\"c'd</name>&amp;";
    for (const char* kind : {"open", "personal", "enterprise"}) {
        SCOPED_TRACE(kind);
        const std::vector<NetworkEntry> rows = LoadAndList(kInterface + Network(ssid, kind));
        ASSERT_EQ(1u, rows.size());
        ASSERT_EQ(L"<a&b>\"c'd</name>&amp;", rows[0].ssid);
        const std::vector<Report> expected = {ConnectedReport()};
        EXPECT_EQ(expected, Login(rows[0].ssid));
        WlanSimProfileInfo info;
        ASSERT_TRUE(StoredProfile(kGuid, rows[0].ssid, info));
        ASSERT_EQ(ssid.size(), info.ssidLength);
        EXPECT_EQ(0, std::memcmp(ssid.data(), info.ssid, ssid.size()));
        if (std::strcmp(kind, "enterprise") == 0) {
            EXPECT_EQ(std::wstring(kAccount), info.eapUsername);
            // The account's realm, not the network name, routes the request.
            EXPECT_EQ(L"anonymous@example.org", std::wstring(info.eapRoutingIdentity));
            EXPECT_TRUE(info.eapPasswordMatches);
        }
        if (std::strcmp(kind, "personal") == 0) {
            EXPECT_TRUE(info.keyMatches);
        }
    }
}

// XML 1.0 cannot carry most control characters, not even as character
// references, so such a name can be neither the profile's name nor its SSID
// name. The network must still be reachable (by its bytes), or the user
// must at least be told; a profile the service refuses with no report to
// the user would leave the dialog waiting for nothing.
TEST_F(HostileTest, ControlCharactersInAnSsidNeverEndInSilence)
{
    std::vector<std::string> ssids;
    for (int c = 0x01; c <= 0x1F; ++c) ssids.push_back(std::string("ab") + static_cast<char>(c) + "cd");
    ssids.push_back("ab\x7F"
                    "cd");
    ssids.push_back(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17"
                                "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F\x09\x0A\x0D"));
    for (const std::string& ssid : ssids) {
        for (const char* kind : {"open", "enterprise"}) {
            SCOPED_TRACE(std::string(kind) + " " + Hex(ssid));
            const std::vector<NetworkEntry> rows = LoadAndList(kInterface + Network(ssid, kind));
            ASSERT_EQ(1u, rows.size());
            const std::vector<Report> got = Login(rows[0].ssid);
            ASSERT_FALSE(got.empty()) << "no report at all";
            const Report last = got.back();
            EXPECT_EQ(Report::Channel::Attempt, last.channel) << "the attempt ended without its outcome";
            // The network can be logged on to: it asks nothing the XML cannot say.
            const std::vector<Report> connected = {ConnectedReport()};
            EXPECT_EQ(connected, got);
            EXPECT_NE(std::string::npos, Journal().find("ssid_hex=" + Hex(ssid) + " "));
            // Stored under a name the XML could carry: the control characters as their symbols.
            std::wstring name = Manager().m_networks[0].ansiSsid;
            for (wchar_t& ch : name) {
                if (ch < 0x20) ch = static_cast<wchar_t>(0x2400 + ch);
            }
            WlanSimProfileInfo info;
            EXPECT_TRUE(StoredProfile(kGuid, name, info));
            EXPECT_EQ(ssid.size(), info.ssidLength);
            // The platform's parser refuses these characters even where this
            // service's parser lets them through: none may be in the XML.
            std::wstring xml(4096, L'\0');
            xml.resize(WlanSimGetProfileXml(&kGuid, name.c_str(), &xml[0], 4096));
            ASSERT_FALSE(xml.empty());
            for (wchar_t ch : xml) {
                ASSERT_GE(ch, 0x20) << "control character in the profile";
            }
        }
    }
}

// Two adapters with one description, or one GUID under two descriptions: the
// first in the service's order is the one used, and a login still works.
TEST_F(HostileTest, DuplicateDescriptionsAndGuidsUseTheFirstInterface)
{
    const std::string second = "[interface]\nguid = {99999999-2222-3333-4444-555555555555}\n"
                               "description = Sim Wireless Adapter\nstate = disconnected\n";
    const std::string sameGuid = "[interface]\nguid = {11111111-2222-3333-4444-555555555555}\n"
                                 "description = Other Adapter\nstate = disconnected\n";
    for (const std::string& extra : {second, sameGuid}) {
        SCOPED_TRACE(extra);
        std::vector<NetworkEntry> rows =
            LoadAndList(kInterface + Network("eduroam", "enterprise") + extra + Network("eduroam", "open"));
        ASSERT_EQ(1u, rows.size());
        // The list came from the first interface in the service's order.
        const std::string journal = Journal();
        size_t listCalls = 0;
        for (size_t at = journal.find("WlanGetAvailableNetworkList"); at != std::string::npos;
             at = journal.find("WlanGetAvailableNetworkList", at + 1)) {
            const std::string line = journal.substr(at, journal.find('\n', at) - at);
            EXPECT_NE(std::string::npos, line.find("if={11111111-2222-3333-4444-555555555555}")) << line;
            ++listCalls;
        }
        EXPECT_NE(0u, listCalls);
        const std::vector<Report> expected = {ConnectedReport()};
        EXPECT_EQ(expected, Login(L"eduroam"));
        WlanSimProfileInfo info;
        ASSERT_TRUE(StoredProfile(kGuid, L"eduroam", info));
        EXPECT_TRUE(info.useOneX) << "the first interface's (enterprise) network decided the profile";
        if (extra == second) {
            EXPECT_FALSE(StoredProfile(kOtherGuid, L"eduroam", info));
        }
    }
}

// The interface disappears after its k-th listing, at every step of an
// attempt in turn: each attempt still ends with a failure report (which
// gives the dialog its inputs back), and no handle or service list is left
// behind (checked in TearDown).
TEST_F(HostileTest, AnInterfaceThatVanishesMidAttemptStillEndsTheAttempt)
{
    for (int k = 2; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const std::string scenario = std::string(kInterface) + "vanish_after_enum = " + std::to_string(k) + "\n" +
                                     Network("eduroam", "enterprise");
        LoadAndList(scenario);
        const std::vector<Report> got = Login(L"eduroam");
        ASSERT_EQ(1u, got.size()) << "one outcome per attempt";
        EXPECT_EQ(Report::Channel::Attempt, got.back().channel);
        EXPECT_FALSE(got.back().Succeeded());
    }
}

// A service record whose byte count claims more than the 32 bytes it has room
// for: only those 32 are read, in both decodings, and the row keeps them.
TEST_F(HostileTest, AByteCountOverThirtyTwoReadsOnlyTheRecordsBytes)
{
    for (ULONG claimed : {33ul, 255ul, 0xFFFFFFFFul}) {
        SCOPED_TRACE(claimed);
        Manager().m_networks.clear();
        WLAN_AVAILABLE_NETWORK record;
        std::memset(&record, 'B', sizeof record);  // what follows the SSID reads as more "B"s
        record.dot11Ssid.uSSIDLength = claimed;
        std::memset(record.dot11Ssid.ucSSID, 'A', sizeof record.dot11Ssid.ucSSID);
        record.strProfileName[0] = L'\0';
        record.dwFlags = 0;
        record.bNetworkConnectable = TRUE;
        record.dot11BssType = dot11_BSS_type_infrastructure;
        Manager().m_networks.push_back(NetworkRowFromRecord(record));
        ASSERT_EQ(1u, Manager().m_networks.size());
        EXPECT_EQ(std::wstring(32, L'A'), Manager().m_networks[0].ssid);
        EXPECT_EQ(std::wstring(32, L'A'), Manager().m_networks[0].ansiSsid);
        EXPECT_EQ(32u, Manager().m_networks[0].ssidLength);
    }
}
