#pragma once

// A library loaded with LoadLibrary, freed with FreeLibrary.

#include "win/ScopedOwner.h"

struct CModuleTraits : CPointerTraits<HINSTANCE__> {
    static void Close(HMODULE module) { ::FreeLibrary(module); }
};

using CModuleHandle = CScopedOwner<CModuleTraits>;
