#pragma once

// The message shown for a status code of the WLAN manager, or null for a
// code that shows nothing.
const wchar_t* StatusText(int code);
