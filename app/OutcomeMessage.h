#pragma once

// What the user is told at the end of a login or a logout.

#include <string>

#include "institution/EapConfig.h"
#include "wlan/AttemptOutcome.h"

// The message of an attempt's outcome. institution: the loaded settings
// file, or null; its helpdesk goes under each failure of the 802.1X
// authentication that has a text of its own.
std::wstring OutcomeMessage(const AttemptOutcome& outcome, const EapConfig* institution);

// The message of a logout's outcome; empty for one that shows none.
std::wstring LogoutMessage(const LogoutOutcome& outcome);
