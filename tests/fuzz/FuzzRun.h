#pragma once

// A seeded, time-boxed fuzz loop shared by the fuzz targets.
//
// Environment:
//   ORVANE_FUZZ_SEED               run seed (decimal; default a fixed one)
//   ORVANE_FUZZ_SECONDS            budget per target (default 15)
//   ORVANE_FUZZ_ITERATION_SECONDS  time one input may take before it counts as a hang (default 30)
//   ORVANE_FUZZ_REPLAY             path of a failure file: run only that input
//
// Every input is derived from (seed, iteration) alone, so a failure can be
// rerun from those two numbers; it is also written to
// "fuzz-failure-<target>-<seed>-<iteration>.bin" in the working folder. A crash
// (unhandled exception) or a hang writes the same file before the process ends.

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace fuzz {

struct RunSettings {
    uint64_t seed = 20261216;
    double seconds = 15;
    unsigned iterationLimitSeconds = 30;
    std::string replayPath;  // empty: a normal run
};

RunSettings SettingsFromEnvironment();

// The random source of one iteration.
std::mt19937_64 IterationRandom(uint64_t seed, uint64_t iteration);

// One target: makes an input from a random source, and checks an input.
// An input is a byte string (the target chooses its layout). `check` returns
// an empty text when every property holds, else what went wrong.
struct Target {
    std::string name;  // also the failure file's header line
    std::function<std::string(std::mt19937_64&)> make;
    std::function<std::string(const std::string&)> check;
};

struct RunResult {
    uint64_t iterations = 0;
    std::string failure;      // empty when every input passed
    std::string failureFile;  // where the failing input was written
};

// Runs the target for the budget (or the one replayed input when the replay
// file belongs to this target; `replayed` says whether it did).
RunResult Run(const Target& target, const RunSettings& settings, bool* replayed);

}  // namespace fuzz
