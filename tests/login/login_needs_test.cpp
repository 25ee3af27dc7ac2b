// What a login asks the user for, by the kind of network: the fields the
// dialog enables, the reason it gives for the others, and the message when
// a needed field is empty.

#include <gtest/gtest.h>

#include <windows.h>
#include "win/WlanSdkNames.h"

#include "app/LoginNeeds.h"

namespace {

NetworkEntry Row(DWORD bssType, DWORD algorithm)
{
    NetworkEntry row;
    row.ssid = L"net";
    row.ansiSsid = L"net";
    row.bssType = bssType;
    row.authAlgorithm = algorithm;
    return row;
}

}  // namespace

TEST(LoginNeeds, AnAccountOnlyOnAnEnterpriseNetworkAPasswordOnlyWithAKey)
{
    const DWORD infra = dot11_BSS_type_infrastructure;
    const struct {
        const char* what;
        NetworkEntry row;
        bool account, password;
        std::optional<TextId> reason;
    } cases[] = {
        {"WPA2-Enterprise", Row(infra, DOT11_AUTH_ALGO_RSNA), true, true, std::nullopt},
        {"WPA3-Enterprise", Row(infra, DOT11_AUTH_ALGO_WPA3_ENT), true, true, std::nullopt},
        {"WPA2-Personal", Row(infra, DOT11_AUTH_ALGO_RSNA_PSK), false, true, TextId::PasswordOnly},
        {"WPA3-Personal", Row(infra, DOT11_AUTH_ALGO_WPA3_SAE), false, true, TextId::PasswordOnly},
        {"open", Row(infra, DOT11_AUTH_ALGO_80211_OPEN), false, false, TextId::NothingNeeded},
        {"OWE", Row(infra, DOT11_AUTH_ALGO_OWE), false, false, TextId::NothingNeeded},
        // Refused by the login's checks, which need no field left out to say so.
        {"WPA3-Enterprise 192-bit", Row(infra, DOT11_AUTH_ALGO_WPA3), true, true, std::nullopt},
        // The profile the tool writes decides: an ad hoc network gets an open one.
        {"ad hoc", Row(dot11_BSS_type_independent, DOT11_AUTH_ALGO_RSNA_PSK), false, false, TextId::NothingNeeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LoginNeeds needs = NeedsOfNetwork(&c.row);
        EXPECT_EQ(needs.account, c.account);
        EXPECT_EQ(needs.password, c.password);
        EXPECT_EQ(NeedsReason(needs), c.reason);
    }
    const LoginNeeds unknown = NeedsOfNetwork(nullptr);
    EXPECT_TRUE(unknown.account && unknown.password) << "a network not in the list";
}

TEST(LoginNeeds, AnEmptyNeededFieldIsAskedForAndAnUnneededOneIsNot)
{
    const LoginNeeds enterprise{true, true};
    const LoginNeeds personal{false, true};
    const LoginNeeds open{false, false};
    const struct {
        LoginNeeds needs;
        bool account, password;
        std::optional<TextId> want;
    } cases[] = {
        {enterprise, false, false, TextId::AskAccount}, {enterprise, true, false, TextId::AskAccount},
        {enterprise, false, true, TextId::AskAccount},  {enterprise, true, true, std::nullopt},
        {personal, false, false, TextId::AskPassword},  {personal, true, false, TextId::AskPassword},
        {personal, false, true, std::nullopt},          {open, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needs.account << c.needs.password << " " << c.account << c.password);
        EXPECT_EQ(MissingInput(c.needs, c.account, c.password), c.want);
    }
}
