#pragma once

#include <windows.h>

#include <string>

// Writes text as UTF-8 with a byte-order mark (Notepad and PowerShell then
// read it the same), replacing the file. ERROR_SUCCESS or the error.
DWORD WriteUtf8File(const std::wstring& path, const std::wstring& text);

// A text file the tool wrote as UTF-16LE with a byte-order mark (log.txt);
// without a mark, the bytes are taken as UTF-8. ERROR_SUCCESS or the error.
// The file may be open for writing meanwhile (the running copy's log).
DWORD ReadTextFile(const std::wstring& path, std::wstring& text);
