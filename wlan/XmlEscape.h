#pragma once

#include <string>

// Text as XML character data or attribute value: the five characters that
// could end an element or a quoted value become their predefined entities.
// Anything else, including characters outside ASCII, goes through unchanged.
std::wstring XmlEscape(const std::wstring& text);
