#pragma once

#include <string>

// Where an institution's settings file is found: an "*.eap-config" file in
// the program's folder (an institution ships it in the zip beside
// Orvane.exe). The first by name when there are several; empty for none.
std::wstring FindInstitutionFile(const std::wstring& folder);

// Where an imported file is kept: in the data folder, under a fixed name.
// It wins over one beside the program.
std::wstring ImportedInstitutionPath(const std::wstring& dataFolder);

// True for a path whose file name ends in ".eap-config" (any letter case).
bool IsInstitutionFileName(const std::wstring& path);

// The settings file the tool uses: the imported copy in the data folder when
// there is one, else the first one beside the program; empty for none.
std::wstring InstitutionFileInUse(const std::wstring& dataFolder, const std::wstring& programFolder);
