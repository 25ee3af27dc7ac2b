#pragma once

#include <string>

// Log path for an executable path: its folder plus "\log.txt"; empty when the
// path has no backslash.
std::wstring LogPathForModule(const std::wstring& modulePath);
