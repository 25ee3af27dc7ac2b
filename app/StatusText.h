#pragma once

#include <string>

#include "wlan/AttemptOutcome.h"

// The fixed message of an outcome kind, or null for a kind whose message
// depends on what it carries (or that has none).
const wchar_t* StatusText(AttemptOutcome::Kind kind);

// The message of a failed 802.1X authentication of a kind told by its own
// text; null for Other, which Windows' words tell.
const wchar_t* AuthenticationFailureText(FailureKind failure);

// Said when a network uses an authentication the tool has no profile for.
const wchar_t* UnsupportedNetworkText();
// Said when a personal network's password can be neither a pass phrase nor
// a 64-digit hex key.
const wchar_t* BadPassPhraseText();
// Said when a WPA3-Personal network's password is not a pass phrase.
const wchar_t* BadWpa3PassPhraseText();
// Said when the network's stored profile uses another EAP method, named
// here, which the tool leaves as it is.
std::wstring OtherMethodInstalledText(const std::wstring& methodName);
