#include "simwlan/ReasonCodes.h"

namespace wlansim {

const wchar_t* ReasonText(DWORD code)
{
    struct Entry {
        DWORD code;
        const wchar_t* text;
    };
    static const Entry kTexts[] = {
        {kReasonSuccess, L"The operation succeeded."},
        {kReasonUnknown, L"The reason is unknown."},
        {kReasonNetworkNotCompatible, L"The network is not compatible."},
        {kReasonProfileNotCompatible, L"The profile is not compatible with the network."},
        {kReasonNetworkNotAvailable, L"The network is not available."},
        {kReasonUserCancelled, L"The connection was cancelled."},
        {kReasonAssociationFailure, L"The association failed."},
        {kReasonDriverDisconnected, L"The driver disconnected while connecting."},
        {kReasonPskPresent, L"A shared key is present where none is allowed."},
        {kReasonKeyLength, L"The network key has the wrong length."},
        {kReasonPskLength, L"The pass phrase has the wrong length."},
        {kReasonInvalidAuthCipher, L"The authentication and cipher pair is invalid."},
        {kReasonOneXDisabled, L"802.1X is disabled where it is required."},
        {kReasonOneXEnabled, L"802.1X is enabled where it is not allowed."},
        {kReasonPassphraseChar, L"The pass phrase holds an invalid character."},
        {kReasonWrongKeyType, L"The key type does not fit the authentication."},
        {kReasonPskMismatchSuspected, L"The pass phrase does not match the network."},
        {kReasonOneXAuthFailed, L"802.1X authentication failed."},
        {kReasonInvalidProfileSchema, L"The profile does not follow the profile schema."},
        {kReasonInvalidProfileName, L"The profile name is invalid."},
        {kReasonInvalidBssType, L"The BSS type is invalid."},
        {kReasonProfileSsidInvalid, L"The profile's SSID is invalid."},
        {ERROR_INVALID_PARAMETER, L"The parameter is incorrect."},
        {ERROR_INVALID_HANDLE, L"The handle is invalid."},
        {ERROR_NOT_FOUND, L"Element not found."},
        {ERROR_INVALID_STATE, L"The interface is not in a state for this request."},
        {ERROR_ACCESS_DENIED, L"Access is denied."},
        {ERROR_BAD_PROFILE, L"The profile is invalid."},
    };
    for (const Entry& e : kTexts) {
        if (e.code == code) return e.text;
    }
    return L"Unrecognized reason code.";
}

}  // namespace wlansim
