#pragma once

// A listener that notes when the first attempt outcome arrives, which it was,
// and how much CPU the reporting thread (the connect worker) had used by then.

#include <windows.h>

#include "wlan/WlanConnectionListener.h"

namespace bench {

class CTimedListener : public CWlanConnectionListener {
public:
    CTimedListener();
    ~CTimedListener();
    CTimedListener(const CTimedListener&) = delete;
    CTimedListener& operator=(const CTimedListener&) = delete;

    void OnAttemptPhase(ConnectPhase) override {}
    void OnAttemptOutcome(const AttemptOutcome& outcome) override;
    void OnLogoutOutcome(const LogoutOutcome&) override {}
    void OnNetworkListError(WlanCall, DWORD) override {}

    // True once an outcome came within timeoutMs.
    bool WaitForResult(DWORD timeoutMs) const;
    bool Success() const { return m_outcome.kind == AttemptOutcome::Kind::Connected; }
    const AttemptOutcome& Outcome() const { return m_outcome; }
    // A failed 802.1X authentication of this kind.
    bool FailedAs(FailureKind failure) const
    {
        return m_outcome.kind == AttemptOutcome::Kind::AuthenticationFailed && m_outcome.failure == failure;
    }
    DWORD ResultTick() const { return m_tick; }  // GetTickCount at the report
    LARGE_INTEGER ResultCounter() const { return m_counter; }
    double WorkerCpuMs() const { return m_workerCpuMs; }  // user + kernel time of the reporting thread

private:
    HANDLE m_done;
    AttemptOutcome m_outcome;
    DWORD m_tick = 0;
    LARGE_INTEGER m_counter = {};
    double m_workerCpuMs = 0.0;
};

// User + kernel time of a thread or process, in milliseconds.
double CpuMs(const FILETIME& kernel, const FILETIME& user);
double ProcessCpuMs();

}  // namespace bench
