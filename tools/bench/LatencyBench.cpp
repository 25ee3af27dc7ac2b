#include "tools/bench/LatencyBench.h"

#include <cstdio>
#include <vector>

#include "simwlan/WlanSimControl.h"
#include "tools/bench/Fixtures.h"
#include "tools/bench/ManagerRun.h"
#include "tools/bench/Stats.h"

namespace bench {

namespace {

// The watch starts about 600 ms after the request (two pauses); the link
// comes up after that, at a moment that moves through the whole 200 ms poll
// interval from attempt to attempt (steps of 53 ms over 400 ms).
int ConnectAfterMs(int attempt)
{
    return 700 + (attempt * 53) % 400;
}

}  // namespace

bool RunLatencyBench(const BenchOptions& options)
{
    std::vector<double> latencies;
    int failed = 0;
    for (int i = 0; i < options.latencyAttempts; ++i) {
        CManagerRun run(LatencyScenario(ConnectAfterMs(i)), L"Bench-Open");
        DWORD connectedTick = 0;
        if (!run.Connect() || !run.Listener().WaitForResult(10000) || !run.Listener().Success() ||
            !WlanSimConnectedTick(&kBenchInterfaceGuid, &connectedTick)) {
            ++failed;
            continue;
        }
        latencies.push_back(static_cast<double>(static_cast<LONG>(run.Listener().ResultTick() - connectedTick)));
    }
    if (latencies.empty()) {
        std::printf("latency not measured (no attempt succeeded)\n");
        return false;
    }
    std::printf("latency attempts=%d failed=%d median_ms=%.0f max_ms=%.0f (goal: <= 200 ms poll interval + calls)\n",
                static_cast<int>(latencies.size()), failed, Median(latencies), Max(latencies));
    return failed == 0;
}

}  // namespace bench
