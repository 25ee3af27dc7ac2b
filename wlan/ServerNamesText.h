#pragma once

// Server names as the profile's ServerNames carries them. Windows takes a
// name literally unless it holds a "*", which makes it a regular expression
// ("Connect to these servers": "to differentiate a regular expression with
// the literal string, you must use at least one *"). A certificate-style
// wildcard such as "*.example.edu" is thus no pattern Windows can use as it
// stands.

#include <string>

// The name as Windows is to read it: a wildcard first label ("*." and a
// name without another "*") becomes the expression for any name ending in
// the rest, "*.example.edu" giving ".*\.example\.edu"; every other name,
// spaces included, is taken as written.
std::wstring ServerNameForProfile(const std::wstring& name);

// The same for each entry of a list separated by ";", kept in its order.
std::wstring ServerNamesForProfile(const std::wstring& names);
