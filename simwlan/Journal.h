// The service's call journal: one UTF-8 line per event, appended to the file
// named by WLANSIM_JOURNAL and flushed per line, and kept in memory for the
// control API. Callers mask secrets before a line gets here.
#pragma once

#include <windows.h>
#include <string>

#include "win/ScopedOwner.h"

namespace wlansim {

class Journal {
public:
    Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    void Write(const std::wstring& line);
    void ClearText() { m_text.clear(); }
    const std::string& Text() const { return m_text; }

private:
    CWin32Handle m_file;
    std::string m_text;
};

// "********" for a secret of that length: what the journal shows instead.
std::wstring Mask(const std::wstring& secret);

// The journal's wording, shared by every line that shows these values.
std::wstring Quote(const std::wstring& s);
std::wstring Num(DWORD v);
std::wstring HandleText(const void* h);
std::wstring Result(DWORD r);                     // " -> r"
std::wstring InterfaceText(const GUID* guid);     // " if={...}" or " if=null"
std::wstring SsidText(const std::string& bytes);  // ssid="..." ssid_hex=...

}  // namespace wlansim
