#pragma once

#include <cstdint>
#include <string>

#include "win/Secret.h"

// What is saved for one account; the account name is the key it is kept under.
struct AccountRecord {
    int32_t autoLogin = 0;
    int32_t savePassword = 0;
    CSecretString password;  // in clear, in memory only; wiped when it goes

    // Records move; a second one holding the same password is made on purpose.
    AccountRecord Copy() const
    {
        AccountRecord copy;
        copy.autoLogin = autoLogin;
        copy.savePassword = savePassword;
        copy.password = password.Copy();
        return copy;
    }
};
