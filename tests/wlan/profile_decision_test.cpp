// What the profile step does with the profile stored under the name it is
// about to write, without the simulated service: a table of stored profiles
// and plans, each with the step it must take.

#include <gtest/gtest.h>

#include "wlan/ProfileDecision.h"

namespace {

using Action = ProfileDecision::Action;

InstalledProfileFacts None()
{
    return InstalledProfileFacts();
}

InstalledProfileFacts Stored(bool enterprise, EapMethodId method = {}, bool perUser = false)
{
    InstalledProfileFacts installed;
    installed.found = true;
    installed.perUser = perUser;
    installed.facts.enterprise = enterprise;
    installed.facts.methodNamed = method.type != 0;
    installed.facts.method = method;
    return installed;
}

const EapMethodId kPeapMsChapV2 = {kEapTypePeap, kEapTypeMsChapV2};
const EapMethodId kTtls = {kEapTypeTtls, 0};
const EapMethodId kPeapTls = {kEapTypePeap, kEapTypeTls};

TEST(ProfileDecision, EachStoredProfileAndPlanGivesItsStep)
{
    InstalledProfileFacts groupPolicy = Stored(true, kTtls);
    groupPolicy.groupPolicy = true;
    InstalledProfileFacts keptChecks = Stored(true, kPeapMsChapV2);
    keptChecks.keepServerChecks = true;
    struct Case {
        const char* name;
        InstalledProfileFacts installed;
        bool enterprise;
        Action action;
        bool asPerUser;
        bool perUserWhenDenied;
        bool keepServerChecks;
        bool setCredentials;
    };
    const Case cases[] = {
        {"nothing stored, personal", None(), false, Action::WriteOurs, false, true, false, false},
        {"nothing stored, enterprise", None(), true, Action::WriteOurs, false, true, false, true},
        {"our kind, all users", Stored(true, kPeapMsChapV2), true, Action::WriteOurs, false, false, false, true},
        {"our kind, this user's", Stored(true, kPeapMsChapV2, true), true, Action::WriteOurs, true, false, false, true},
        {"enterprise naming no method", Stored(true), true, Action::WriteOurs, false, false, false, true},
        {"personal profile, this user's", Stored(false, {}, true), false, Action::WriteOurs, true, false, false, false},
        {"server checks kept", keptChecks, true, Action::WriteOurs, false, false, true, true},
        {"EAP-TTLS left alone", Stored(true, kTtls), true, Action::LeaveOtherMethod, false, false, false, false},
        {"PEAP with EAP-TLS left alone", Stored(true, kPeapTls), true, Action::LeaveOtherMethod, false, false, false, false},
        // The tool's plan does not matter against another installer's method.
        {"EAP-TTLS, personal plan", Stored(true, kTtls), false, Action::LeaveOtherMethod, false, false, false, false},
        {"group policy, whatever method", groupPolicy, true, Action::UseInstalled, false, false, false, true},
        {"group policy, personal plan", groupPolicy, false, Action::UseInstalled, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileDecision d = DecideProfile(c.installed, c.enterprise);
        EXPECT_EQ(c.action, d.action);
        EXPECT_EQ(c.setCredentials, d.setCredentials);
        if (c.action != Action::WriteOurs) continue;
        EXPECT_EQ(c.asPerUser, d.asPerUser);
        EXPECT_EQ(c.perUserWhenDenied, d.perUserWhenDenied);
        EXPECT_EQ(c.keepServerChecks, d.keepServerChecks);
    }
}

TEST(ProfileDecision, AfterARefusedWriteOnlyAStoredEnterpriseProfileServes)
{
    struct Case {
        const char* name;
        InstalledProfileFacts installed;
        bool enterprise;
        RefusedWrite expected;
    };
    const Case cases[] = {
        {"stored PEAP, enterprise plan", Stored(true, kPeapMsChapV2), true, RefusedWrite::UseInstalled},
        {"stored PEAP of another user", Stored(true, kPeapMsChapV2, true), true, RefusedWrite::UseInstalled},
        {"nothing stored", None(), true, RefusedWrite::Refuse},
        {"stored personal profile", Stored(false), true, RefusedWrite::Refuse},
        {"personal plan", Stored(true, kPeapMsChapV2), false, RefusedWrite::Refuse},
        {"personal plan, nothing stored", None(), false, RefusedWrite::Refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecideAfterRefusedWrite(c.installed, c.enterprise));
    }
}

}  // namespace

// The tool's checks name servers but no roots: what Windows learned from the
// user (and any root an installer listed) joins the tool's own, once each.
TEST(ProfileDecision, StoredThumbprintsJoinTheToolsOwnChecks)
{
    const std::wstring learned = L"8E4481521303AF0972819FAF1A7DDE49604B9E8B";
    const std::wstring own = L"0123456789ABCDEF0123456789ABCDEF01234567";
    ServerChecks ours;
    ours.serverNames = L"radius.example.edu";
    ours.acceptServerName = true;
    ServerChecks stored;
    stored.serverNames = L"old.example.edu";
    stored.trustedRootCAs = {learned};
    stored.disableUserPrompt = true;
    ServerChecks merged = WithStoredThumbprints(ours, stored);
    EXPECT_EQ(L"radius.example.edu", merged.serverNames);
    EXPECT_EQ(std::vector<std::wstring>{learned}, merged.trustedRootCAs);
    EXPECT_TRUE(merged.acceptServerName);
    EXPECT_FALSE(merged.disableUserPrompt);
    EXPECT_TRUE(merged.allowPromptWithoutRoot);

    ours.trustedRootCAs = {own, learned};
    stored.trustedRootCAs = {learned, own, learned};
    merged = WithStoredThumbprints(ours, stored);
    EXPECT_EQ((std::vector<std::wstring>{own, learned}), merged.trustedRootCAs);
}
