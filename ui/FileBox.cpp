#include "ui/FileBox.h"

#include <commdlg.h>

#include <cwchar>

namespace {

// Pairs of a description and its pattern, ended by an empty one.
std::wstring Filter(const FileKind& kind)
{
    std::wstring filter = kind.description;
    filter += L'\0';
    filter += kind.pattern;
    filter += L'\0';
    return filter;
}

std::wstring Ask(HWND owner, const FileKind& kind, const wchar_t* suggested, bool save)
{
    wchar_t file[MAX_PATH] = {};
    if (suggested != nullptr) wcsncpy_s(file, suggested, _TRUNCATE);
    const std::wstring filter = Filter(kind);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = kind.extension;
    // The program's current folder stays where it was.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
    return chosen ? std::wstring(file) : std::wstring();
}

}  // namespace

std::wstring AskFileToOpen(HWND owner, const FileKind& kind)
{
    return Ask(owner, kind, nullptr, false);
}

std::wstring AskFileToSave(HWND owner, const FileKind& kind, const wchar_t* suggested)
{
    return Ask(owner, kind, suggested, true);
}
