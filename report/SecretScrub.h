#pragma once

// What the diagnostic report takes out of any text it copies (a profile's
// XML, log.txt, Windows' events) before it is written: the content of every
// element that can hold a key or a password, in whatever namespace prefix
// or letter case: keyMaterial, Password (any *Password), Credentials.

#include <string>

// What stands where a secret was.
constexpr wchar_t kRemovedSecret[] = L"(removed)";

std::wstring ScrubSecrets(const std::wstring& text);
