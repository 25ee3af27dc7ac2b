#include "tools/bench/MemorySampler.h"

#include <psapi.h>

#include <algorithm>

namespace bench {

CMemorySampler::CMemorySampler(DWORD pid)
    : m_process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid))
{
    if (m_process != nullptr) {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                Sample();
                Sleep(10);
            }
            Sample();
        });
    }
}

CMemorySampler::~CMemorySampler()
{
    Stop();
    if (m_process != nullptr) CloseHandle(m_process);
}

void CMemorySampler::Sample()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(m_process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        return;
    }
    m_figures.maxPrivate = std::max(m_figures.maxPrivate, counters.PrivateUsage);
    m_figures.maxPagefile = std::max(m_figures.maxPagefile, counters.PagefileUsage);
    m_figures.maxWorkingSet = std::max(m_figures.maxWorkingSet, counters.WorkingSetSize);
    m_figures.peakPagefile = counters.PeakPagefileUsage;
    m_figures.peakWorkingSet = counters.PeakWorkingSetSize;
    ++m_figures.samples;
}

MemoryFigures CMemorySampler::Stop()
{
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
    return m_figures;
}

}  // namespace bench
