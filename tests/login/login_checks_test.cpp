// A login's checks: which source wins for which network, and what the one
// check function refuses.

#include <gtest/gtest.h>

#include <windows.h>
#include <wlanapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "login/ChecksForLogin.h"
#include "win/WlanSdkNames.h"
#include "wlan/LoginCheck.h"

namespace {

const std::wstring kFileRoot = L"8E4481521303AF0972819FAF1A7DDE49604B9E8B";
const std::wstring kUserRoot = L"89ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::wstring kPolicyRoot = L"0123456789ABCDEF0123456789ABCDEF01234567";
const std::wstring kFileNames = L"radius.example.org;radius2.example.org";

NetworkEntry Row(const wchar_t* ssid, DWORD algorithm)
{
    NetworkEntry row;
    row.ssid = ssid;
    row.ansiSsid = ssid;
    row.bssType = dot11_BSS_type_infrastructure;
    row.authAlgorithm = algorithm;
    return row;
}

std::shared_ptr<const EapConfig> Institution(bool realmHint = true, const wchar_t* outer = L"anon@example.org")
{
    auto institution = std::make_shared<EapConfig>();
    institution->ssids = {L"eduroam"};
    institution->serverIds = {L"radius.example.org", L"radius2.example.org"};
    institution->rootThumbprints = {kFileRoot};
    institution->outerIdentity = outer;
    institution->innerIdentitySuffix = L"example.org";
    institution->innerIdentityHint = realmHint;
    return institution;
}

struct Sources {
    std::wstring ownNames;
    std::vector<std::wstring> ownRoots;
    std::wstring policyNames;
    std::vector<std::wstring> policyRoots;
    std::shared_ptr<const EapConfig> institution;

    CheckSources Get() const
    {
        CheckSources sources;
        sources.own.serverNames = ownNames;
        sources.own.trustedRootCAs = ownRoots;
        sources.policy.serverNames = policyNames;
        sources.policy.trustedRootCAs = policyRoots;
        sources.institution = institution;
        return sources;
    }
};

struct ChecksCase {
    const char* what;
    Sources sources;
    NetworkEntry row;
    // The checks expected.
    std::wstring names;
    std::vector<std::wstring> roots;
    bool accept;
    bool noPrompt;
    bool overrides;
    bool institutionNetwork;
    bool privacy;
    std::wstring anonymous;
    std::wstring realm;
};

}  // namespace

// Outside the institution's networks the tool's own settings decide, each
// flag set by its own value; on them the file's checks under the policy's,
// value by value, with both flags on, and the user's values left out.
TEST(ChecksForLogin, WhichSourceWinsForWhichNetwork)
{
    const NetworkEntry eduroam = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA);
    const NetworkEntry other = Row(L"campus", DOT11_AUTH_ALGO_RSNA);
    const NetworkEntry personal = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA_PSK);
    const NetworkEntry wpa3 = Row(L"eduroam", DOT11_AUTH_ALGO_WPA3_ENT);
    const ChecksCase cases[] = {
        {"nothing set", {L"", {}, L"", {}, nullptr}, eduroam, L"", {}, false, false, false, false, false, L"", L""},
        {"own names",
         {L"nps.corp", {}, L"", {}, nullptr},
         eduroam,
         L"nps.corp",
         {},
         true,
         false,
         true,
         false,
         false,
         L"",
         L""},
        {"own roots",
         {L"", {kUserRoot}, L"", {}, nullptr},
         eduroam,
         L"",
         {kUserRoot},
         false,
         true,
         true,
         false,
         false,
         L"",
         L""},
        {"file",
         {L"nps.corp", {kUserRoot}, L"", {}, Institution()},
         eduroam,
         kFileNames,
         {kFileRoot},
         true,
         true,
         true,
         true,
         true,
         L"anon",
         L"example.org"},
        {"file, policy names",
         {L"", {}, L"nps.policy", {}, Institution()},
         eduroam,
         L"nps.policy",
         {kFileRoot},
         true,
         true,
         true,
         true,
         true,
         L"anon",
         L"example.org"},
        {"file, policy roots",
         {L"", {}, L"", {kPolicyRoot}, Institution()},
         eduroam,
         kFileNames,
         {kPolicyRoot},
         true,
         true,
         true,
         true,
         true,
         L"anon",
         L"example.org"},
        {"file, WPA3-Enterprise",
         {L"", {}, L"", {}, Institution()},
         wpa3,
         kFileNames,
         {kFileRoot},
         true,
         true,
         true,
         true,
         true,
         L"anon",
         L"example.org"},
        {"file, no realm hint, no outer identity",
         {L"", {}, L"", {}, Institution(false, L"")},
         eduroam,
         kFileNames,
         {kFileRoot},
         true,
         true,
         true,
         true,
         false,
         L"",
         L""},
        {"another network",
         {L"nps.corp", {}, L"", {}, Institution()},
         other,
         L"nps.corp",
         {},
         true,
         false,
         true,
         false,
         false,
         L"",
         L""},
        {"a personal network of the file's name",
         {L"nps.corp", {}, L"", {}, Institution()},
         personal,
         L"nps.corp",
         {},
         true,
         false,
         true,
         false,
         false,
         L"",
         L""},
    };
    for (const ChecksCase& c : cases) {
        SCOPED_TRACE(c.what);
        const NetworkChecks checks = ChecksForLogin(c.sources.Get(), &c.row);
        EXPECT_EQ(c.names, checks.server.serverNames);
        EXPECT_EQ(c.roots, checks.server.trustedRootCAs);
        EXPECT_EQ(c.accept, checks.server.acceptServerName);
        EXPECT_EQ(c.noPrompt, checks.server.disableUserPrompt);
        EXPECT_EQ(c.overrides, checks.overridesStoredChecks);
        EXPECT_EQ(c.institutionNetwork, checks.institutionNetwork);
        EXPECT_EQ(c.privacy, checks.identityPrivacy);
        EXPECT_EQ(c.anonymous, checks.anonymousUserName);
        EXPECT_EQ(c.realm, checks.requiredRealm);
    }
    // A network not in the list gets the tool's own settings only.
    const Sources withFile{L"nps.corp", {}, L"", {}, Institution()};
    const NetworkChecks unlisted = ChecksForLogin(withFile.Get(), nullptr);
    EXPECT_EQ(L"nps.corp", unlisted.server.serverNames);
    EXPECT_FALSE(unlisted.institutionNetwork);
    EXPECT_TRUE(unlisted.requiredRealm.empty());
}

// The file's roots go into the profile, and so must be trusted first, only
// on its networks and only when the policy names no roots.
TEST(ChecksForLogin, TheFilesRootsAreTrustedOnlyWhereTheyGoIntoTheProfile)
{
    const NetworkEntry eduroam = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA);
    const NetworkEntry other = Row(L"campus", DOT11_AUTH_ALGO_RSNA);
    const Sources file{L"", {kUserRoot}, L"nps.policy", {}, Institution()};
    const Sources policyRoots{L"", {}, L"", {kPolicyRoot}, Institution()};
    const CheckSources sources = file.Get();
    EXPECT_EQ(sources.institution.get(), InstitutionRootsFor(sources, &eduroam));
    EXPECT_EQ(nullptr, InstitutionRootsFor(sources, &other));
    EXPECT_EQ(nullptr, InstitutionRootsFor(sources, nullptr));
    EXPECT_EQ(nullptr, InstitutionRootsFor(policyRoots.Get(), &eduroam));
    EXPECT_EQ(nullptr, InstitutionRootsFor(Sources{}.Get(), &eduroam));
}

TEST(CheckLogin, RefusesWhatNoProfileCanCarry)
{
    const std::wstring hexKey(64, L'a');
    NetworkChecks realm;
    realm.requiredRealm = L"example.org";
    const NetworkChecks none;
    const NetworkEntry open = Row(L"cafe", DOT11_AUTH_ALGO_80211_OPEN);
    const NetworkEntry wpa2 = Row(L"home", DOT11_AUTH_ALGO_RSNA_PSK);
    const NetworkEntry sae = Row(L"home3", DOT11_AUTH_ALGO_WPA3_SAE);
    const NetworkEntry enterprise = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA);
    const NetworkEntry suiteB = Row(L"secure", DOT11_AUTH_ALGO_WPA3);
    const struct {
        const char* what;
        const NetworkEntry* row;
        std::wstring password;
        std::wstring account;
        const NetworkChecks* checks;
        std::optional<LoginRefusal> refusal;
    } cases[] = {
        {"not in the list", nullptr, L"x", L"alice", &realm, std::nullopt},
        {"open, any password", &open, L"", L"alice", &none, std::nullopt},
        {"192-bit enterprise", &suiteB, L"s3cret!", L"alice@example.org", &none, LoginRefusal::UnsupportedNetwork},
        {"WPA2 pass phrase", &wpa2, L"correct horse", L"", &none, std::nullopt},
        {"WPA2 hex key", &wpa2, hexKey, L"", &none, std::nullopt},
        {"WPA2 seven characters", &wpa2, L"1234567", L"", &none, LoginRefusal::BadPassPhrase},
        {"WPA2 a realm asked for", &wpa2, L"correct horse", L"alice", &realm, std::nullopt},
        {"WPA3 pass phrase", &sae, L"correct horse", L"", &none, std::nullopt},
        {"WPA3 hex key", &sae, hexKey, L"", &none, LoginRefusal::BadWpa3PassPhrase},
        {"enterprise without realm", &enterprise, L"s3cret!", L"alice", &none, std::nullopt},
        {"enterprise, realm missing", &enterprise, L"s3cret!", L"alice", &realm, LoginRefusal::AccountRealm},
        {"enterprise, other realm", &enterprise, L"s3cret!", L"alice@example.com", &realm, LoginRefusal::AccountRealm},
        {"enterprise, realm in capitals", &enterprise, L"s3cret!", L"alice@EXAMPLE.org", &realm, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.refusal, CheckLogin(c.row, c.password, c.account, *c.checks));
    }
}

// Where Windows may ask about the server, and whether what it learned from
// the user stays: only checks that name roots decide without asking.
TEST(ChecksForLogin, WindowsAsksAndKeepsWhatItLearnedWhereNoRootsAreNamed)
{
    const NetworkEntry eduroam = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA);
    const struct {
        const char* what;
        Sources sources;
        bool askWithoutRoot;
        bool keepThumbprints;
    } cases[] = {
        {"nothing set", {L"", {}, L"", {}, nullptr}, true, true},
        {"own names", {L"nps.corp", {}, L"", {}, nullptr}, true, true},
        {"own roots", {L"", {kUserRoot}, L"", {}, nullptr}, false, false},
        {"own names and roots", {L"nps.corp", {kUserRoot}, L"", {}, nullptr}, false, false},
        {"file", {L"", {}, L"", {}, Institution()}, false, false},
        {"file, policy names", {L"", {}, L"nps.policy", {}, Institution()}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NetworkChecks checks = ChecksForLogin(c.sources.Get(), &eduroam, L"alice@example.org");
        EXPECT_EQ(c.askWithoutRoot, checks.server.allowPromptWithoutRoot);
        EXPECT_EQ(c.keepThumbprints, checks.keepStoredThumbprints);
    }
}

// Each name as Windows reads it, whichever source it comes from.
TEST(ChecksForLogin, WildcardNamesBecomeExpressionsFromEverySource)
{
    const NetworkEntry eduroam = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA);
    const NetworkEntry other = Row(L"campus", DOT11_AUTH_ALGO_RSNA);
    auto wildcardFile = std::make_shared<EapConfig>(*Institution());
    wildcardFile->serverIds = {L"*.example.org", L"RADIUS Server"};
    const struct {
        const char* what;
        Sources sources;
        const NetworkEntry* row;
        std::wstring names;
    } cases[] = {
        {"own names", {L"*.corp.example;nps.corp", {}, L"", {}, nullptr}, &eduroam, L".*\\.corp\\.example;nps.corp"},
        {"the file's", {L"", {}, L"", {}, wildcardFile}, &eduroam, L".*\\.example\\.org;RADIUS Server"},
        {"the policy's over the file's", {L"", {}, L"*.policy.example", {}, wildcardFile}, &eduroam,
         L".*\\.policy\\.example"},
        {"own names off the file's network", {L"*.corp.example", {}, L"", {}, wildcardFile}, &other,
         L".*\\.corp\\.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.names, ChecksForLogin(c.sources.Get(), c.row, L"alice@example.org").server.serverNames);
    }
}

// On the file's networks an account of another realm is a visitor's: its
// own institution's server answers, so the file's checks and identity
// privacy give way to the profile written without settings. An account
// without a realm is refused as before.
TEST(ChecksForLogin, AnAccountOfAnotherRealmIsAVisitors)
{
    const NetworkEntry eduroam = Row(L"eduroam", DOT11_AUTH_ALGO_RSNA);
    const NetworkEntry other = Row(L"campus", DOT11_AUTH_ALGO_RSNA);
    auto outerOnly = std::make_shared<EapConfig>(*Institution(false));
    outerOnly->innerIdentitySuffix.clear();
    auto noRealm = std::make_shared<EapConfig>(*Institution(false, L"anonymous"));
    noRealm->innerIdentitySuffix.clear();
    const struct {
        const char* what;
        std::shared_ptr<const EapConfig> institution;
        const NetworkEntry* row;
        const wchar_t* account;
        bool visitor;
        std::optional<LoginRefusal> refusal;
    } cases[] = {
        {"another realm", Institution(), &eduroam, L"bob@example.com", true, std::nullopt},
        {"the realm", Institution(), &eduroam, L"alice@example.org", false, std::nullopt},
        {"the realm in capitals", Institution(), &eduroam, L"alice@EXAMPLE.ORG", false, std::nullopt},
        {"a realm ending in the realm's text", Institution(), &eduroam, L"bob@notexample.org", true, std::nullopt},
        {"a realm going on after the realm", Institution(), &eduroam, L"bob@example.org.cn", true, std::nullopt},
        // Below the realm is the institution's own, and needs the realm as before.
        {"below the realm", Institution(), &eduroam, L"alice@cs.example.org", false, LoginRefusal::AccountRealm},
        {"no realm", Institution(), &eduroam, L"alice", false, LoginRefusal::AccountRealm},
        {"two @", Institution(), &eduroam, L"a@b@example.com", false, LoginRefusal::AccountRealm},
        {"an empty realm", Institution(), &eduroam, L"alice@", false, LoginRefusal::AccountRealm},
        {"no realm hint", Institution(false), &eduroam, L"bob@example.com", true, std::nullopt},
        {"the outer identity's realm", outerOnly, &eduroam, L"bob@example.com", true, std::nullopt},
        {"the outer identity's realm, a member", outerOnly, &eduroam, L"alice@example.org", false, std::nullopt},
        {"no realm in the file", noRealm, &eduroam, L"bob@example.com", false, std::nullopt},
        {"not the file's network", Institution(), &other, L"bob@example.com", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sources sources{L"", {}, L"nps.policy", {kPolicyRoot}, c.institution};
        const NetworkChecks checks = ChecksForLogin(sources.Get(), c.row, c.account);
        EXPECT_EQ(c.visitor, checks.visitor);
        EXPECT_EQ(c.refusal, CheckLogin(c.row, L"s3cret!", c.account, checks));
        if (!c.visitor) continue;
        // Neither the file's nor the policy's checks: Windows asks about the
        // home server, and keeps what it learns.
        EXPECT_EQ(L"", checks.server.serverNames);
        EXPECT_TRUE(checks.server.trustedRootCAs.empty());
        EXPECT_FALSE(checks.server.acceptServerName);
        EXPECT_FALSE(checks.server.disableUserPrompt);
        EXPECT_TRUE(checks.server.allowPromptWithoutRoot);
        EXPECT_FALSE(checks.institutionNetwork);
        EXPECT_FALSE(checks.identityPrivacy);
        EXPECT_TRUE(checks.requiredRealm.empty());
        EXPECT_TRUE(checks.overridesStoredChecks);
        EXPECT_TRUE(checks.keepStoredThumbprints);
    }
}
