#pragma once

#include <string>

// The message shown for a status code of the WLAN manager, or null for a
// code that shows nothing.
const wchar_t* StatusText(int code);

// The message of a failure report: the status code's text, else the text of
// the wireless-service error it passes on (ServiceErrorText). Every failure
// shows something.
std::wstring FailureText(int code);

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
