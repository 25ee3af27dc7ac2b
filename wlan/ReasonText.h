#pragma once

#include <windows.h>

#include <string>

// The wireless service's text for a reason code (WlanReasonCodeToString), at
// most maxChars characters; empty when the service has none.
std::wstring ReasonCodeText(DWORD reasonCode, size_t maxChars);
