#pragma once

// Receives a manager's attempt reports the way the login dialog does: posted
// to a window of the test's own thread, dropped when they no longer concern
// the manager's current attempt, and handed to the manager's listener, while
// the test waits in Pump.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "wlan/AttemptReport.h"
#include "wlan/WlanManager.h"

namespace wlantest {

class ReportPump {
public:
    explicit ReportPump(CWlanManager& manager) : m_manager(manager)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ReportPump::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);  // fails harmlessly when already registered
        m_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_sink = std::make_shared<CWindowReportSink>(m_window, kMessage);
        manager.SetReportSink(m_sink);
    }
    ~ReportPump()
    {
        m_sink->Close();
        DestroyWindow(m_window);
    }
    ReportPump(const ReportPump&) = delete;
    ReportPump& operator=(const ReportPump&) = delete;

    // Handles the reports posted to this thread for ms milliseconds.
    void Pump(DWORD ms)
    {
        const ULONGLONG end = GetTickCount64() + ms;
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        }
    }

    // Reports delivered so far (dropped ones not counted).
    unsigned Delivered() const { return m_delivered; }
    // The sink the manager posts to, for a test that wraps it.
    std::shared_ptr<CWindowReportSink> Sink() const { return m_sink; }
    // Called on this thread just before a report is handed to the listener.
    std::function<void(const AttemptReport&)> m_beforeDelivery;

private:
    static constexpr const wchar_t* kClassName = L"OrvaneTestReportPump";
    static constexpr UINT kMessage = WM_APP + 7;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kMessage) {
            auto* self = reinterpret_cast<ReportPump*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            std::unique_ptr<AttemptReport> report = TakePostedReport(lParam);
            if (self != nullptr && report) self->Receive(std::move(*report));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // As the dialog does, for the manager's listener of the moment.
    void Receive(AttemptReport report)
    {
        m_queue.Receive(
            std::move(report),
            [this](unsigned attempt) { return m_manager.IsCurrentAttempt(attempt) && m_manager.m_pListener != nullptr; },
            [this](const AttemptReport& current) {
                ++m_delivered;
                if (m_beforeDelivery) m_beforeDelivery(current);
                DeliverReport(current, *m_manager.m_pListener);
            });
    }

    CWlanManager& m_manager;
    CReportQueue m_queue;
    HWND m_window = nullptr;
    std::shared_ptr<CWindowReportSink> m_sink;
    unsigned m_delivered = 0;
};

}  // namespace wlantest
