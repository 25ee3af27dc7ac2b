#pragma once

// Samples another process's memory counters every 10 ms on a thread of its
// own, keeping the highest private bytes and working set seen.

#include <windows.h>

#include <atomic>
#include <thread>

namespace bench {

struct MemoryFigures {
    SIZE_T maxPrivate = 0;      // PrivateUsage, highest sample (Wine gives 0 for another process)
    SIZE_T maxPagefile = 0;     // PagefileUsage, highest sample (the same count on Windows)
    SIZE_T maxWorkingSet = 0;   // WorkingSetSize, highest sample
    SIZE_T peakPagefile = 0;    // PeakPagefileUsage at the last sample
    SIZE_T peakWorkingSet = 0;  // PeakWorkingSetSize at the last sample
    int samples = 0;
};

class CMemorySampler {
public:
    explicit CMemorySampler(DWORD pid);
    ~CMemorySampler();  // stops sampling
    CMemorySampler(const CMemorySampler&) = delete;
    CMemorySampler& operator=(const CMemorySampler&) = delete;

    bool Ok() const { return m_process != nullptr; }
    // Stops sampling (after one last sample) and gives the figures.
    MemoryFigures Stop();

private:
    void Sample();

    HANDLE m_process = nullptr;
    std::atomic<bool> m_stop{false};
    MemoryFigures m_figures;  // written by the sampling thread until it is joined
    std::thread m_thread;
};

}  // namespace bench
