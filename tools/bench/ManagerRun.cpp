#include "tools/bench/ManagerRun.h"

#include <vector>

#include "log/DiagLog.h"
#include "simwlan/WlanSimControl.h"
#include "tools/bench/Fixtures.h"
#include "wlan/NetworkList.h"

namespace bench {

namespace {

// Hands each report to the listener on the worker's own thread as it is
// posted: the bench times the worker up to its report, not a message loop.
class CListenerSink : public CAttemptReportSink {
public:
    explicit CListenerSink(CWlanConnectionListener& listener) : m_listener(listener) {}
    void Post(const AttemptReport& report) override { DeliverReport(report, m_listener); }

private:
    CWlanConnectionListener& m_listener;
};

}  // namespace

std::string SimJournal()
{
    const DWORD n = WlanSimGetJournalUtf8(nullptr, 0);
    std::string text(n + 1, '\0');
    WlanSimGetJournalUtf8(&text[0], n + 1);
    text.resize(n);
    return text;
}

CManagerRun::CManagerRun(const std::string& scenario, const std::wstring& network) : m_network(network)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    static LONG counter = 0;
    m_dir = std::wstring(temp) + L"orvane-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(InterlockedIncrement(&counter));
    CreateDirectoryW(m_dir.c_str(), nullptr);
    if (!WlanSimLoadScenarioText(scenario.c_str())) return;
    m_manager = std::make_unique<CWlanManager>(OpenDiagLog(m_dir + L"\\log.txt"));
    m_manager->m_pListener = &m_listener;
    m_manager->SetReportSink(std::make_shared<CListenerSink>(m_listener));
    std::vector<std::wstring> interfaces;
    m_manager->GetInterfaceList(interfaces);
    std::vector<NetworkEntry> networks;
    if (interfaces.empty() || interfaces[0] != kBenchInterface) return;
    m_manager->GetSSIDList(interfaces[0], networks);
    m_ok = FindNetworkRow(m_manager->m_networks, m_network) != nullptr;
}

CManagerRun::~CManagerRun()
{
    m_manager.reset();
    DeleteFileW((m_dir + L"\\log.txt").c_str());
    RemoveDirectoryW(m_dir.c_str());
}

bool CManagerRun::Connect()
{
    return m_ok && m_manager->Connect(L"bench", kBenchInterface, m_network.c_str(), L"bench-password") != FALSE;
}

}  // namespace bench
