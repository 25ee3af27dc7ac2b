#pragma once

#include <string>

// A certificate's SHA-1 thumbprint as typed, copied from the certificate
// viewer or read from a stored profile, with blanks and colons taken out and
// upper-cased; empty when what is left is not exactly 40 hex digits, so
// nothing else can reach a profile.
std::wstring NormalizeThumbprint(const std::wstring& text);
