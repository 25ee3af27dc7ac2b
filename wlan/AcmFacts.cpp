#include "wlan/AcmFacts.h"

bool BegunByWindows(const AcmNotice& notice)
{
    return notice.mode == wlan_connection_mode_auto;
}

bool RecordAcmNotice(AcmFacts& facts, const AcmNotice& notice)
{
    if (BegunByWindows(notice)) return false;
    bool changed = false;
    switch (notice.code) {
    case wlan_notification_acm_connection_start:
        // Before the request, a start is another program's or an earlier
        // login's. Worth knowing, not worth waking the worker for.
        if (!facts.requested || facts.started) break;
        {
            const unsigned sequence = facts.sequence;
            facts = AcmFacts();
            facts.sequence = sequence;
            facts.requested = true;
            facts.started = true;
        }
        break;
    case wlan_notification_acm_connection_complete:
        // Before its own start a notification of this profile belongs to
        // an earlier connection being left, or one the request cancelled.
        if (!facts.started) break;
        if (notice.reason == 0) {
            if (!facts.failed && !facts.completed) changed = facts.completed = true;
        } else if (!facts.failed && !facts.completed) {
            facts.failed = true;
            facts.failReason = notice.reason;
            changed = true;
        }
        break;
    case wlan_notification_acm_connection_attempt_fail:
        // One access point refused; Windows may go on through another.
        // The reason is noted (Microsoft documents success there) for a
        // watch that ends without a connection_complete.
        if (facts.started && notice.reason != 0) facts.attemptFailReason = notice.reason;
        break;
    case wlan_notification_acm_disconnected:
        if (facts.completed && !facts.dropped) changed = facts.dropped = true;
        break;
    }
    return changed;
}

// The 802.1X source names no profile: a result counts from the attempt's own
// connection start on.
bool RecordOnexResult(AcmFacts& facts, const OnexResult& result)
{
    if (!facts.started) return false;
    facts.hasOnex = true;
    facts.lastOnex = result;
    ++facts.onexCount;
    return true;
}
