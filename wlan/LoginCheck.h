#pragma once

// The checks a login must pass before anything is written: the dialog asks
// them before it starts an attempt, and the attempt asks them again before
// its profile step.

#include <optional>
#include <string>

#include "wlan/NetworkChecks.h"
#include "wlan/NetworkEntry.h"

// A check of the login that refused it before anything was written.
enum class LoginRefusal {
    UnsupportedNetwork,  // no profile the tool knows fits the network's authentication
    BadPassPhrase,       // neither a pass phrase nor a 64-digit hex key
    BadWpa3PassPhrase,   // WPA3-Personal takes a pass phrase only
    AccountRealm,        // the account lacks the realm the checks require
};

// What refuses a login to the picked row (null: a network not in the list,
// which only the attempt can report) with this password and account;
// nothing when it may go ahead.
std::optional<LoginRefusal> CheckLogin(const NetworkEntry* row, const std::wstring& password, const std::wstring& account,
                        const NetworkChecks& checks);

// The realm of an account "name@realm" with one "@" and text on both sides
// of it; empty for any other account.
std::wstring RealmOfAccount(const std::wstring& account);

// True when the account ends in "@" + realm (the realm compared without
// regard to case) with a user part in front.
bool AccountHasRealm(const std::wstring& account, const std::wstring& realm);
