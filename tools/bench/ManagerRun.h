#pragma once

// One attempt of the real CWlanManager, in this process, against the
// simulated service loaded with a scenario: the network list as the dialog
// builds it at start-up, then Connect to one network.

#include <memory>
#include <string>

#include "tools/bench/TimedListener.h"
#include "wlan/WlanManager.h"

namespace bench {

class CManagerRun {
public:
    // Loads the scenario and builds the manager (its log goes to a folder of
    // the bench's own under %TEMP%). Ok() is false when the scenario is
    // refused or the network list does not hold the network.
    CManagerRun(const std::string& scenario, const std::wstring& network);
    ~CManagerRun();  // the manager first (it stops a worker), then the folder
    CManagerRun(const CManagerRun&) = delete;
    CManagerRun& operator=(const CManagerRun&) = delete;

    bool Ok() const { return m_ok; }
    CWlanManager& Manager() { return *m_manager; }  // only when Ok()
    CTimedListener& Listener() { return m_listener; }
    // Starts the attempt with the manager's current timing.
    bool Connect();

private:
    std::wstring m_dir;
    std::wstring m_network;
    CTimedListener m_listener;
    std::unique_ptr<CWlanManager> m_manager;
    bool m_ok = false;
};

// The simulator's journal as text.
std::string SimJournal();

}  // namespace bench
