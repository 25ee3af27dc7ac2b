#pragma once

#include <string>

// The message for the error of a wireless-service call, passed on unchanged:
// the texts users know for 87 and 5023, plain words for a
// radio that is off and a stopped WLAN AutoConfig service, and for any other
// error "操作失败（错误码 N）：" followed by the system's text for it.
std::wstring ServiceErrorText(int code);

// The system's text for an error code (FormatMessage), without the line
// break at its end; empty when the system has none.
std::wstring SystemErrorText(int code);

// The error code as the message shows it: decimal, or 0x and eight hex
// digits for a code with the top bit set (an HRESULT-style code).
std::wstring ErrorCodeText(int code);
