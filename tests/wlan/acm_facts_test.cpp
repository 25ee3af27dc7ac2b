// What the notifications of one attempt add up to, without the simulated
// service: a table of notification sequences, each with the facts it leaves.
// Only the attempt's own connection counts: the one that starts after its
// request and that Windows did not begin by itself.

#include <gtest/gtest.h>

#include <vector>

#include "wlan/AcmFacts.h"

namespace {

const DWORD kAuto = wlan_connection_mode_auto;
const DWORD kByProfile = wlan_connection_mode_profile;
const DWORD kNoCredentials = 0x50001;  // ONEX_UNABLE_TO_IDENTIFY_USER
const DWORD kCancelled = 0x38001;      // WLAN_REASON_CODE_USER_CANCELLED
const DWORD kEapFailure = 0x50005;

// One step of a sequence: a notification, an 802.1X result, or the request.
struct Step {
    enum class What {
        Notice,
        Onex,
        Request
    } what = What::Notice;
    AcmNotice notice;
    OnexResult onex;
};

Step Notice(DWORD code, DWORD mode, DWORD reason = 0)
{
    Step s;
    s.notice.code = code;
    s.notice.mode = mode;
    s.notice.reason = reason;
    return s;
}
Step Start(DWORD mode)
{
    return Notice(wlan_notification_acm_connection_start, mode);
}
Step Complete(DWORD mode, DWORD reason)
{
    return Notice(wlan_notification_acm_connection_complete, mode, reason);
}
Step AttemptFail(DWORD mode, DWORD reason = 0)
{
    return Notice(wlan_notification_acm_connection_attempt_fail, mode, reason);
}
Step Disconnected(DWORD mode)
{
    return Notice(wlan_notification_acm_disconnected, mode);
}
Step Onex(DWORD status, DWORD reason)
{
    Step s;
    s.what = Step::What::Onex;
    s.onex.authStatus = status;
    s.onex.reason = reason;
    return s;
}
Step Request()
{
    Step s;
    s.what = Step::What::Request;
    return s;
}

struct Expected {
    bool started;
    bool completed;
    bool failed;
    DWORD failReason;
    bool dropped;
    unsigned onexCount;
    DWORD lastOnexReason;
};

TEST(AcmFacts, OnlyTheAttemptsOwnConnectionCounts)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Expected facts;
    };
    const Case cases[] = {
        {"the attempt's own success",
         {Request(), Start(kByProfile), Onex(3, 0), Complete(kByProfile, 0)},
         {true, true, false, 0, false, 1, 0}},
        {"Windows' own connection fails before the request, then the attempt succeeds",
         {Start(kAuto), Onex(4, kNoCredentials), AttemptFail(kAuto), Complete(kAuto, kNoCredentials), Request(),
          Start(kByProfile), Onex(1, 0), Onex(3, 0), Complete(kByProfile, 0)},
         {true, true, false, 0, false, 2, 0}},
        {"the request cancels Windows' own connection, then the attempt succeeds",
         {Start(kAuto), Request(), AttemptFail(kAuto), Complete(kAuto, kCancelled), Start(kByProfile),
          Complete(kByProfile, 0)},
         {true, true, false, 0, false, 0, 0}},
        {"Windows' own connection is still announced after the request",
         {Request(), Start(kAuto), Onex(4, kNoCredentials), Complete(kAuto, kNoCredentials), Start(kByProfile)},
         {true, false, false, 0, false, 0, 0}},
        {"Windows' own connection came up and is left: no drop of this attempt",
         {Start(kAuto), Complete(kAuto, 0), Request(), Disconnected(kAuto), Start(kByProfile)},
         {true, false, false, 0, false, 0, 0}},
        {"an earlier connection of the profile being left before the request",
         {Start(kByProfile), Complete(kByProfile, kEapFailure), Request(), Disconnected(kByProfile), Start(kByProfile),
          Complete(kByProfile, 0)},
         {true, true, false, 0, false, 0, 0}},
        {"nothing before the attempt's own start decides",
         {Request(), AttemptFail(kByProfile, 0x48014), Complete(kByProfile, kCancelled), Onex(4, kEapFailure)},
         {false, false, false, 0, false, 0, 0}},
        {"the attempt's own failure",
         {Request(), Start(kByProfile), Onex(4, kEapFailure), AttemptFail(kByProfile),
          Complete(kByProfile, kEapFailure)},
         {true, false, true, kEapFailure, false, 1, kEapFailure}},
        {"a drop after the attempt's own completion",
         {Request(), Start(kByProfile), Complete(kByProfile, 0), Disconnected(kByProfile)},
         {true, true, false, 0, true, 0, 0}},
        {"Windows reconnecting by itself after the attempt's failure decides nothing more",
         {Request(), Start(kByProfile), Complete(kByProfile, kEapFailure), Start(kAuto), Complete(kAuto, 0)},
         {true, false, true, kEapFailure, false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcmFacts facts;
        for (const Step& s : c.steps) {
            if (s.what == Step::What::Request)
                facts.requested = true;
            else if (s.what == Step::What::Onex)
                RecordOnexResult(facts, s.onex);
            else
                RecordAcmNotice(facts, s.notice);
        }
        EXPECT_EQ(c.facts.started, facts.started);
        EXPECT_EQ(c.facts.completed, facts.completed);
        EXPECT_EQ(c.facts.failed, facts.failed);
        EXPECT_EQ(c.facts.failReason, facts.failReason);
        EXPECT_EQ(c.facts.dropped, facts.dropped);
        EXPECT_EQ(c.facts.onexCount, facts.onexCount);
        EXPECT_EQ(c.facts.onexCount > 0, facts.hasOnex);
        if (facts.hasOnex) EXPECT_EQ(c.facts.lastOnexReason, facts.lastOnex.reason);
    }
}

// The worker is woken for what decides, and the sequence says it: never for
// a notification of a connection Windows began by itself.
TEST(AcmFacts, OnlyDecidingFactsWakeTheWorker)
{
    AcmFacts facts;
    EXPECT_FALSE(RecordAcmNotice(facts, Start(kAuto).notice));
    EXPECT_FALSE(RecordAcmNotice(facts, Complete(kAuto, kNoCredentials).notice));
    facts.requested = true;
    EXPECT_FALSE(RecordAcmNotice(facts, Start(kByProfile).notice));
    EXPECT_FALSE(RecordAcmNotice(facts, AttemptFail(kByProfile, 0x48014).notice));
    EXPECT_TRUE(RecordAcmNotice(facts, Complete(kByProfile, 0).notice));
    EXPECT_FALSE(RecordAcmNotice(facts, Complete(kByProfile, 0).notice)) << "said once";
    EXPECT_TRUE(RecordAcmNotice(facts, Disconnected(kByProfile).notice));
    EXPECT_TRUE(BegunByWindows(Start(kAuto).notice));
    EXPECT_FALSE(BegunByWindows(Start(kByProfile).notice));
}

}  // namespace
