#pragma once

#include <cstdint>
#include <string>

// What is saved for one account; the account name is the key it is kept under.
struct AccountRecord {
    int32_t autoLogin = 0;
    int32_t savePassword = 0;
    std::wstring password;  // in clear, in memory only
};
