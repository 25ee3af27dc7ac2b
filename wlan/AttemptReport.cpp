#include "wlan/AttemptReport.h"

void DeliverReport(const AttemptReport& report, CWlanConnectionListener& listener)
{
    if (report.outcome)
        listener.OnAttemptOutcome(*report.outcome);
    else
        listener.OnAttemptPhase(report.phase);
}

CWindowReportSink::~CWindowReportSink()
{
    Close();
}

void CWindowReportSink::Post(const AttemptReport& report)
{
    std::unique_ptr<AttemptReport> copy(new AttemptReport(report));
    // Under the lock, so that Close cannot come between the check and the
    // post and leave a message behind that it did not take out.
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_window == nullptr) return;
    if (::PostMessageW(m_window, m_message, 0, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
}

void CWindowReportSink::Close()
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        window = m_window;
        m_window = nullptr;
    }
    if (window == nullptr) return;
    MSG msg;
    while (::PeekMessageW(&msg, window, m_message, m_message, PM_REMOVE)) TakePostedReport(msg.lParam);
}

std::unique_ptr<AttemptReport> TakePostedReport(LPARAM lParam)
{
    return std::unique_ptr<AttemptReport>(reinterpret_cast<AttemptReport*>(lParam));
}

void CReportQueue::Receive(AttemptReport report, const IsCurrent& isCurrent, const Handle& handle)
{
    m_waiting.push_back(std::move(report));
    if (m_handling) return;
    m_handling = true;
    while (!m_waiting.empty()) {
        const AttemptReport next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (isCurrent(next.attempt)) handle(next);
    }
    m_handling = false;
}
