#pragma once

// CryptoAPI's certificate contexts and stores.

#include <windows.h>
#include <wincrypt.h>

#include "win/ScopedOwner.h"

struct CCertContextTraits {
    using Value = PCCERT_CONTEXT;
    static Value Empty() { return nullptr; }
    static bool Held(Value v) { return v != nullptr; }
    static bool Same(Value a, Value b) { return a == b; }
    static void Close(Value v) { ::CertFreeCertificateContext(v); }
};

using CCertContext = CScopedOwner<CCertContextTraits>;

struct CCertStoreTraits : CPointerTraits<void> {
    static void Close(HCERTSTORE store) { ::CertCloseStore(store, 0); }
};

using CCertStore = CScopedOwner<CCertStoreTraits>;
