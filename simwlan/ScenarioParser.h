// Reads the scenario text format described in simwlan/README.md.
#pragma once

#include "simwlan/SimModel.h"
#include "win/CodePage.h"

#include <string>

namespace wlansim {

// Parses UTF-8 scenario text. On failure returns false and a message naming
// the line.
bool ParseScenario(const std::string& utf8, Scenario& out, std::wstring& error);

// Reads and parses a scenario file. On failure returns false and a message
// that starts with the path ("<path>: cannot read the file", "<path>: line N: ...").
bool ReadScenarioFile(const std::wstring& path, Scenario& out, std::wstring& error);

// Helpers shared with the service.
using ::Utf8ToWide;
using ::WideToUtf8;
bool ParseGuid(const std::wstring& text, GUID& guid);
std::wstring GuidText(const GUID& guid);
const wchar_t* StateName(DWORD state);
// The calls a list fault (empty/huge list) can apply to.
bool IsListCall(const std::wstring& call);
// The Native Wifi calls a fault can name (a misspelt name would never fire).
bool IsFaultableCall(const std::wstring& call);

}  // namespace wlansim
