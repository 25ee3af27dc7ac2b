#pragma once

#include <string>
#include <vector>

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding, no line breaks).
std::string Base64Encode(const std::vector<unsigned char>& bytes);

// Lenient decoder for hand-edited and older config files:
// - a CR or LF where a group of four would begin is skipped;
// - any other character outside the alphabet counts as 0 (also "=" in the
//   first or second place of a group);
// - "=" in the third place drops the group's second byte, "=" in the fourth
//   place drops its third byte, each tested on its own;
// - a final group of fewer than four characters gives the whole bytes its
//   characters carry: one character gives nothing, two give one byte, three
//   give two (as if the missing places held "=");
// - the input is never read past its end.
std::vector<unsigned char> Base64Decode(const std::string& text);

// The same over `length` characters at `text` (which need not end in a zero).
std::vector<unsigned char> Base64Decode(const char* text, size_t length);
