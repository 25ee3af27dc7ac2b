#include "tools/bench/ManagerRun.h"

#include <vector>

#include "simwlan/WlanSimControl.h"
#include "tools/bench/Fixtures.h"

namespace bench {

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
    m_manager = std::make_unique<CWlanManager>(m_dir + L"\\Orvane.exe");
    m_manager->m_pListener = &m_listener;
    std::vector<std::wstring> interfaces;
    m_manager->GetInterfaceList(interfaces);
    std::vector<NetworkEntry> networks;
    if (interfaces.empty() || interfaces[0] != kBenchInterface) return;
    m_manager->GetSSIDList(interfaces[0], networks);
    m_ok = !m_manager->FindAnsiSsid(m_network).empty();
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
