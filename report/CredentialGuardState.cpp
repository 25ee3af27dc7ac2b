#include "report/CredentialGuardState.h"

#include <oleauto.h>
#include <wbemidl.h>

#include "win/ComOwner.h"

namespace {

// "Credential Guard" in the DeviceGuardSoftwareSecure values.
constexpr LONG kCredentialGuardService = 1;

struct CVariant {
    VARIANT value;
    CVariant() { VariantInit(&value); }
    ~CVariant() { VariantClear(&value); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
};

struct CBstr {
    BSTR text;
    explicit CBstr(const wchar_t* t) : text(SysAllocString(t)) {}
    ~CBstr() { SysFreeString(text); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
};

bool HoldsCredentialGuard(const VARIANT& running)
{
    if ((running.vt & VT_ARRAY) == 0 || running.parray == nullptr) return false;
    const VARTYPE item = running.vt & VT_TYPEMASK;
    if (item != VT_I4 && item != VT_UI4) return false;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(running.parray, 1, &low);
    SafeArrayGetUBound(running.parray, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        LONG service = 0;
        if (SUCCEEDED(SafeArrayGetElement(running.parray, &i, &service)) && service == kCredentialGuardService)
            return true;
    }
    return false;
}

HRESULT ConnectDeviceGuard(CComOwner<IWbemServices>& services)
{
    CComOwner<IWbemLocator> locator;
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  reinterpret_cast<void**>(locator.Receive()));
    if (FAILED(hr)) return hr;
    CBstr space(L"ROOT\\Microsoft\\Windows\\DeviceGuard");
    hr = locator->ConnectServer(space.text, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Receive());
    if (FAILED(hr)) return hr;
    return CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
}

}  // namespace

CredentialGuardReading ReadCredentialGuard()
{
    CredentialGuardReading reading;
    CComOwner<IWbemServices> services;
    reading.error = ConnectDeviceGuard(services);
    if (FAILED(reading.error)) return reading;
    CComOwner<IEnumWbemClassObject> rows;
    CBstr language(L"WQL");
    CBstr query(L"SELECT SecurityServicesRunning FROM Win32_DeviceGuard");
    reading.error = services->ExecQuery(language.text, query.text,
                                        WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, rows.Receive());
    if (FAILED(reading.error)) return reading;
    CComOwner<IWbemClassObject> row;
    ULONG got = 0;
    reading.error = rows->Next(WBEM_INFINITE, 1, row.Receive(), &got);
    if (FAILED(reading.error) || got == 0) {
        if (SUCCEEDED(reading.error)) reading.error = WBEM_E_NOT_FOUND;
        return reading;
    }
    CVariant running;
    reading.error = row->Get(L"SecurityServicesRunning", 0, &running.value, nullptr, nullptr);
    if (FAILED(reading.error)) return reading;
    reading.state = HoldsCredentialGuard(running.value) ? CredentialGuard::Running : CredentialGuard::NotRunning;
    return reading;
}
