/*
 * Runs a target's make and check functions in a loop until the time budget ends or an input fails,
 * or runs one input read back from a failure file. Run places each input in a process-wide record
 * before checking it. A watchdog thread and the unhandled-exception filter read that record, so an
 * input that hangs or crashes is written out as well as one that fails its check. The start time
 * in the record tells both whether an input is running: it is set after the record is filled and
 * cleared as soon as the check returns.
 */
#include "FuzzRun.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fuzz {

namespace {

// Ends the header at its first occurrence, so an input that contains the same bytes is still read
// back whole.
const char kHeaderEnd[] = "\n--\n";

// What the crash filter and the watchdog need to record the input that was
// running. The input is kept in its failure-file form, ready to write.
struct Current {
    // Guards the fields up to file; the two atomics are read without it.
    std::mutex lock;
    std::string target;
    uint64_t seed = 0;
    uint64_t iteration = 0;
    std::string file;
    std::atomic<ULONGLONG> startedAt{0};  // 0: no input running
    std::atomic<bool> done{false};
};

// The exception filter gets no context argument, so it reaches the record through this function.
Current& TheCurrent()
{
    static Current current;
    return current;
}

std::string FailureFileName(const std::string& target, uint64_t seed, uint64_t iteration)
{
    return "fuzz-failure-" + target + "-" + std::to_string(seed) + "-" + std::to_string(iteration) + ".bin";
}

// For example "config", a line "seed=5 iteration=12", a line "--", then the raw input bytes.
std::string FileForm(const std::string& target, uint64_t seed, uint64_t iteration, const std::string& input)
{
    return target + "\nseed=" + std::to_string(seed) + " iteration=" + std::to_string(iteration) + kHeaderEnd + input;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line feeds from being widened to CR LF, which would change the input on
    // replay.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Under the lock: writes the running input and says where.
std::string RecordCurrent(Current& c, const char* why)
{
    const std::string name = FailureFileName(c.target, c.seed, c.iteration);
    WriteWhole(name, c.file);
    std::fprintf(stderr,
                 "fuzz %s: %s at seed=%llu iteration=%llu; input written to %s "
                 "(replay: ORVANE_FUZZ_REPLAY=%s)\n",
                 c.target.c_str(), why, static_cast<unsigned long long>(c.seed),
                 static_cast<unsigned long long>(c.iteration), name.c_str(), name.c_str());
    std::fflush(stderr);
    return name;
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info)
{
    Current& c = TheCurrent();
    // A crash outside a check, such as while an input is being made, records nothing, since the
    // stored input would be an earlier one.
    if (c.startedAt.load() != 0) {
        // No lock: the thread that crashed may hold it, and the process ends here anyway.
        char why[64];
        std::snprintf(why, sizeof why, "crash (exception 0x%08lX)",
                      static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
        RecordCurrent(c, why);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void Watch(unsigned limitSeconds)
{
    Current& c = TheCurrent();
    while (!c.done.load()) {
        Sleep(100);
        // Read once into a local: the check may finish and set it to 0 between the test and the
        // subtraction.
        ULONGLONG started = c.startedAt.load();
        if (started != 0 && GetTickCount64() - started > limitSeconds * 1000ull) {
            {
                std::lock_guard<std::mutex> hold(c.lock);
                char why[64];
                std::snprintf(why, sizeof why, "hang (no result within %u s)", limitSeconds);
                RecordCurrent(c, why);
            }
            // A stuck check can't be asked to stop, so the whole process ends with code 3, after
            // the input has been written.
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

// Scrambles the bits so that neighbouring numbers give unrelated results, without ever mapping two
// numbers to the same one.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

}  // namespace

// Unset or empty variables keep the defaults, as do time limits that are not positive: "abc" reads
// as 0 seconds and leaves the default.
RunSettings SettingsFromEnvironment()
{
    RunSettings s;
    if (const char* v = std::getenv("ORVANE_FUZZ_SEED")) {
        if (*v) s.seed = std::strtoull(v, nullptr, 10);
    }
    if (const char* v = std::getenv("ORVANE_FUZZ_SECONDS")) {
        double d = std::atof(v);
        if (d > 0) s.seconds = d;
    }
    if (const char* v = std::getenv("ORVANE_FUZZ_ITERATION_SECONDS")) {
        int n = std::atoi(v);
        if (n > 0) s.iterationLimitSeconds = static_cast<unsigned>(n);
    }
    if (const char* v = std::getenv("ORVANE_FUZZ_REPLAY")) s.replayPath = v;
    return s;
}

std::mt19937_64 IterationRandom(uint64_t seed, uint64_t iteration)
{
    // The iteration is mixed before the XOR; otherwise seed 1 with iteration 2 and seed 2 with
    // iteration 1 would both give 3 and the same input.
    return std::mt19937_64(Mix(seed ^ Mix(iteration)));
}

RunResult Run(const Target& target, const RunSettings& settings, bool* replayed)
{
    RunResult result;
    *replayed = false;
    Current& c = TheCurrent();
    static bool filterSet = false;
    if (!filterSet) {
        SetUnhandledExceptionFilter(&OnCrash);
        filterSet = true;
    }
    // Must precede the thread's start, or the watchdog could see true from an earlier Run and quit
    // at once.
    c.done = false;
    std::thread watchdog(&Watch, settings.iterationLimitSeconds);

    auto runOne = [&](uint64_t seed, uint64_t iteration, const std::string& input) {
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.target = target.name;
            c.seed = seed;
            c.iteration = iteration;
            c.file = FileForm(target.name, seed, iteration, input);
        }
        // Set only once the record is complete, so the watchdog never reports the previous input.
        c.startedAt = GetTickCount64();
        std::string failure = target.check(input);
        c.startedAt = 0;
        if (!failure.empty()) {
            std::lock_guard<std::mutex> hold(c.lock);
            result.failure = failure;
            result.failureFile = RecordCurrent(c, "property failed");
        }
        ++result.iterations;
    };

    if (!settings.replayPath.empty()) {
        std::string bytes;
        const std::string header = target.name + "\n";
        // The header includes the line break, so a target whose name merely begins the same way
        // doesn't match.
        if (ReadWhole(settings.replayPath, bytes) && bytes.compare(0, header.size(), header) == 0) {
            size_t end = bytes.find(kHeaderEnd);
            if (end != std::string::npos) {
                *replayed = true;
                unsigned long long seed = 0, iteration = 0;
                // The numbers serve messages and the failure file's name; the input itself comes
                // from the file and is not generated again.
                std::sscanf(bytes.c_str() + header.size(), "seed=%llu iteration=%llu", &seed, &iteration);
                std::printf("fuzz %s: replaying %s (seed=%llu iteration=%llu)\n", target.name.c_str(),
                            settings.replayPath.c_str(), seed, iteration);
                runOne(seed, iteration, bytes.substr(end + sizeof kHeaderEnd - 1));
            }
        }
    } else {
        std::printf("fuzz %s: seed=%llu seconds=%g (ORVANE_FUZZ_SEED, ORVANE_FUZZ_SECONDS)\n", target.name.c_str(),
                    static_cast<unsigned long long>(settings.seed), settings.seconds);
        std::fflush(stdout);
        const ULONGLONG stopAt = GetTickCount64() + static_cast<ULONGLONG>(settings.seconds * 1000);
        // The clock is read only between inputs, so the last one may run past the budget.
        for (uint64_t iteration = 0; GetTickCount64() < stopAt && result.failure.empty(); ++iteration) {
            std::mt19937_64 random = IterationRandom(settings.seed, iteration);
            runOne(settings.seed, iteration, target.make(random));
        }
        std::printf("fuzz %s: %llu inputs\n", target.name.c_str(), static_cast<unsigned long long>(result.iterations));
    }
    // Has to be set before the join, which would otherwise never return.
    c.done = true;
    watchdog.join();
    return result;
}

}  // namespace fuzz
