#pragma once

#include <string>

// The message shown for a status code of the WLAN manager, or null for a
// code that shows nothing.
const wchar_t* StatusText(int code);

// The message of a failure report: the status code's text, else the text of
// the wireless-service error it passes on (ServiceErrorText). Every failure
// shows something.
std::wstring FailureText(int code);
