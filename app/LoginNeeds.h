#pragma once

// What a login to a network asks the user for: an enterprise network an
// account and a password, a network with a key its password only, an open
// one nothing.

#include <optional>

#include "app/Texts.h"
#include "wlan/NetworkEntry.h"

struct LoginNeeds {
    bool account = true;
    bool password = true;
};

// Both for a network the tool does not know (null, or one it cannot log on
// to): the login's checks then say what is wrong.
LoginNeeds NeedsOfNetwork(const NetworkEntry* row);

// The notice line's reason for the fields that are not asked for; none when
// both are.
std::optional<TextId> NeedsReason(const LoginNeeds& needs);

// The message when a needed field is empty; none when the login may go on.
std::optional<TextId> MissingInput(const LoginNeeds& needs, bool hasAccount, bool hasPassword);
