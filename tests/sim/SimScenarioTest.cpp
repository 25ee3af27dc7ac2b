// Scenario values: numbers, [fault] sections, what a network's accept values
// let through.
#include "SimTestSupport.h"

namespace {

const char kInterface[] = "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n";

std::wstring LastError()
{
    wchar_t msg[300] = {};
    WlanSimLastScenarioError(msg, 300);
    return msg;
}

// The first journal line holding `part`, empty when none does.
std::string JournalLine(const std::string& part)
{
    std::string j = Journal();
    size_t at = j.find(part);
    if (at == std::string::npos) return std::string();
    size_t begin = j.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = j.find('\n', at);
    return j.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool Has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(SimScenario, NumbersAreDecimalOrHex)
{
    struct Case {
        const char* value;
        bool loads;
        DWORD number;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"010", true, 10},  // a leading zero does not mean octal
        {"08", true, 8},
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"4294967295", true, 0xFFFFFFFFu},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"0o7", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"1 2", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = std::string(kInterface) + "[network]\nssid = Cafe\nbss_count = " + c.value + "\n";
        ASSERT_EQ(c.loads ? TRUE : FALSE, WlanSimLoadScenarioText(text.c_str()));
        if (!c.loads) {
            EXPECT_NE(nullptr, wcsstr(LastError().c_str(), L"line 5:"));
            continue;
        }
        HANDLE h = nullptr;
        DWORD v = 0;
        ASSERT_EQ(0u, WlanOpenHandle(1, nullptr, &v, &h));
        PWLAN_AVAILABLE_NETWORK_LIST nets = nullptr;
        ASSERT_EQ(0u, WlanGetAvailableNetworkList(h, &kIfGuid, 0, nullptr, &nets));
        ASSERT_EQ(1u, nets->dwNumberOfItems);
        EXPECT_EQ(c.number, nets->Network[0].uNumberOfBssids);
        WlanFreeMemory(nets);
        WlanCloseHandle(h, nullptr);
    }
    WlanSimReset();
}

TEST(SimScenario, FaultSectionNeedsAnErrorOrAListOfAListCall)
{
    struct Case {
        const char* fault;
        bool loads;
        const wchar_t* says;
    };
    const Case cases[] = {
        {"call = WlanConnect\nerror = 5023\n", true, nullptr},
        {"call = WlanConnect\nerror = 0x5\nat = 2\n", true, nullptr},
        {"call = WlanEnumInterfaces\nlist = huge\ncount = 5\n", true, nullptr},
        {"call = WlanGetAvailableNetworkList\nlist = empty\n", true, nullptr},
        {"call = WlanGetProfileList\nlist = empty\nat = 1\n", true, nullptr},
        {"call = WlanConnect\n", false, L"non-zero error"},
        {"call = WlanConnect\nerror = 0\nat = 1\n", false, L"non-zero error"},
        {"call = WlanConnect\nlist = empty\n", false, L"not WlanConnect"},
        {"call = WlanSetProfile\nlist = huge\ncount = 3\nerror = 5\n", false, L"not WlanSetProfile"},
        {"error = 5\n", false, L"needs call"},
        {"call = WlanConect\nerror = 5\n", false, L"no simulated call: WlanConect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The fault sits after an unrelated section so the message must name
        // its own header line, not the last line read.
        std::string text = std::string(kInterface) + "[fault]\n" + c.fault + "[network]\nssid = Cafe\n";
        EXPECT_EQ(c.loads ? TRUE : FALSE, WlanSimLoadScenarioText(text.c_str()));
        if (c.loads) continue;
        std::wstring msg = LastError();
        EXPECT_NE(nullptr, wcsstr(msg.c_str(), L"line 3:")) << msg.c_str();
        EXPECT_NE(nullptr, wcsstr(msg.c_str(), c.says)) << msg.c_str();
    }
    WlanSimReset();
    // The control API keeps to the same rule.
    EXPECT_FALSE(WlanSimSetFault(L"WlanConnect", 0, 0));
    EXPECT_FALSE(WlanSimSetListFault(L"WlanConnect", WLANSIM_LIST_EMPTY, 0, 0));
    EXPECT_TRUE(WlanSimSetListFault(L"WlanGetProfileList", WLANSIM_LIST_EMPTY, 0, 0));
    WlanSimReset();
}

TEST_F(SimTest, EmptyAcceptValueMatchesAnyKeyOrAccount)
{
    struct Case {
        const char* what;
        const char* acceptPassphrase;
        const char* acceptUser;
        const char* acceptPassword;
        const wchar_t* key;
        const wchar_t* user;  // nullptr: no EAP user data stored
        const wchar_t* password;
        bool keyMatches;
        bool eapMatches;
    };
    const Case cases[] = {
        {"all empty", "", "", "", L"anything-goes", L"someone", L"whatever", true, true},
        {"all empty, no EAP user data", "", "", "", L"anything-goes", nullptr, nullptr, true, false},
        {"right pass phrase and account", "correct-horse", "alice", "pw-1", L"correct-horse", L"alice", L"pw-1", true,
         true},
        {"wrong pass phrase and password", "correct-horse", "alice", "pw-1", L"wrong-horse", L"alice", L"pw-2", false,
         false},
        {"any user, right password", "x-passphrase", "", "pw-1", L"x-passphrase", L"someone", L"pw-1", true, true},
        {"any user, wrong password", "x-passphrase", "", "pw-1", L"x-passphrase", L"someone", L"pw-2", true, false},
        {"any password, right user", "x-passphrase", "alice", "", L"x-passphrase", L"alice", L"whatever", true, true},
        {"any password, wrong user", "x-passphrase", "alice", "", L"x-passphrase", L"bob", L"whatever", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = std::string(kInterface) +
                           "[network]\nssid = Home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
                           "timeline = associating:10\naccept_passphrase = " +
                           c.acceptPassphrase +
                           "\n[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                           "timeline = associating:10\naccept_user = " +
                           c.acceptUser + "\naccept_password = " + c.acceptPassword + "\n";
        ASSERT_TRUE(WlanSimLoadScenarioText(text.c_str()));
        m_client = nullptr;  // loading forgot every handle
        Open();
        ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", c.key)));
        ASSERT_EQ(0u, SetProfile(EnterpriseProfile(L"eduroam")));
        if (c.user) {
            std::wstring creds = Credentials(L"eduroam", c.user, c.password);
            ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
        }
        WlanSimProfileInfo info;
        ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"Home", &info));
        EXPECT_EQ(c.keyMatches ? TRUE : FALSE, info.keyMatches);
        ASSERT_TRUE(WlanSimGetProfileInfo(&kIfGuid, L"eduroam", &info));
        EXPECT_EQ(c.eapMatches ? TRUE : FALSE, info.eapPasswordMatches);

        std::string keyLine = JournalLine("WlanSetProfile handle");
        EXPECT_TRUE(Has(keyLine, c.keyMatches ? " (matches)" : " (does not match)")) << keyLine;
        if (c.user) {
            std::string eapLine = JournalLine("WlanSetProfileEapXmlUserData");
            EXPECT_TRUE(Has(eapLine, c.eapMatches ? " (matches)" : " (does not match)")) << eapLine;
        }
        // The connect attempt agrees with what the journal and control API said.
        ASSERT_EQ(0u, ConnectProfile(L"Home"));
        std::string homeLine = JournalLine("timeline {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7} profile=\"Home\"");
        EXPECT_TRUE(Has(homeLine, c.keyMatches ? "outcome=connected" : "outcome=disconnected")) << homeLine;
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
        std::string eduLine = JournalLine("profile=\"eduroam\" network=");
        EXPECT_TRUE(Has(eduLine, c.eapMatches ? "outcome=connected" : "outcome=disconnected")) << eduLine;
    }
}
