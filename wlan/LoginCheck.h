#pragma once

// The checks a login must pass before anything is written: the dialog asks
// them before it starts an attempt, and the attempt asks them again before
// its profile step.

#include <string>

#include "wlan/NetworkChecks.h"
#include "wlan/NetworkEntry.h"

enum class LoginRefusal {
    None,
    UnsupportedNetwork,  // no profile the tool can write
    BadPassPhrase,       // a personal network's password is neither pass phrase nor hex key
    BadWpa3PassPhrase,   // a WPA3-Personal password that is not a pass phrase
    AccountRealm,        // the account lacks the realm the checks require
};

// What refuses a login to the picked row (null: a network not in the list,
// which only the attempt can report) with this password and account.
LoginRefusal CheckLogin(const NetworkEntry* row, const std::wstring& password, const std::wstring& account,
                        const NetworkChecks& checks);

// True when the account ends in "@" + realm (the realm compared without
// regard to case) with a user part in front.
bool AccountHasRealm(const std::wstring& account, const std::wstring& realm);
