#include "app/ServiceErrorText.h"

#include <windows.h>

#include <cwchar>

#include "app/Texts.h"
#include "win/ScopedOwner.h"

namespace {
// ERROR_NDIS_DOT11_POWER_STATE_INVALID: the radio is switched off.
constexpr DWORD kRadioOff = 0x80342002u;
}  // namespace

std::wstring ErrorCodeText(int code)
{
    const DWORD value = static_cast<DWORD>(code);
    if ((value & 0x80000000u) == 0) return std::to_wstring(value);
    wchar_t text[16] = {};
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(value));
    return text;
}

std::wstring SystemErrorText(int code)
{
    CLocalMemory<wchar_t> buffer;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(buffer.Receive()), 0, nullptr);
    std::wstring text;
    if (length > 0 && buffer) text.assign(buffer.Get(), length);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return text;
}

std::wstring ServiceErrorText(int code)
{
    switch (static_cast<DWORD>(code)) {
    case ERROR_INVALID_PARAMETER: return Text(TextId::InvalidParameter);
    case ERROR_INVALID_STATE: return Text(TextId::InvalidState);
    case kRadioOff: return Text(TextId::RadioOff);
    case ERROR_SERVICE_NOT_ACTIVE: return Text(TextId::ServiceNotActive);
    default: return Text(TextId::ServiceError, {ErrorCodeText(code), SystemErrorText(code)});
    }
}
