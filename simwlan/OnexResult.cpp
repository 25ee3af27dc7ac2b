// What the simulated 802.1X module reports, as Microsoft's dot1x.h pages lay it
// out: ONEX_STATUS with the ONEX_REASON_CODE and the EAPHost error; an EAP
// failure adds an ONEX_EAP_ERROR (EAP_ERROR's members, "ONEX_EAP_ERROR
// structure") located by the eapError blob from the start of the
// ONEX_RESULT_UPDATE_DATA, whose own RootCauseString and RepairString blobs
// count from the start of the ONEX_EAP_ERROR ("ONEX_VARIABLE_BLOB
// structure": from the beginning of the containing structure). Windows gives
// those strings in the user's language; these are English.
#include "simwlan/OnexResult.h"

#include "simwlan/ScenarioParser.h"
#include "win/Dot1xNames.h"

#include <cstdio>
#include <cstring>

namespace wlansim {

namespace {

struct OnexCase {
    Onex onex;
    const char* name;
    ONEX_AUTH_STATUS status;
    DWORD reason;  // ONEX_REASON_CODE, also connection_complete's reason
    ONEX_EAP_METHOD_BACKEND_SUPPORT backend;
    BOOL engaged;    // the authentication server answered
    DWORD eapError;  // 0: no ONEX_EAP_ERROR
    DWORD eapReason;
    GUID rootCause;
    GUID repair;
    const wchar_t* rootCauseText;
    const wchar_t* repairText;
};

const GUID kNoGuid = {};

const OnexCase kCases[] = {
    {Onex::Success, "success", OneXAuthSuccess, ONEX_REASON_CODE_SUCCESS, OneXEapMethodBackendSupported, TRUE, 0, 0,
     kNoGuid, kNoGuid, nullptr, nullptr},
    {Onex::CredentialsRejected, "credentials_rejected", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED,
     OneXEapMethodBackendSupported, TRUE, eaphost::kUserCredentialsRejected, eaphost::kUserNamePasswordRejected,
     eaphost::kCauseUserCredsRejected, eaphost::kRepairUserAuthFailure,
     L"The authentication server rejected the user name or password.",
     L"Check the user name and password and try again. If they are right, contact your network administrator."},
    {Onex::ServerCertUntrusted, "server_cert_untrusted", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED,
     OneXEapMethodBackendSupported, TRUE, eaphost::kServerRootCertNotFound, eaphost::kServerRootCertNotFound,
     eaphost::kCauseServerRootCertNotFound, eaphost::kRepairContactAdminRootCertNotFound,
     L"The server's certificate does not chain to a trusted root certificate on this computer.",
     L"Contact your network administrator. The certificate used by the server for this network needs to be "
     L"properly installed on your computer."},
    {Onex::ServerNameMismatch, "server_name_mismatch", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED,
     OneXEapMethodBackendSupported, TRUE, eaphost::kServerCertInvalid, eaphost::kServerCertInvalid,
     eaphost::kCauseServerCertInvalid, eaphost::kRepairContactAdminCertNameAbsent,
     L"The server's certificate does not carry a server name this network's profile accepts.",
     L"Contact your network administrator. A problem with the server certificate used for this network needs to "
     L"be resolved."},
    {Onex::ServerNoAnswer, "server_no_answer", OneXAuthFailure, ONEX_NO_RESPONSE_TO_IDENTITY,
     OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, kNoGuid, kNoGuid, nullptr, nullptr},
    // Windows asks the user whether to trust the server: the exchange is
    // still in progress and already carries the EAP error of a server not
    // (yet) trusted.
    {Onex::WaitingForUserTrust, "waiting_for_user_trust", OneXAuthInProgress, ONEX_REASON_CODE_SUCCESS,
     OneXEapMethodBackendSupported, TRUE, eaphost::kServerRootCertNotFound, eaphost::kServerRootCertNotFound,
     eaphost::kCauseServerRootCertNotFound, eaphost::kRepairContactAdminRootCertNotFound,
     L"The server's certificate does not chain to a trusted root certificate on this computer.",
     L"Contact your network administrator. The certificate used by the server for this network needs to be "
     L"properly installed on your computer."},
    // Windows asks the user for credentials it cannot take from the profile
    // ("unable to identify a set of credentials to be used").
    {Onex::WaitingForUserCredentials, "waiting_for_user_credentials", OneXAuthInProgress, ONEX_UNABLE_TO_IDENTIFY_USER,
     OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, kNoGuid, kNoGuid, nullptr, nullptr},
    // The EAP method asked for the user's input ("ONEX_REASON_CODE
    // enumeration"): the prompt could not be shown, the user cancelled it,
    // or the profile's credentials were saved by another user. The request
    // comes before anything reaches the server.
    {Onex::UiFailure, "ui_failure", OneXAuthFailure, ONEX_UI_FAILURE, OneXEapMethodBackendSupportUnknown, FALSE, 0, 0,
     kNoGuid, kNoGuid, nullptr, nullptr},
    {Onex::UiCancelled, "ui_cancelled", OneXAuthFailure, ONEX_UI_CANCELLED, OneXEapMethodBackendSupportUnknown, FALSE,
     0, 0, kNoGuid, kNoGuid, nullptr, nullptr},
    {Onex::UiNotPermitted, "ui_not_permitted", OneXAuthFailure, ONEX_UI_NOT_PERMITTED,
     OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, kNoGuid, kNoGuid, nullptr, nullptr},
    // A connection Windows began by itself, without EAP user data to use.
    {Onex::NoCredentials, "no_credentials", OneXAuthFailure, ONEX_UNABLE_TO_IDENTIFY_USER,
     OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, kNoGuid, kNoGuid, nullptr, nullptr},
    // The user answered Windows' question about the server with no: the
    // 802.1X layer fails for a cancelled UI ("ONEX_REASON_CODE
    // enumeration"), and no EAP error says more.
    {Onex::ServerTrustDeclined, "server_trust_declined", OneXAuthFailure, ONEX_UI_CANCELLED,
     OneXEapMethodBackendSupported, TRUE, 0, 0, kNoGuid, kNoGuid, nullptr, nullptr},
};

// The update that opens every exchange: under way, nothing known yet.
const OnexCase kProgress = {Onex::None,
                            "in_progress",
                            OneXAuthInProgress,
                            ONEX_REASON_CODE_SUCCESS,
                            OneXEapMethodBackendSupportUnknown,
                            FALSE,
                            0,
                            0,
                            kNoGuid,
                            kNoGuid,
                            nullptr,
                            nullptr};

const OnexCase* Find(Onex onex)
{
    for (const OnexCase& c : kCases) {
        if (c.onex == onex) return &c;
    }
    return nullptr;
}

// A NUL-terminated UTF-16 string appended to `block`, its blob counting from `base`.
ONEX_VARIABLE_BLOB AppendString(std::vector<unsigned char>& block, size_t base, const wchar_t* text)
{
    ONEX_VARIABLE_BLOB blob = {};
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    blob.dwOffset = static_cast<DWORD>(block.size() - base);
    blob.dwSize = static_cast<DWORD>(bytes);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(text);
    block.insert(block.end(), from, from + bytes);
    return blob;
}

std::wstring Hex(DWORD value)
{
    wchar_t buf[16];
    swprintf(buf, 16, L"0x%08lX", static_cast<unsigned long>(value));
    return buf;
}

}  // namespace

bool ParseOnex(const std::string& text, Onex& out)
{
    if (text == "auto") {
        out = Onex::Auto;
        return true;
    }
    for (const OnexCase& c : kCases) {
        // Success is what auto gives with the right credentials, not a name.
        if (c.onex != Onex::Success && text == c.name) {
            out = c.onex;
            return true;
        }
    }
    return false;
}

const wchar_t* OnexName(Onex onex)
{
    switch (onex) {
    case Onex::None: return L"none";
    case Onex::Auto: return L"auto";
    case Onex::Success: return L"success";
    case Onex::CredentialsRejected: return L"credentials_rejected";
    case Onex::ServerCertUntrusted: return L"server_cert_untrusted";
    case Onex::ServerNameMismatch: return L"server_name_mismatch";
    case Onex::ServerNoAnswer: return L"server_no_answer";
    case Onex::WaitingForUserTrust: return L"waiting_for_user_trust";
    case Onex::WaitingForUserCredentials: return L"waiting_for_user_credentials";
    case Onex::UiFailure: return L"ui_failure";
    case Onex::UiCancelled: return L"ui_cancelled";
    case Onex::UiNotPermitted: return L"ui_not_permitted";
    case Onex::NoCredentials: return L"no_credentials";
    case Onex::ServerTrustDeclined: return L"server_trust_declined";
    }
    return L"?";
}

bool OnexWaits(Onex onex)
{
    return onex == Onex::WaitingForUserTrust || onex == Onex::WaitingForUserCredentials;
}

DWORD OnexAcmReason(Onex onex)
{
    const OnexCase* c = Find(onex);
    return c && c->status == OneXAuthFailure ? c->reason : 0;
}

namespace {

std::vector<unsigned char> UpdateData(const OnexCase* c, DWORD eapErrorSize)
{
    if (!c) return std::vector<unsigned char>();
    ONEX_RESULT_UPDATE_DATA head = {};
    head.oneXStatus.authStatus = c->status;
    head.oneXStatus.dwReason = c->reason;
    head.oneXStatus.dwError = c->eapError;
    head.BackendSupport = c->backend;
    head.fBackendEngaged = c->engaged;
    std::vector<unsigned char> block(sizeof head);
    if (c->eapError) {
        head.fEapError = 1;
        const size_t at = block.size();  // 8-byte aligned: sizeof head is 40
        ONEX_EAP_ERROR eap = {};
        eap.dwWinError = c->eapError;
        eap.type.eapType.type = eaphost::kEapTypePeap;
        eap.type.dwAuthorId = eaphost::kEapAuthorMicrosoft;
        eap.dwReasonCode = c->eapReason;
        eap.rootCauseGuid = c->rootCause;
        eap.repairGuid = c->repair;
        eap.helpLinkGuid = eaphost::kHelpFailedAuth;
        block.resize(at + sizeof eap);
        eap.fRootCauseString = 1;
        eap.RootCauseString = AppendString(block, at, c->rootCauseText);
        eap.fRepairString = 1;
        eap.RepairString = AppendString(block, at, c->repairText);
        memcpy(block.data() + at, &eap, sizeof eap);
        head.eapError.dwOffset = static_cast<DWORD>(at);
        head.eapError.dwSize = eapErrorSize ? eapErrorSize : static_cast<DWORD>(block.size() - at);
    }
    memcpy(block.data(), &head, sizeof head);
    return block;
}

}  // namespace

std::vector<unsigned char> OnexResultData(Onex onex, DWORD eapErrorSize)
{
    return UpdateData(Find(onex), eapErrorSize);
}

std::vector<unsigned char> OnexProgressData()
{
    return UpdateData(&kProgress, 0);
}

std::vector<unsigned char> OnexRestartData()
{
    const DWORD reason = OneXRestartReasonPeerInitiated;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&reason);
    return std::vector<unsigned char>(bytes, bytes + sizeof reason);
}

std::wstring OnexDescribe(const std::vector<unsigned char>& data)
{
    if (data.size() < sizeof(ONEX_RESULT_UPDATE_DATA)) return L"(short)";
    ONEX_RESULT_UPDATE_DATA head;
    memcpy(&head, data.data(), sizeof head);
    static const wchar_t* const kStatus[] = {L"not_started", L"in_progress", L"no_authenticator",
                                             L"success",     L"failure",     L"invalid"};
    const DWORD status = static_cast<DWORD>(head.oneXStatus.authStatus);
    std::wstring line = std::wstring(L"status=") + (status < 6 ? kStatus[status] : L"?") + L" reason=" +
                        Hex(head.oneXStatus.dwReason) + L" error=" + Hex(head.oneXStatus.dwError) +
                        L" backend_engaged=" + (head.fBackendEngaged ? L"1" : L"0") + L" eap_error=" +
                        (head.fEapError ? L"1" : L"0");
    if (head.fEapError && head.eapError.dwOffset + sizeof(ONEX_EAP_ERROR) <= data.size()) {
        ONEX_EAP_ERROR eap;
        memcpy(&eap, data.data() + head.eapError.dwOffset, sizeof eap);
        const size_t text = head.eapError.dwOffset + eap.RootCauseString.dwOffset;
        line += L" eap_reason=" + Hex(eap.dwReasonCode) + L" root_cause=" + GuidText(eap.rootCauseGuid);
        if (eap.fRootCauseString && text + eap.RootCauseString.dwSize <= data.size()) {
            line += L" \"" + std::wstring(reinterpret_cast<const wchar_t*>(data.data() + text)) + L"\"";
        }
    }
    return line;
}

}  // namespace wlansim
