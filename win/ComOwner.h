#pragma once

// A COM interface pointer, given back with Release.

#include "win/ScopedOwner.h"

template <typename T>
struct CComReleaseTraits : CPointerTraits<T> {
    static void Close(T* p) { p->Release(); }
};

template <typename T>
using CComOwner = CScopedOwner<CComReleaseTraits<T>>;
