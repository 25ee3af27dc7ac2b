#pragma once

#include <string>

#include "wlan/LoginCheck.h"

// The message shown for a status code of the WLAN manager, or null for a
// code that shows nothing.
const wchar_t* StatusText(int code);

// The message of a failure report: the status code's text, else the text of
// the wireless-service error it passes on (ServiceErrorText). Every failure
// shows something.
std::wstring FailureText(int code);

// The message for a login its checks refuse; realm: the one the account
// lacks.
std::wstring LoginRefusalText(LoginRefusal refusal, const std::wstring& realm);
