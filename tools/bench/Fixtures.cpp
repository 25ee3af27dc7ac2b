/*
 * Builds the bench's inputs as text: scenarios for the simulated service and an account
 * configuration. Every scenario starts with the adapter in kInterface and appends its network
 * sections, with counts, delays or results filled in from the arguments. The same arguments give
 * the same text, so runs can be compared.
 */
#include "tools/bench/Fixtures.h"

#include <cstdio>

namespace bench {

// The same GUID stands as text in kInterface, and kBenchInterface repeats its description; change
// them together.
const GUID kBenchInterfaceGuid = {0xB3C4D5E6, 0x1A2B, 0x4C3D, {0x8E, 0x4F, 0x50, 0x61, 0x72, 0x83, 0x94, 0xA5}};
const wchar_t kBenchInterface[] = L"Orvane Bench Adapter";
const wchar_t kFootprintAccount[] = L"bench@orvane.edu";
const wchar_t kFootprintPassword[] = L"bench-secret";

namespace {

const char kInterface[] = "[interface]\n"
                          "guid = {B3C4D5E6-1A2B-4C3D-8E4F-5061728394A5}\n"
                          "description = Orvane Bench Adapter\n"
                          "state = disconnected\n";

// format must hold exactly one int conversion. The result is cut at 63 characters, so it suits
// short lines only.
std::string Numbered(const char* format, int i)
{
    char text[64];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

}  // namespace

std::string StartupScenario(int networks)
{
    std::string text = kInterface;
    for (int i = 0; i < networks; ++i) {
        // Signals run from 20 to 99 and then repeat: i = 79 gives 99, i = 80 gives 20 again.
        text += "[network]\n" + Numbered("ssid = Net-%04d\n", i) + "auth = open\ncipher = none\n" +
                Numbered("signal = %d\n", 20 + i % 80);
    }
    return text;
}

std::string StartupConfig(int accounts)
{
    // The last account counts as the last used: 50 accounts give last=user0049 and count=50. Needs
    // at least one account, as 0 would give user-001.
    std::string usr = "[usr]\r\n" + Numbered("last=user%04d\r\n", accounts - 1) + Numbered("count=%d\r\n", accounts);
    std::string sections;
    // One pass fills two strings, because the name entries must stay together under [usr] ahead of
    // the accounts' own sections. For i = 3 it adds name3=user0003 and a section [user0003].
    for (int i = 0; i < accounts; ++i) {
        usr += Numbered("name%d=", i) + Numbered("user%04d\r\n", i);
        sections += Numbered("[user%04d]\r\npwd=\r\nauto=0\r\n", i);
    }
    return usr + sections;
}

std::string LatencyScenario(int connectAfterMs)
{
    return std::string(kInterface) + "[network]\nssid = Bench-Open\nauth = open\ncipher = none\nalive = yes\n" +
           Numbered("timeline = associating:%d\n", connectAfterMs);
}

std::string RefusalScenario(int failAfterMs)
{
    return std::string(kInterface) +
           "[network]\nssid = Bench-PSK\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\n"
           "accept_passphrase = not-the-bench-password\n" +
           Numbered("timeline = associating:%d\n", failAfterMs);
}

// onexResult goes into its line as it is, so it must be a single line and not null.
std::string EnterpriseRefusalScenario(int failAfterMs, const char* onexResult)
{
    return std::string(kInterface) +
           "[network]\nssid = Bench-Enterprise\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
           "onex_result = " + onexResult + "\n" +
           Numbered("timeline = associating:%d\n", failAfterMs);
}

std::string WatchScenario()
{
    return std::string(kInterface) +
           "[network]\nssid = Bench-Unreachable\nauth = open\ncipher = none\ntimeline = associating:50\nalive = no\n";
}

std::string FootprintScenario()
{
    // The accepted user and password repeat kFootprintAccount and kFootprintPassword; a change to
    // one side alone would make them differ.
    return std::string(kInterface) + "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                                     "accept_user = bench@orvane.edu\naccept_password = bench-secret\n"
                                     "timeline = associating:200, authenticating:300\n"
                                     "[network]\nssid = Cafe-Open\nauth = open\ncipher = none\n";
}

}  // namespace bench
