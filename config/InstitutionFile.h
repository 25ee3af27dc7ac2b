#pragma once

#include <string>

// Where an institution's settings file is found: an "*.eap-config" file in
// the program's folder (an institution ships it in the zip beside
// Orvane.exe). The first by name when there are several; empty for none.
std::wstring FindInstitutionFile(const std::wstring& folder);
