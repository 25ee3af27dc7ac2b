#pragma once

// COM on the calling thread for as long as this object lives. The dialog's
// thread needs it before ShellExecuteExW opens the location settings:
// "Because ShellExecuteEx can delegate execution to Shell extensions ...
// COM should be initialized before ShellExecuteEx is called" (its page),
// as a single-threaded apartment without OLE1 DDE.

#include <objbase.h>

class CComApartment {
public:
    CComApartment() : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~CComApartment()
    {
        // Every successful call (S_FALSE too: already initialised) is paired
        // with its own CoUninitialize; a refused one is not.
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

    HRESULT Result() const { return m_hr; }

private:
    const HRESULT m_hr;
};
