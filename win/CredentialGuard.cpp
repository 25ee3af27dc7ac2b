#include "win/CredentialGuard.h"

#include <windows.h>

#include <oleauto.h>
#include <wbemidl.h>

#include <cwchar>

#include "win/ComOwner.h"

namespace {

// DeviceGuardSoftwareSecure: 1 is Credential Guard.
const LONG kCredentialGuardService = 1;

// A BSTR for the length of a call.
class CBstr {
public:
    explicit CBstr(const wchar_t* text) : m_text(::SysAllocString(text)) {}
    ~CBstr() { ::SysFreeString(m_text); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text;
};

class CVariant {
public:
    CVariant() { ::VariantInit(&m_value); }
    ~CVariant() { ::VariantClear(&m_value); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
    VARIANT* Out() { return &m_value; }
    const VARIANT& Get() const { return m_value; }

private:
    VARIANT m_value;
};

// COM for this thread as long as the object lives, in an apartment of its
// own: the thread that asks has no window.
class CWorkerApartment {
public:
    CWorkerApartment() : m_hr(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~CWorkerApartment()
    {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    CWorkerApartment(const CWorkerApartment&) = delete;
    CWorkerApartment& operator=(const CWorkerApartment&) = delete;
    // A thread already in another apartment can still make the calls.
    bool Usable() const { return SUCCEEDED(m_hr) || m_hr == RPC_E_CHANGED_MODE; }

private:
    const HRESULT m_hr;
};

// WMI uint32 arrays come as VT_ARRAY of VT_I4.
bool HoldsService(const VARIANT& value, LONG service)
{
    if ((value.vt & VT_ARRAY) == 0 || value.parray == nullptr) return false;
    const VARTYPE element = value.vt & VT_TYPEMASK;
    if (element != VT_I4 && element != VT_UI4 && element != VT_INT && element != VT_UINT) return false;
    LONG low = 0;
    LONG high = -1;
    if (FAILED(::SafeArrayGetLBound(value.parray, 1, &low)) || FAILED(::SafeArrayGetUBound(value.parray, 1, &high)))
        return false;
    for (LONG i = low; i <= high; ++i) {
        LONG item = 0;
        if (SUCCEEDED(::SafeArrayGetElement(value.parray, &i, &item)) && item == service) return true;
    }
    return false;
}

CComOwner<IWbemServices> ConnectDeviceGuard()
{
    CComOwner<IWbemServices> services;
    IWbemLocator* rawLocator = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  reinterpret_cast<void**>(&rawLocator))))
        return services;
    CComOwner<IWbemLocator> locator(rawLocator);
    const CBstr space(L"root\\Microsoft\\Windows\\DeviceGuard");
    IWbemServices* rawServices = nullptr;
    if (FAILED(locator.Get()->ConnectServer(space.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                            &rawServices)))
        return services;
    services.Reset(rawServices);
    // The process's default may be to identify only; WMI's providers need
    // to impersonate the caller.
    ::CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    return services;
}

bool ReadFromWmi()
{
    const CWorkerApartment apartment;
    if (!apartment.Usable()) return false;
    CComOwner<IWbemServices> services = ConnectDeviceGuard();
    if (!services) return false;
    const CBstr language(L"WQL");
    const CBstr query(L"SELECT SecurityServicesRunning FROM Win32_DeviceGuard");
    IEnumWbemClassObject* rawRows = nullptr;
    if (FAILED(services.Get()->ExecQuery(language.Get(), query.Get(),
                                         WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &rawRows)))
        return false;
    CComOwner<IEnumWbemClassObject> rows(rawRows);
    const LONG kWaitMs = 10000;
    IWbemClassObject* rawRow = nullptr;
    ULONG got = 0;
    if (rows.Get()->Next(kWaitMs, 1, &rawRow, &got) != WBEM_S_NO_ERROR || got != 1) return false;
    CComOwner<IWbemClassObject> row(rawRow);
    CVariant running;
    if (FAILED(row.Get()->Get(L"SecurityServicesRunning", 0, running.Out(), nullptr, nullptr))) return false;
    return HoldsService(running.Get(), kCredentialGuardService);
}

// The tests' answer, when they give one.
bool ReadFromEnvironment(CredentialGuard& state)
{
    wchar_t value[8] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"ORVANE_CREDENTIAL_GUARD", value, 8);
    if (n == 0 || n >= 8) return false;
    if (_wcsicmp(value, L"on") == 0) {
        state = CredentialGuard::Running;
        return true;
    }
    if (_wcsicmp(value, L"off") == 0) {
        state = CredentialGuard::Off;
        return true;
    }
    return false;
}

}  // namespace

CredentialGuard CredentialGuardState()
{
    CredentialGuard state = CredentialGuard::Off;
    if (ReadFromEnvironment(state)) return state;
    static const CredentialGuard fromWmi = ReadFromWmi() ? CredentialGuard::Running : CredentialGuard::Off;
    return fromWmi;
}
