#pragma once

#include <string>

// How an account name is written into config.ini, both as the value of
// "last"/"nameN" and as the name of the account's own section.
//
// Plain names are written as they are, so existing files keep their layout.
// A name the profile functions cannot carry unchanged (empty, "usr" in any
// letter case, "[" or "]", a control character such as a line break, a blank
// they may trim at either end (ProfileBlank.h), enclosing quotes, or the start
// of an encoded form) is written as "~~" followed by four upper-case hex
// digits per UTF-16 unit. The encoded form has no letter-case twin, so two
// different names never share a section through it. In a file kept in the
// ANSI code page (as older builds left it) a name that code page cannot carry
// is encoded as well.
std::wstring StoredAccountName(const std::wstring& name, bool ansiFile);

// The name back from a stored value: an encoded form is decoded (hex digits
// in either case), any other text is the name itself.
std::wstring AccountNameFromStored(const std::wstring& stored);

bool AccountNameNeedsEncoding(const std::wstring& name, bool ansiFile);
