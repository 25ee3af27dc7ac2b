#include "tools/bench/WatchBench.h"

#include <cstdio>
#include <string>

#include "tools/bench/Fixtures.h"
#include "tools/bench/ManagerRun.h"
#include "tools/bench/TimedListener.h"

namespace bench {

namespace {

// Lines of the journal that begin with `call` after the first line that
// begins with `after`.
int CallsAfter(const std::string& journal, const std::string& after, const std::string& call)
{
    const size_t from = journal.find("\n" + after);
    if (from == std::string::npos) return -1;
    int count = 0;
    for (size_t at = journal.find("\n" + call, from + 1); at != std::string::npos;
         at = journal.find("\n" + call, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

bool RunWatchBench(const BenchOptions& options)
{
    CManagerRun run(WatchScenario(), L"Bench-Unreachable");
    if (!run.Ok()) {
        std::printf("watch not measured (scenario or network list)\n");
        return false;
    }
    run.Manager().m_timing.polls = options.watchPolls;  // the product's pauses, fewer polls in quick mode
    const double cpuBefore = ProcessCpuMs();
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const DWORD limitMs = static_cast<DWORD>(options.watchPolls) * 200 * 3 + 10000;
    if (!run.Connect() || !run.Listener().WaitForResult(limitMs)) {
        std::printf("watch not measured (no result)\n");
        return false;
    }
    const double cpuAfter = ProcessCpuMs();
    const LARGE_INTEGER end = run.Listener().ResultCounter();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double wallMs = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    // The watch is the attempt from the connect request on; everything the
    // worker does before it takes a few milliseconds at most.
    const std::string journal = SimJournal();
    const int opened = CallsAfter(journal, "WlanConnect ", "WlanOpenHandle ");
    const int enumerated = CallsAfter(journal, "WlanConnect ", "WlanEnumInterfaces ");
    const bool timedOut = run.Listener().Outcome().kind == AttemptOutcome::Kind::TimedOut;
    std::printf("watch seconds=%.1f polls=%d result=%s cpu_process=%.3f%% cpu_worker=%.3f%% of one core "
                "(goal < 1%%)\n",
                wallMs / 1000.0, options.watchPolls, timedOut ? "timed_out" : "other", (cpuAfter - cpuBefore) * 100.0 / wallMs,
                run.Listener().WorkerCpuMs() * 100.0 / wallMs);
    std::printf("watch handles_opened=%d interface_lists=%d per_poll=%.2f\n", opened, enumerated,
                opened >= 0 ? static_cast<double>(opened) / options.watchPolls : -1.0);
    return timedOut && opened >= 0;
}

}  // namespace bench
