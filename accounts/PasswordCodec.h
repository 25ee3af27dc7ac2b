#pragma once

#include <string>

// The form of a saved password in config.ini: the password's bytes in the
// current thread's ANSI code page, protected for the current Windows user
// (DPAPI), as Base64 text.
//
// An empty password gives an empty value. So does a password that the code
// page cannot carry unchanged (it would come back as a different password),
// and a password that cannot be protected: nothing is ever stored in clear.
std::wstring EncodePassword(const std::wstring& password);

// The password back from a "pwd" value. A value that does not unprotect is
// taken as the plain Base64 of the code-page bytes, as older files hold it.
// The bytes are cut at the first zero byte.
std::wstring DecodePassword(const std::wstring& value);
