#pragma once

// What a login attempt tells the dialog, and how it gets there. The connect
// worker never calls into the dialog: each report is posted to the dialog's
// window as one message carrying its data, and the dialog handles it on its
// own thread, where it can tell by the attempt's number whether the report
// still concerns the attempt it is waiting for.

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "wlan/WlanConnectionListener.h"

// One message of an attempt: a phase on the way, or its outcome, which is
// the attempt's last.
struct AttemptReport {
    unsigned attempt = 0;  // number of the attempt that made it
    ConnectPhase phase = ConnectPhase::Connecting;  // when there is no outcome
    std::optional<AttemptOutcome> outcome;
};

// Calls the listener operation the report stands for, on the calling thread.
void DeliverReport(const AttemptReport& report, CWlanConnectionListener& listener);

// Where the reports of attempts go. Post is called on the worker's thread and
// never waits for the receiver.
class CAttemptReportSink {
public:
    virtual ~CAttemptReportSink() = default;
    virtual void Post(const AttemptReport& report) = 0;
};

// Posts each report to a window: wParam 0, lParam a copy of the report that
// the window's thread takes back with TakePostedReport.
class CWindowReportSink : public CAttemptReportSink {
public:
    CWindowReportSink(HWND window, UINT message) : m_window(window), m_message(message) {}
    ~CWindowReportSink() override;
    CWindowReportSink(const CWindowReportSink&) = delete;
    CWindowReportSink& operator=(const CWindowReportSink&) = delete;

    void Post(const AttemptReport& report) override;
    // On the window's thread, before the window goes: nothing is posted from
    // now on, and what was posted but not taken yet is taken out of the
    // queue and freed, so no copy is left behind in a message nobody reads.
    void Close();

private:
    std::mutex m_mutex;
    HWND m_window;  // under m_mutex; null once closed
    const UINT m_message;
};

// The report a message of CWindowReportSink carries, owned by the caller.
std::unique_ptr<AttemptReport> TakePostedReport(LPARAM lParam);

// Hands the reports a window receives on to its handler on the window's
// thread, one at a time and in order: a report that arrives while an earlier one is
// being handled (its message box open, whose loop takes in the next message)
// waits until that one is done. A report whose attempt is no longer the
// current one when its turn comes is dropped.
class CReportQueue {
public:
    using IsCurrent = std::function<bool(unsigned attempt)>;
    using Handle = std::function<void(const AttemptReport& report)>;
    void Receive(AttemptReport report, const IsCurrent& isCurrent, const Handle& handle);
    // Drops what waits (the window is going).
    void Clear() { m_waiting.clear(); }

private:
    std::deque<AttemptReport> m_waiting;
    bool m_handling = false;
};
