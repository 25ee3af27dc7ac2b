#pragma once

// Fixture for component tests of CWlanManager against the simulated wireless
// service: a fresh service per test, the log in a private folder, the console
// side captured, a recording listener, and a leak check at the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log/LogPath.h"
#include "simwlan/WlanSimControl.h"
#include "tests/wlan/report_pump.h"
#include "tests/wlan/sim_journal.h"
#include "tests/wlan/wlan_test_support.h"
#include "wlan/WlanManager.h"

namespace wlantest {

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WlanSimReset();
        m_listener.Clear();
        m_console = std::make_unique<ConsoleCapture>();
        NewManager();
    }

    // A manager with a fresh log.txt in the test's folder, its attempts'
    // reports received on this thread by Pump.
    void NewManager()
    {
        m_pump.reset();
        m_manager.reset();
        m_log = OpenDiagLog(LogPathForModule(m_dir.File(L"Orvane.exe")));
        m_manager = std::make_unique<CWlanManager>(m_log);
        m_manager->m_pListener = &m_listener;
        m_pump = std::make_unique<ReportPump>(*m_manager);
    }

    void EndManager()
    {
        m_pump.reset();
        m_manager.reset();
        if (m_log) m_log->Close();
    }

    // Handles the attempts' reports for ms milliseconds: a test waits here
    // instead of sleeping.
    void Pump(DWORD ms) { m_pump->Pump(ms); }

    void TearDown() override
    {
        EndManager();
        EXPECT_EQ(0u, WlanSimOpenHandleCount()) << "client handle leaked";
        EXPECT_EQ(0u, WlanSimOutstandingBlockCount()) << "service list not released";
        EXPECT_EQ(0u, WlanSimFreeErrorCount()) << "bad WlanFreeMemory";
        m_console.reset();
        WlanSimReset();
    }

    void Load(const char* utf8Scenario)
    {
        BOOL ok = WlanSimLoadScenarioText(utf8Scenario);
        if (!ok) {
            wchar_t error[512] = {};
            WlanSimLastScenarioError(error, 512);
            FAIL() << "scenario rejected: " << ToCodePage(CP_UTF8, error);
        }
    }

    CWlanManager& Manager() { return *m_manager; }
    std::string Journal() { return SimJournalText(); }

    // Destroys the manager, closes the log and returns the
    // file side as text, BOM stripped and every CR LF (checked: no bare LF)
    // given back as the "\n" the code wrote. Empty when there is no file.
    std::wstring FinishAndReadLog()
    {
        EndManager();
        std::wstring text;
        std::string bytes = ReadBytes(m_dir.File(L"log.txt"));
        if (bytes.empty()) return text;
        EXPECT_TRUE(DecodeLogFile(bytes, text)) << "log.txt is not UTF-16LE with a BOM";
        std::wstring lines;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
            if (text[i] == L'\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == L'\r') << "bare LF in log.txt";
            }
            lines += text[i];
        }
        return lines;
    }

    std::vector<std::wstring> ConsoleLines() { return m_console->Lines(); }
    std::vector<Report> Reports() { return m_listener.Reports(); }
    // Logs out and gives the logout's outcome, as m_listener got it.
    Report LogOut()
    {
        RecordingListener logout;
        CWlanConnectionListener* const before = Manager().m_pListener;
        Manager().m_pListener = &logout;
        Manager().DisConnect();
        Manager().m_pListener = before;
        const std::vector<Report> reports = logout.Reports();
        EXPECT_EQ(1u, reports.size()) << "a logout tells one outcome";
        return reports.empty() ? Report() : reports.back();
    }

    TempDir m_dir;
    RecordingListener m_listener;
    std::unique_ptr<ConsoleCapture> m_console;
    std::shared_ptr<CDiagLog> m_log;
    std::unique_ptr<CWlanManager> m_manager;
    std::unique_ptr<ReportPump> m_pump;
};

// The product's pauses and poll interval shortened to `ms`, for `polls` polls.
inline ConnectTiming FastTiming(DWORD ms, int polls)
{
    ConnectTiming timing;
    timing.afterRequestMs = ms;
    timing.beforeWatchMs = ms;
    timing.pollIntervalMs = ms;
    timing.polls = polls;
    return timing;
}

inline bool SameGuid(const GUID& a, const GUID& b)
{
    return IsEqualGUID(a, b) != 0;
}

}  // namespace wlantest
