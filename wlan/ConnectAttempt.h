#pragma once

// One login attempt: it takes the chosen network, the interface and the
// account once, at its start, and runs its steps in order on a worker thread
// of its own: check the interface, choose the profile, read what is
// installed, build the XML, write it, set the credentials, connect, watch.
// Each step either lets the attempt go on or ends it with its outcome, which
// is the attempt's one and last report.
//
// The worker only ever touches this object, which it co-owns, never the
// manager or the dialog: its reports are posted (AttemptReport.h), and a
// worker that cannot be ended in time (it may be inside a call to the
// wireless service) is left to finish on its own. Once stopped, it takes no
// further step and writes no further log line or report.

#include <windows.h>
#include <wlanapi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "log/DiagLog.h"
#include "win/Secret.h"
#include "wlan/AcmWatch.h"
#include "wlan/AttemptReport.h"
#include "wlan/InstalledProfile.h"
#include "wlan/InterfaceQuery.h"
#include "wlan/LoginCheck.h"
#include "wlan/NetworkChecks.h"
#include "wlan/NetworkEntry.h"
#include "wlan/ProfileChoice.h"
#include "wlan/ProfileDecision.h"
#include "wlan/ProfileRecorder.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/WatchDecision.h"
#include "wlan/WlanHandles.h"

// Pauses of an attempt. The product uses the defaults; tests shorten them.
struct ConnectTiming {
    DWORD afterRequestMs = 300;  // after the connect request
    DWORD beforeWatchMs = 300;   // after a taken request, before the watch
    DWORD pollIntervalMs = 200;  // between two polls of the watch
    int polls = 300;             // at most, so no less than 60 s
};

// Everything an attempt needs, taken once when it starts.
struct AttemptRequest {
    unsigned number = 0;  // carried by every report
    std::wstring interfaceName;
    // The row the user picked; networkListed is false when the picker's
    // text named no row of the list.
    NetworkEntry network;
    bool networkListed = false;
    std::wstring account;
    CSecretString password;
    NetworkChecks checks;  // the login's, as the dialog worked them out for this row
    ConnectTiming timing;
    // Told of a profile this attempt adds; none: not told.
    std::shared_ptr<CProfileRecorder> recorder;
};

class CConnectAttempt {
public:
    CConnectAttempt(AttemptRequest request, std::shared_ptr<CAttemptReportSink> sink, std::shared_ptr<CDiagLog> log);
    ~CConnectAttempt();
    CConnectAttempt(const CConnectAttempt&) = delete;
    CConnectAttempt& operator=(const CConnectAttempt&) = delete;

    // How a step ended: the attempt goes on, ends with its outcome, or ends
    // without one because it was stopped.
    struct StepEnd {
        enum class Way {
            GoOn,
            Outcome,
            Stopped
        };
        Way way = Way::GoOn;
        AttemptOutcome outcome;  // Way::Outcome

        static StepEnd GoOn() { return StepEnd(); }
        static StepEnd Stopped()
        {
            StepEnd end;
            end.way = Way::Stopped;
            return end;
        }
        static StepEnd End(AttemptOutcome outcome)
        {
            StepEnd end;
            end.way = Way::Outcome;
            end.outcome = std::move(outcome);
            return end;
        }
        bool GoesOn() const { return way == Way::GoOn; }
    };

    // --- worker side --------------------------------------------------------
    // The whole attempt.
    void Run();
    // The profile step alone, for the interface with this GUID: the profile
    // and, for an enterprise network, the user's PEAP credentials.
    StepEnd WriteProfile(const GUID& interfaceGuid);

    // --- stopper side (the dialog's thread) --------------------------------
    // Asks the worker to stop: it takes no further step, its pauses end at
    // once, and from now on none of its reports or log lines gets through.
    void RequestStop();
    bool StopRequested() const { return m_stopRequested.load(); }
    // The worker's client handle if it still holds one, owned from now on by
    // the caller; exactly one of the worker and the stopper gets it.
    CWlanClientHandle TakeClientHandle() { return CWlanClientHandle(m_clientSlot.exchange(nullptr)); }
    unsigned Number() const { return m_request.number; }

private:
    // What the profile step works out before it writes anything.
    struct ProfilePlan {
        ProfileChoice choice;
        const wchar_t* keyType = nullptr;  // personal networks only
        ProfileValues values;
    };
    enum class PauseEnd {
        Stopped,
        Elapsed,
        News
    };

    // The steps of Run, in order.
    StepEnd RunSteps();
    StepEnd CheckInterfaceState();
    StepEnd OpenClient();
    StepEnd FindInterface();
    StepEnd ConnectWithProfile();  // the profile step, the request and the watch
    StepEnd RequestConnection();
    StepEnd WaitForConnected();

    // The profile step's parts.
    StepEnd PlanProfile(ProfilePlan& plan);
    StepEnd RefuseLogin(LoginRefusal refusal);
    InstalledProfileFacts ReadInstalledProfile(HANDLE client);
    bool BuildProfileXml(ProfilePlan& plan, CSecretString& xml);
    DWORD WriteOurProfile(HANDLE client, ProfilePlan& plan, const ProfileDecision& decision);
    DWORD StoreProfile(HANDLE client, const CSecretString& xml, const ProfileDecision& decision, DWORD& reason);
    StepEnd LeaveOtherMethod(const InstalledProfileFacts& installed);
    StepEnd SetCredentials(HANDLE client);
    void NoteCredentialGuard();

    // Parts of the watch: it gathers what the verdicts of DecideLook ask for.
    WatchLook LookAtFacts();
    std::optional<StepEnd> FollowLook(WatchLook look);
    StepEnd Conclude(const WatchVerdict& verdict, const AcmFacts& facts);
    void ShowPhases(const std::vector<ConnectPhase>& phases);
    ConnectionOwner CurrentConnectionOwner();
    bool NetworkReachable(DWORD& error);
    bool AttemptSsid(DOT11_SSID* ssid) const;
    void StartWatch();
    void EndWatch();
    // The outcome of a failure of this kind for this ACM reason; logged.
    AttemptOutcome FailForReason(DWORD reason, FailureKind failure, const AcmFacts& facts);
    void LogWatchNews();  // the watch's lines for the log
    void LogAddress();
    PauseEnd PauseForNews(DWORD ms);
    bool Pause(DWORD ms);  // false when stopped meanwhile

    // The ANSI-decoded name of the chosen network (the profile's name before
    // the profile step fixes it).
    const std::wstring& NetworkName() const { return m_request.network.ansiSsid; }
    std::wstring ProfileNameToConnect() const;
    InterfaceQueryOutput QueryOutput();
    void CloseClient();

    // Reports and log lines: dropped once the attempt is stopped.
    void Report(AttemptReport report);
    void ReportOutcome(const AttemptOutcome& outcome);
    void ReportPhase(ConnectPhase phase);
    void Log(const LogEvent& event);

    const AttemptRequest m_request;
    const std::shared_ptr<CAttemptReportSink> m_sink;
    const std::shared_ptr<CDiagLog> m_log;

    // Log lines are written under this lock, so none can slip out after a
    // stop; the log's own lock is only ever taken inside it.
    std::mutex m_logGate;
    bool m_stopped = false;  // under m_logGate
    std::atomic<bool> m_stopRequested{false};
    CWin32Handle m_stopEvent;
    std::atomic<HANDLE> m_clientSlot{nullptr};

    // Worker only.
    GUID m_interfaceGuid = {};
    std::wstring m_profileName;  // set by the profile step
    DWORD m_storedFlags = 0;     // the flags of the WlanSetProfile call that succeeded
    std::unique_ptr<CAcmWatch> m_watch;
    unsigned m_seenSequence = 0;
    std::optional<ConnectPhase> m_phase;  // the last one reported
    bool m_waitingForUser = false;  // Windows asked the user; said once
    // Credential Guard runs: Windows will ask for the PEAP credentials itself.
    bool m_credentialGuard = false;
    std::wstring m_lastOther;
};

// Thread start used by the manager; replaceable so that a failure can be tested.
typedef HANDLE (*WorkerThreadStarter)(LPTHREAD_START_ROUTINE proc, void* param);
HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE proc, void* param);
