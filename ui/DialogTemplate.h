#pragma once

// An extended dialog template (DLGTEMPLATEEX) as read from the resources,
// and the way to give a running dialog made from another language's
// template this one's caption, font, texts, positions and sizes, without
// making its window again (what the user typed and chose stays).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win/ScopedOwner.h"

struct DialogTemplateItem {
    int id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    bool hasText = false;                // a title string (not an ordinal)
    std::wstring text;
};

struct DialogTemplate {
    std::wstring caption;
    short cx = 0, cy = 0;  // dialog units
    WORD points = 0;       // 0: no font of its own (no DS_SETFONT)
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring font;
    std::vector<DialogTemplateItem> items;
};

// The template id in exactly that language; none when there is none or it
// is not an extended template or is cut short.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE module, UINT id, LANGID language);
std::optional<DialogTemplate> ParseDialogTemplate(const BYTE* bytes, size_t size);

// A font the program created, deleted with DeleteObject.
struct CFontTraits : CPointerTraits<HFONT__> {
    static void Close(HFONT font) { ::DeleteObject(font); }
};
using CFontHandle = CScopedOwner<CFontTraits>;

// Gives the dialog the template's caption and font, each control (by id;
// the ones without, in template order) the template's text (buttons and
// statics only: the fields keep what they hold), place and size, and the
// dialog the template's client size, at the dialog's DPI, as the dialog
// manager does when it makes the window. The controls use the returned
// font, which must outlive them.
CFontHandle ApplyDialogTemplate(HWND dialog, const DialogTemplate& dialogTemplate);
