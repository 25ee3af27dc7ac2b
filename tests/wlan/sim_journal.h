#pragma once

// The simulated service's journal as UTF-8 text, for tests that look at what
// the service was asked.

#include <string>

#include "simwlan/WlanSimControl.h"

namespace wlantest {

inline std::string SimJournalText()
{
    DWORD n = WlanSimGetJournalUtf8(nullptr, 0);
    std::string text(n + 1, '\0');
    WlanSimGetJournalUtf8(&text[0], n + 1);
    text.resize(n);
    return text;
}

}  // namespace wlantest
