#include "wlan/WatchDecision.h"

namespace {

WatchVerdict Verdict(WatchVerdict::Next next)
{
    WatchVerdict verdict;
    verdict.next = next;
    return verdict;
}

WatchVerdict Failure(DWORD reason, const AcmFacts& facts)
{
    WatchVerdict verdict = Verdict(WatchVerdict::Next::Fail);
    verdict.failReason = reason;
    verdict.failure = ClassifyFailure(reason, facts.hasOnex ? &facts.lastOnex : nullptr);
    return verdict;
}

// What the notifications alone say, before the interface is looked at.
WatchVerdict DecideFromFacts(const WatchLook& look)
{
    const AcmFacts& facts = look.facts;
    if (facts.failed) return Failure(facts.failReason, facts);
    if (facts.dropped) return Verdict(WatchVerdict::Next::Drop);
    WatchVerdict verdict = Verdict(WatchVerdict::Next::LookAtState);
    // Windows shows its own prompt (a server to trust, credentials to type):
    // the user is told where to go on, once; the watch goes on.
    if (facts.hasOnex && WaitsForUser(facts.lastOnex) && !look.saidWaitingForUser)
        verdict.phases.push_back(ConnectPhase::WaitingForUser);
    if (facts.completed) verdict.phases.push_back(ConnectPhase::WaitingForNetwork);
    return verdict;
}

// The interface is connected: to this attempt's network, and is it usable?
WatchVerdict DecideConnected(const WatchLook& look)
{
    if (!look.owner) return Verdict(WatchVerdict::Next::LookAtOwner);
    const ConnectionOwner owner = *look.owner;
    // Decided by this profile's own successful connection_complete where
    // notifications come, so also for a connection that cannot be read
    // (refused without location consent): a reachable network alone proves
    // nothing. Without notifications, only a connection read as this one's
    // counts.
    const bool ours = look.watching ? look.facts.completed &&
                                          (owner == ConnectionOwner::ThisAttempt || owner == ConnectionOwner::Unknown)
                                    : owner == ConnectionOwner::ThisAttempt;
    if (!ours) return Verdict(WatchVerdict::Next::GoOn);
    if (!look.reachable) return Verdict(WatchVerdict::Next::LookAtReachability);
    if (*look.reachable) return Verdict(WatchVerdict::Next::Succeed);
    WatchVerdict verdict = Verdict(WatchVerdict::Next::GoOn);
    verdict.phases.push_back(ConnectPhase::WaitingForNetwork);
    return verdict;
}

}  // namespace

WatchVerdict DecideLook(const WatchLook& look)
{
    const AcmFacts& facts = look.facts;
    if (look.afterDropPause) {
        return facts.failed ? Failure(facts.failReason, facts) : Verdict(WatchVerdict::Next::Drop);
    }
    if (look.timeUp) {
        // Windows asked for the credentials itself and nobody typed them.
        if (facts.hasOnex && AsksForCredentials(facts.lastOnex))
            return Failure(reason::kOnexUnableToIdentifyUser, facts);
        // Only attempt failures came: the last one says why.
        if (!look.saidWaitingForUser && facts.attemptFailReason != 0 && !facts.completed)
            return Failure(facts.attemptFailReason, facts);
        return Verdict(WatchVerdict::Next::TimeOut);
    }
    if (!look.state) return DecideFromFacts(look);
    const InterfaceStateRead& state = *look.state;
    if (state.Is(wlan_interface_state_connected)) return DecideConnected(look);
    if (state.Is(wlan_interface_state_disconnected) || state.Is(wlan_interface_state_not_ready)) {
        // Before this attempt's own start a disconnected interface is the
        // earlier connection being left, not a drop of this one; between its
        // start and its connection_complete, Windows may be moving on to
        // another access point.
        if (look.watching && !facts.completed) return Verdict(WatchVerdict::Next::GoOn);
        return Verdict(look.watching ? WatchVerdict::Next::PauseThenLookAgain : WatchVerdict::Next::Drop);
    }
    WatchVerdict verdict = Verdict(WatchVerdict::Next::GoOn);
    if (state.Is(wlan_interface_state_authenticating) && !look.saidWaitingForUser)
        verdict.phases.push_back(ConnectPhase::Authenticating);
    return verdict;
}
