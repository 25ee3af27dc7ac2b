#pragma once

// A listener that notes when the first connect result arrives, which it was,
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

    void OnConnectResult(int success, int code) override;
    void OnDisconnectResult(int success, int code) override;

    // True once a connect result came within timeoutMs.
    bool WaitForResult(DWORD timeoutMs) const;
    bool Success() const { return m_success != 0 && m_code == kStatusSuccess; }
    int Code() const { return m_code; }
    DWORD ResultTick() const { return m_tick; }  // GetTickCount at the report
    LARGE_INTEGER ResultCounter() const { return m_counter; }
    double WorkerCpuMs() const { return m_workerCpuMs; }  // user + kernel time of the reporting thread

private:
    HANDLE m_done;
    int m_success = 0;
    int m_code = 0;
    DWORD m_tick = 0;
    LARGE_INTEGER m_counter = {};
    double m_workerCpuMs = 0.0;
};

// User + kernel time of a thread or process, in milliseconds.
double CpuMs(const FILETIME& kernel, const FILETIME& user);
double ProcessCpuMs();

}  // namespace bench
