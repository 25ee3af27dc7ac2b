#include "tools/bench/StartupBench.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Driver.h"
#include "tools/bench/BenchPaths.h"
#include "tools/bench/DialogLaunch.h"
#include "tools/bench/Fixtures.h"
#include "tools/bench/Stats.h"

namespace bench {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr int kTriesPerStart = 3;  // Wine loses a start now and then

struct Cell {
    int networks;
    int accounts;
};

struct CellResult {
    double toolMs = 0.0;
    double floorMs = 0.0;
    bool ok = false;
};

// One timed start; a lost start is tried again, and counted.
bool TimedStart(const std::wstring& exe, const std::wstring& arguments, const std::wstring& dir,
                const wchar_t* environment, const Cell& cell, double& ms, int& lostStarts)
{
    for (int attempt = 0; attempt < kTriesPerStart; ++attempt) {
        CDialogLaunch launch(exe, arguments, dir, environment);
        if (launch.StartAndWaitFilled(cell.networks, cell.accounts, kStartTimeoutMs)) {
            ms = launch.StartupMs();
            launch.Close();
            return true;
        }
        ++lostStarts;
    }
    return false;
}

CellResult MeasureCell(const Cell& cell, int repeats, bool warmup, int& lostStarts)
{
    CellResult result;
    e2e::Sandbox box(L"bench-startup");
    if (!box.Ready() || !box.WriteScenario(StartupScenario(cell.networks)) ||
        !box.WriteBytes(L"config.ini", StartupConfig(cell.accounts))) {
        return result;
    }
    const std::wstring environment = e2e::EnvironmentFor(box);
    const std::wstring floorArguments = std::to_wstring(cell.networks) + L" " + std::to_wstring(cell.accounts);
    std::vector<double> tool, floor;
    double ms = 0.0;
    // One untimed start of each first: the first start after a change of
    // files pays for loading them from disk.
    if (warmup && (!TimedStart(box.ExePath(), L"", box.Dir(), environment.c_str(), cell, ms, lostStarts) ||
                   !TimedStart(FloorExePath(), floorArguments, BenchDir(), nullptr, cell, ms, lostStarts))) {
        return result;
    }
    for (int i = 0; i < repeats; ++i) {
        // Alternating the two programs spreads any drift of the machine over both.
        if (!TimedStart(box.ExePath(), L"", box.Dir(), environment.c_str(), cell, ms, lostStarts)) return result;
        tool.push_back(ms);
        if (!TimedStart(FloorExePath(), floorArguments, BenchDir(), nullptr, cell, ms, lostStarts)) return result;
        floor.push_back(ms);
    }
    result.toolMs = Median(tool);
    result.floorMs = Median(floor);
    result.ok = true;
    return result;
}

// Time the tool spends above its floor at 500 rows over that at 50 rows on
// one axis: ten times the rows, so up to 10 is linear growth or better.
void PrintGrowth(const char* axis, const CellResult& at50, const CellResult& at500)
{
    const double extra50 = at50.toolMs - at50.floorMs;
    const double extra500 = at500.toolMs - at500.floorMs;
    std::printf("startup growth %s 50->500 extra_ms=%.1f->%.1f ratio=%.2f (rows x10; <=10 is linear or better)\n", axis,
                extra50, extra500, extra50 > 1.0 ? extra500 / extra50 : extra500);
}

}  // namespace

bool RunStartupBench(const BenchOptions& options)
{
    std::vector<Cell> cells;
    if (options.fullGrid) {
        for (int n : {1, 50, 500})
            for (int a : {1, 50, 500}) cells.push_back({n, a});
    } else {
        cells = {{50, 50}, {500, 50}, {50, 500}};
    }
    std::map<std::pair<int, int>, CellResult> results;
    int lostStarts = 0;
    bool all = true;
    for (const Cell& cell : cells) {
        const CellResult r = MeasureCell(cell, options.startupRepeats, options.startupWarmup, lostStarts);
        if (!r.ok) {
            std::printf("startup networks=%d accounts=%d not measured (no filled dialog)\n", cell.networks,
                        cell.accounts);
            all = false;
            continue;
        }
        results[{cell.networks, cell.accounts}] = r;
        std::printf("startup networks=%d accounts=%d tool_ms=%.1f floor_ms=%.1f ratio=%.2f (median of %d)\n",
                    cell.networks, cell.accounts, r.toolMs, r.floorMs, r.toolMs / r.floorMs, options.startupRepeats);
        std::fflush(stdout);
    }
    const auto at = [&](int n, int a) { return results.find({n, a}); };
    if (at(50, 50) != results.end() && at(500, 50) != results.end() && at(50, 500) != results.end()) {
        PrintGrowth("networks", at(50, 50)->second, at(500, 50)->second);
        PrintGrowth("accounts", at(50, 50)->second, at(50, 500)->second);
    } else {
        std::printf("startup growth not measured\n");
        all = false;
    }
    std::printf("startup lost_starts=%d (starts Wine lost and the bench tried again)\n", lostStarts);
    return all;
}

}  // namespace bench
