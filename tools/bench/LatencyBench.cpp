#include "tools/bench/LatencyBench.h"

#include <cstdio>
#include <vector>

#include "simwlan/WlanSimControl.h"
#include "tools/bench/Fixtures.h"
#include "tools/bench/ManagerRun.h"
#include "tools/bench/Stats.h"

namespace bench {

namespace {

// The outcome comes at a moment that moves through the whole 200 ms poll
// interval from attempt to attempt (steps of 53 ms over 400 ms), mostly after
// the two pauses of about 600 ms that follow the request.
int OutcomeAfterMs(int attempt)
{
    return 700 + (attempt * 53) % 400;
}

struct Figures {
    std::vector<double> latencies;
    int failed = 0;
};

// Runs the attempts; `tickOf` gives the simulator's moment the outcome was
// there, `wanted` whether the report is the expected one.
template <typename Scenario, typename Wanted>
Figures Measure(int attempts, Scenario scenario, const wchar_t* network, Wanted wanted,
                BOOL (*tickOf)(const GUID*, DWORD*))
{
    Figures f;
    for (int i = 0; i < attempts; ++i) {
        CManagerRun run(scenario(OutcomeAfterMs(i)), network);
        DWORD outcomeTick = 0;
        if (!run.Connect() || !run.Listener().WaitForResult(10000) || !wanted(run.Listener()) ||
            !tickOf(&kBenchInterfaceGuid, &outcomeTick)) {
            ++f.failed;
            continue;
        }
        f.latencies.push_back(static_cast<double>(static_cast<LONG>(run.Listener().ResultTick() - outcomeTick)));
    }
    return f;
}

bool Print(const char* name, const Figures& f, const char* goal)
{
    if (f.latencies.empty()) {
        std::printf("%s not measured (no attempt gave the expected report)\n", name);
        return false;
    }
    std::printf("%s attempts=%d failed=%d median_ms=%.0f max_ms=%.0f (goal: %s)\n", name,
                static_cast<int>(f.latencies.size()), f.failed, Median(f.latencies), Max(f.latencies), goal);
    return f.failed == 0;
}

}  // namespace

bool RunLatencyBench(const BenchOptions& options)
{
    // Success: from the timeline reaching connected (and reachable) to the
    // success report.
    const Figures success = Measure(
        options.latencyAttempts, LatencyScenario, L"Bench-Open", [](const CTimedListener& l) { return l.Success(); },
        &WlanSimConnectedTick);
    // Refusal: from the timeline ending refused (the moment the service sends
    // connection_attempt_fail) to the outcome of refused credentials.
    const Figures refusal = Measure(
        options.latencyAttempts, RefusalScenario, L"Bench-PSK",
        [](const CTimedListener& l) { return l.FailedAs(FailureKind::CredentialsRefused); }, &WlanSimTimelineEndTick);
    const bool a = Print("latency", success, "median <= 20 ms");
    const bool b = Print("latency_refused", refusal, "<= 3000 ms");
    // Each kind of 802.1X failure: from connection_complete (with the 802.1X
    // result before it) to the outcome of that kind.
    struct Kind {
        const char* name;
        const char* onexResult;
        FailureKind failure;
    };
    const Kind kinds[] = {
        {"latency_8021x_credentials", "credentials_rejected", FailureKind::CredentialsRefused},
        {"latency_8021x_server_certificate", "server_cert_untrusted", FailureKind::ServerNotTrusted},
        {"latency_8021x_no_answer", "server_no_answer", FailureKind::ServerNoAnswer},
    };
    bool all = a && b;
    for (const Kind& kind : kinds) {
        const Figures f = Measure(
            options.latencyAttempts, [&kind](int ms) { return EnterpriseRefusalScenario(ms, kind.onexResult); },
            L"Bench-Enterprise", [&kind](const CTimedListener& l) { return l.FailedAs(kind.failure); },
            &WlanSimTimelineEndTick);
        all = Print(kind.name, f, "median <= 50 ms") && all;
    }
    return all;
}

}  // namespace bench
