#include "tools/bench/TimedListener.h"

namespace bench {

double CpuMs(const FILETIME& kernel, const FILETIME& user)
{
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<double>(k.QuadPart + u.QuadPart) / 10000.0;
}

double ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1.0;
    return CpuMs(kernel, user);
}

CTimedListener::CTimedListener() : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CTimedListener::~CTimedListener()
{
    if (m_done != nullptr) CloseHandle(m_done);
}

void CTimedListener::OnAttemptOutcome(const AttemptOutcome& outcome)
{
    const DWORD tick = GetTickCount();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    if (WaitForSingleObject(m_done, 0) == WAIT_OBJECT_0) return;  // only the first result counts
    FILETIME created, exited, kernel, user;
    m_workerCpuMs = GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) ? CpuMs(kernel, user) : -1.0;
    m_outcome = outcome;
    m_tick = tick;
    m_counter = counter;
    SetEvent(m_done);  // publishes the fields above to the waiting thread
}

bool CTimedListener::WaitForResult(DWORD timeoutMs) const
{
    return WaitForSingleObject(m_done, timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace bench
