#pragma once

#include <windows.h>

#include "win/ScopedOwner.h"

// A menu the program created and attached to no window (CreatePopupMenu),
// which must be destroyed.
struct CMenuTraits : CPointerTraits<HMENU__> {
    static void Close(HMENU menu) { ::DestroyMenu(menu); }
};

using CMenuHandle = CScopedOwner<CMenuTraits>;
