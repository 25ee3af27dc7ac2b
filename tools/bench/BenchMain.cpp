// Measures Orvane under Wine against the simulated wireless service: start-up
// against a bare dialog, the watch's detection latency and cost, and the
// footprint. Prints each figure on a line of its own; the exit code is 0 when
// every figure could be taken (no goal is checked here).
//
//   orvane_bench [--quick] [--startup] [--latency-only]

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "tools/bench/BenchOptions.h"
#include "tools/bench/FootprintBench.h"
#include "tools/bench/LatencyBench.h"
#include "tools/bench/StartupBench.h"
#include "tools/bench/WatchBench.h"

namespace {

// Runs one part and says on stderr how long it took (for sizing the modes).
template <typename Part>
bool Timed(const char* name, Part part)
{
    const ULONGLONG start = GetTickCount64();
    const bool ok = part();
    std::fprintf(stderr, "(%s took %.1f s)\n", name, (GetTickCount64() - start) / 1000.0);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    bench::BenchOptions options;
    bool startupOnly = false;
    bool latencyOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--quick") == 0) {
            options = bench::QuickOptions();
        } else if (wcscmp(argv[i], L"--startup") == 0) {
            startupOnly = true;  // start-up alone, for comparing two builds
        } else if (wcscmp(argv[i], L"--latency-only") == 0) {
            latencyOnly = true;  // the detection latency alone, e.g. after a change to the watch
        } else {
            std::fprintf(stderr, "usage: orvane_bench [--quick] [--startup | --latency-only]\n");
            return 2;
        }
    }
    options.startupOnly = startupOnly;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (latencyOnly) {
        const bool ok = Timed("latency", [&] { return bench::RunLatencyBench(options); });
        return ok ? 0 : 1;
    }
    std::printf("bench mode=%s\n", options.quick ? "quick" : "full");
    bool all = true;
    if (!options.startupOnly) {
        all = Timed("footprint", [] { return bench::RunFootprintBench(); }) && all;
        all = Timed("latency", [&] { return bench::RunLatencyBench(options); }) && all;
        all = Timed("watch", [&] { return bench::RunWatchBench(options); }) && all;
    }
    all = Timed("startup", [&] { return bench::RunStartupBench(options); }) && all;
    std::printf("bench %s\n", all ? "complete" : "incomplete: some figures not measured");
    return all ? 0 : 1;
}
