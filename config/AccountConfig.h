#pragma once

// The saved accounts in config.ini beside the executable.
// (Public surface used by the dialog; the store's owner fills in the rest.)

#include <list>
#include <string>

#include "config/AccountRecord.h"

class CAccountConfig {
public:
    bool LoadConfig();
    std::list<std::wstring> GetAccountNames() const;
    std::wstring GetLastAccount() const;
    AccountRecord GetAccount(const std::wstring& name) const;
    void SaveAccount(std::wstring name, AccountRecord record);
};
