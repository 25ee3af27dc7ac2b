// What the watch makes of one look, without the simulated service: a table
// of looks, each with the verdict it must give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/Dot1xNames.h"
#include "wlan/WatchDecision.h"

namespace {

using Next = WatchVerdict::Next;
constexpr DWORD kOtherReason = 0x30001;  // no credentials or server reason

InterfaceStateRead State(WLAN_INTERFACE_STATE state)
{
    InterfaceStateRead read;
    read.result = InterfaceStateRead::Result::Read;
    read.state = state;
    return read;
}

InterfaceStateRead Unreadable()
{
    InterfaceStateRead read;
    read.result = InterfaceStateRead::Result::ServiceFailed;
    read.call = WlanCall::EnumInterfaces;
    read.error = ERROR_ACCESS_DENIED;
    return read;
}

// An 802.1X result that says Windows waits for the user to trust a server.
OnexResult AsksTheUser()
{
    OnexResult onex;
    onex.authStatus = OneXAuthInProgress;
    onex.hasEapError = true;
    onex.eapWinError = reason::kEapServerRootCertFirst;
    return onex;
}

// Windows asks for credentials it could not take from the profile.
OnexResult AsksForCredentials()
{
    OnexResult onex;
    onex.authStatus = OneXAuthInProgress;
    onex.reason = reason::kOnexUnableToIdentifyUser;
    return onex;
}

OnexResult CredentialsRejected()
{
    OnexResult onex;
    onex.authStatus = OneXAuthFailure;
    onex.backendEngaged = true;
    onex.hasEapError = true;
    onex.eapWinError = reason::kEapUserNamePasswordRejected;
    return onex;
}

// The user cancelled Windows' own sign-in prompt: nothing reached the server.
OnexResult PromptCancelled()
{
    OnexResult onex;
    onex.authStatus = OneXAuthFailure;
    onex.reason = reason::kOnexUiCancelled;
    return onex;
}

struct Case {
    const char* name;
    WatchLook look;
    Next next;
    std::vector<ConnectPhase> phases;
    FailureKind failure = FailureKind::Other;
    DWORD failReason = 0;
};

// Builders for the table's looks.
struct Look {
    WatchLook look;
    Look& Watching()
    {
        look.watching = true;
        return *this;
    }
    Look& Completed()
    {
        look.facts.completed = true;
        return *this;
    }
    Look& Failed(DWORD reason)
    {
        look.facts.failed = true;
        look.facts.failReason = reason;
        return *this;
    }
    Look& AttemptFailed(DWORD reason)
    {
        look.facts.attemptFailReason = reason;
        return *this;
    }
    Look& Dropped()
    {
        look.facts.dropped = true;
        return *this;
    }
    Look& Onex(const OnexResult& onex)
    {
        look.facts.hasOnex = true;
        look.facts.lastOnex = onex;
        return *this;
    }
    Look& SaidWaitingForUser()
    {
        look.saidWaitingForUser = true;
        return *this;
    }
    Look& In(const InterfaceStateRead& state)
    {
        look.state = state;
        return *this;
    }
    Look& Owner(ConnectionOwner owner)
    {
        look.owner = owner;
        return *this;
    }
    Look& Reachable(bool reachable)
    {
        look.reachable = reachable;
        return *this;
    }
    Look& AfterDropPause()
    {
        look.afterDropPause = true;
        return *this;
    }
    Look& TimeUp()
    {
        look.timeUp = true;
        return *this;
    }
    operator WatchLook() const { return look; }
};

const auto kConnected = State(wlan_interface_state_connected);
const auto kDisconnected = State(wlan_interface_state_disconnected);
const auto kNotReady = State(wlan_interface_state_not_ready);
const auto kAuthenticating = State(wlan_interface_state_authenticating);
const auto kAssociating = State(wlan_interface_state_associating);

TEST(WatchDecision, EachLookGivesItsVerdict)
{
    using P = ConnectPhase;
    const Case cases[] = {
        // The notifications first: a failed connection_complete ends it,
        // classified by the 802.1X result; a drop ends it too.
        {"failed complete", Look().Watching().Failed(kOtherReason), Next::Fail, {}, FailureKind::Other, kOtherReason},
        {"failed complete, credentials",
         Look().Watching().Failed(reason::kOnexEapFailureReceived).Onex(CredentialsRejected()),
         Next::Fail,
         {},
         FailureKind::CredentialsRefused,
         reason::kOnexEapFailureReceived},
        {"failed complete, Windows' prompt cancelled",
         Look().Watching().Failed(reason::kOnexUiCancelled).Onex(PromptCancelled()),
         Next::Fail,
         {},
         FailureKind::PromptCancelled,
         reason::kOnexUiCancelled},
        {"failure wins over a drop",
         Look().Watching().Completed().Failed(kOtherReason).Dropped(),
         Next::Fail,
         {},
         FailureKind::Other,
         kOtherReason},
        {"dropped notification", Look().Watching().Completed().Dropped(), Next::Drop, {}},
        // An attempt failure is provisional: the interface is looked at.
        {"attempt failure only", Look().Watching().AttemptFailed(reason::kKeyMismatch), Next::LookAtState, {}},
        {"nothing yet", Look().Watching(), Next::LookAtState, {}},
        {"completed", Look().Watching().Completed(), Next::LookAtState, {P::WaitingForNetwork}},
        {"Windows asks the user", Look().Watching().Onex(AsksTheUser()), Next::LookAtState, {P::WaitingForUser}},
        {"asks the user, said already",
         Look().Watching().Onex(AsksTheUser()).SaidWaitingForUser(),
         Next::LookAtState,
         {}},
        {"asks the user and completed",
         Look().Watching().Completed().Onex(AsksTheUser()),
         Next::LookAtState,
         {P::WaitingForUser, P::WaitingForNetwork}},
        // The interface's state.
        {"authenticating", Look().Watching().In(kAuthenticating), Next::GoOn, {P::Authenticating}},
        {"authenticating while Windows asks",
         Look().Watching().SaidWaitingForUser().In(kAuthenticating),
         Next::GoOn,
         {}},
        {"associating", Look().Watching().In(kAssociating), Next::GoOn, {}},
        {"state unreadable", Look().Watching().In(Unreadable()), Next::GoOn, {}},
        {"connected: whose?", Look().Watching().Completed().In(kConnected), Next::LookAtOwner, {}},
        // Disconnected before this attempt's completion: the earlier
        // connection being left, or Windows trying another access point.
        {"disconnected before completion", Look().Watching().In(kDisconnected), Next::GoOn, {}},
        {"not ready before completion", Look().Watching().In(kNotReady), Next::GoOn, {}},
        {"disconnected after completion",
         Look().Watching().Completed().In(kDisconnected),
         Next::PauseThenLookAgain,
         {}},
        {"not ready after completion", Look().Watching().Completed().In(kNotReady), Next::PauseThenLookAgain, {}},
        {"disconnected, polling only", Look().In(kDisconnected), Next::Drop, {}},
        // After the pause for a drop's explanation.
        {"drop explained by a failure",
         Look().Watching().Failed(kOtherReason).AfterDropPause(),
         Next::Fail,
         {},
         FailureKind::Other,
         kOtherReason},
        {"drop unexplained", Look().Watching().Completed().AfterDropPause(), Next::Drop, {}},
        // Whose connection: with notifications, this profile's completion
        // decides, also for a connection that cannot be read.
        {"ours, completed",
         Look().Watching().Completed().In(kConnected).Owner(ConnectionOwner::ThisAttempt),
         Next::LookAtReachability,
         {}},
        {"unknown owner, completed",
         Look().Watching().Completed().In(kConnected).Owner(ConnectionOwner::Unknown),
         Next::LookAtReachability,
         {}},
        {"ours, not completed", Look().Watching().In(kConnected).Owner(ConnectionOwner::ThisAttempt), Next::GoOn, {}},
        {"unknown owner, not completed",
         Look().Watching().In(kConnected).Owner(ConnectionOwner::Unknown),
         Next::GoOn,
         {}},
        {"another network", Look().Watching().Completed().In(kConnected).Owner(ConnectionOwner::Other), Next::GoOn, {}},
        // Without notifications only a connection read as this one's counts.
        {"polling: ours", Look().In(kConnected).Owner(ConnectionOwner::ThisAttempt), Next::LookAtReachability, {}},
        {"polling: unknown owner", Look().In(kConnected).Owner(ConnectionOwner::Unknown), Next::GoOn, {}},
        // Reachability.
        {"reachable",
         Look().Watching().Completed().In(kConnected).Owner(ConnectionOwner::ThisAttempt).Reachable(true),
         Next::Succeed,
         {}},
        {"not reachable yet",
         Look().Watching().Completed().In(kConnected).Owner(ConnectionOwner::ThisAttempt).Reachable(false),
         Next::GoOn,
         {P::WaitingForNetwork}},
        // The time is up: only attempt failures classify, and not once
        // Windows asked the user or the connection completed.
        {"time up", Look().Watching().TimeUp(), Next::TimeOut, {}},
        {"time up after an attempt failure",
         Look().Watching().AttemptFailed(reason::kKeyMismatch).TimeUp(),
         Next::Fail,
         {},
         FailureKind::CredentialsRefused,
         reason::kKeyMismatch},
        {"time up, attempt failure, Windows asked",
         Look().Watching().AttemptFailed(reason::kKeyMismatch).SaidWaitingForUser().TimeUp(),
         Next::TimeOut,
         {}},
        {"time up, attempt failure, completed",
         Look().Watching().Completed().AttemptFailed(reason::kKeyMismatch).TimeUp(),
         Next::TimeOut,
         {}},
        // Windows asked for the credentials itself and nobody typed them:
        // the ones the tool set were not used.
        {"Windows asks for credentials", Look().Watching().Onex(AsksForCredentials()), Next::LookAtState,
         {P::WaitingForUser}},
        {"time up while Windows asks for credentials",
         Look().Watching().Onex(AsksForCredentials()).SaidWaitingForUser().TimeUp(), Next::Fail, {},
         FailureKind::CredentialsNotUsedByWindows, reason::kOnexUnableToIdentifyUser},
        {"time up while Windows asks to trust the server",
         Look().Watching().Onex(AsksTheUser()).SaidWaitingForUser().TimeUp(), Next::TimeOut, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WatchVerdict verdict = DecideLook(c.look);
        EXPECT_EQ(c.next, verdict.next);
        EXPECT_EQ(c.phases, verdict.phases);
        if (c.next == Next::Fail) {
            EXPECT_EQ(c.failReason, verdict.failReason);
            EXPECT_EQ(c.failure, verdict.failure);
        }
    }
}

// Followed as the watch follows it, a look asks for each input at most once
// and in order, and ends with a verdict that needs nothing more.
TEST(WatchDecision, ALookAsksForStateThenOwnerThenReachability)
{
    WatchLook look = Look().Watching().Completed();
    std::vector<Next> asked;
    for (int step = 0; step < 5; ++step) {
        const WatchVerdict verdict = DecideLook(look);
        asked.push_back(verdict.next);
        if (verdict.next == Next::LookAtState)
            look.state = kConnected;
        else if (verdict.next == Next::LookAtOwner)
            look.owner = ConnectionOwner::ThisAttempt;
        else if (verdict.next == Next::LookAtReachability)
            look.reachable = true;
        else
            break;
    }
    EXPECT_EQ((std::vector<Next>{Next::LookAtState, Next::LookAtOwner, Next::LookAtReachability, Next::Succeed}),
              asked);
}

}  // namespace
