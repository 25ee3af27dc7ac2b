#include "wlan/OnexResult.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

#include "win/Dot1xNames.h"

namespace {

// The blob's bytes inside [base, base + size), or null.
const BYTE* BlobData(const BYTE* base, size_t size, const ONEX_VARIABLE_BLOB& blob)
{
    if (blob.dwSize == 0 || blob.dwOffset > size || blob.dwSize > size - blob.dwOffset) return nullptr;
    return base + blob.dwOffset;
}

// A UTF-16 string held in a blob, up to its first NUL.
std::wstring BlobString(const BYTE* base, size_t size, const ONEX_VARIABLE_BLOB& blob)
{
    const BYTE* bytes = BlobData(base, size, blob);
    if (bytes == nullptr) return std::wstring();
    const size_t count = blob.dwSize / sizeof(wchar_t);
    std::wstring text(count, L'\0');
    if (count > 0) memcpy(&text[0], bytes, count * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), count));
    return text;
}

std::wstring Hex(DWORD value)
{
    wchar_t buf[16];
    swprintf(buf, 16, L"0x%lX", static_cast<unsigned long>(value));
    return buf;
}

std::wstring GuidText(const GUID& g)
{
    wchar_t buf[40];
    swprintf(buf, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1),
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
             g.Data4[7]);
    return buf;
}

}  // namespace

bool ReadOnexResult(const void* data, DWORD size, OnexResult& result)
{
    result = OnexResult();
    if (data == nullptr || size < sizeof(ONEX_RESULT_UPDATE_DATA)) return false;
    ONEX_RESULT_UPDATE_DATA update;
    memcpy(&update, data, sizeof(update));
    result.authStatus = static_cast<DWORD>(update.oneXStatus.authStatus);
    result.reason = update.oneXStatus.dwReason;
    result.error = update.oneXStatus.dwError;
    result.backendEngaged = update.fBackendEngaged != FALSE;
    if (!update.fEapError) return true;

    const BYTE* base = static_cast<const BYTE*>(data);
    const BYTE* errorBytes = BlobData(base, size, update.eapError);
    if (errorBytes == nullptr || update.eapError.dwSize < sizeof(ONEX_EAP_ERROR)) {
        result.eapErrorUnreadable = true;
        return true;
    }
    ONEX_EAP_ERROR eap;
    memcpy(&eap, errorBytes, sizeof(eap));
    result.hasEapError = true;
    result.eapWinError = eap.dwWinError;
    result.eapType = eap.type.eapType.type;
    result.eapReason = eap.dwReasonCode;
    result.rootCause = eap.rootCauseGuid;
    // The strings' offsets count from the start of the EAP error; they may
    // lie beyond its own size, anywhere within the notification's data.
    const size_t room = size - update.eapError.dwOffset;
    if (eap.fRootCauseString) result.rootCauseText = BlobString(errorBytes, room, eap.RootCauseString);
    if (eap.fRepairString) result.repairText = BlobString(errorBytes, room, eap.RepairString);
    return true;
}

std::wstring OnexResultLine(const OnexResult& result)
{
    std::wstring line = L"802.1X 结果: status=" + std::to_wstring(result.authStatus) + L" reason=" +
                        Hex(result.reason) + L" error=" + std::to_wstring(result.error) +
                        L" server=" + (result.backendEngaged ? L"1" : L"0");
    if (result.hasEapError) {
        line += L" eap_error=" + Hex(result.eapWinError) + L" eap_type=" + std::to_wstring(result.eapType) +
                L" eap_reason=" + Hex(result.eapReason) + L" root_cause=" + GuidText(result.rootCause);
        if (!result.rootCauseText.empty()) line += L" " + result.rootCauseText;
    }
    if (result.eapErrorUnreadable) line += L" eap_error=unreadable";
    return line;
}
