#pragma once

// Whether some version of the Windows profile functions may take this UTF-16
// unit for a blank and trim it from either end of a section name, key name
// or value. Answering yes for a unit no version trims costs only a slower
// read or an encoded name; answering no for one that is trimmed loses it.
//
// U+180E (Mongolian vowel separator) is one: Unicode 6.3 made it a format
// character, but the character tables of Windows before that release class
// it as a space.
bool MayBeProfileBlank(wchar_t c);
