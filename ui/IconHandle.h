#pragma once

#include <windows.h>

#include "win/ScopedOwner.h"

// An icon the program created (LoadIconMetric, CreateIcon...), which must be
// destroyed; a shared icon from LoadIcon must never be put in here.
struct CIconTraits : CPointerTraits<HICON__> {
    static void Close(HICON icon) { ::DestroyIcon(icon); }
};

using CIconHandle = CScopedOwner<CIconTraits>;
