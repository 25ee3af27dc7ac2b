#pragma once

// Windows' own boxes for choosing a file to open or to save, for one kind of
// file (a description and its pattern).

#include <windows.h>

#include <string>

struct FileKind {
    std::wstring description;  // "Text file (*.txt)", in the user's language
    const wchar_t* pattern;    // "*.txt"
    const wchar_t* extension;  // added to a typed name without one; nullptr: none
};

// An existing file to open; empty when the user cancels.
std::wstring AskFileToOpen(HWND owner, const FileKind& kind);

// Where to save, starting from a suggested name; Windows asks before an
// existing file is replaced. Empty when the user cancels.
std::wstring AskFileToSave(HWND owner, const FileKind& kind, const wchar_t* suggested);
