#pragma once

// What the user is told at the end of a login or a logout, from the table of
// texts (app/Texts.h), keyed by the outcome's kind.

#include <string>

#include "institution/EapConfig.h"
#include "wlan/AttemptOutcome.h"
#include "wlan/LoginCheck.h"

// The message of an attempt's outcome. institution: the loaded settings
// file, or null; its helpdesk goes under each failure of the 802.1X
// authentication that has a text of its own.
std::wstring OutcomeMessage(const AttemptOutcome& outcome, const EapConfig* institution);

// The message of a logout's outcome; empty for one that shows none.
std::wstring LogoutMessage(const LogoutOutcome& outcome);

// The message for a login its checks refuse; realm: the one the account
// lacks.
std::wstring LoginRefusalText(LoginRefusal refusal, const std::wstring& realm);
