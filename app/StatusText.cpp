#include "app/StatusText.h"

#include <windows.h>

#include "app/ServiceErrorText.h"
#include "app/Texts.h"
#include "wlan/WlanConnectionListener.h"

const wchar_t* StatusText(int code)
{
    switch (code) {
    case kStatusAdapterStopped: return Text(TextId::AdapterStopped);
    case kStatusClientOpenFailed: return Text(TextId::ClientOpenFailed);
    case kStatusAdapterConnecting: return Text(TextId::AdapterConnecting);
    case kStatusAdapterDisconnecting: return Text(TextId::AdapterDisconnecting);
    case kStatusStateUnknown: return Text(TextId::StateUnknown);
    case kStatusAdapterDisabled: return Text(TextId::AdapterDisabled);
    case kStatusAuthenticating: return Text(TextId::Authenticating);
    case kStatusAccessDenied: return Text(TextId::AccessDenied);
    case kStatusNoAdapter: return Text(TextId::NoAdapter);
    case kStatusNetworkNotListed: return Text(TextId::NetworkListFailed);
    case kStatusRefreshFailed: return Text(TextId::NetworkListFailed);
    case kStatusCredentialsNotSet: return Text(TextId::CredentialsNotSet);
    case kStatusProfileNotLoaded: return Text(TextId::ProfileNotLoaded);
    case kStatusConnectTimeout: return Text(TextId::ConnectTimeout);
    case kStatusProfileRefused: return Text(TextId::ProfileRefused);
    case kStatusCredentialsRefused: return Text(TextId::CredentialsRefused);
    case kStatusServerNotTrusted: return Text(TextId::ServerNotTrusted);
    case kStatusServerNoAnswer: return Text(TextId::ServerNoAnswer);
    default: return nullptr;
    }
}

std::wstring FailureText(int code)
{
    if (const wchar_t* text = StatusText(code)) return text;
    // 0 (the interface of a logout is gone) says that no usable adapter is
    // there, as code 10 does.
    if (code == kStatusNoInterfaceGuid) return StatusText(kStatusNoAdapter);
    return ServiceErrorText(code);
}

std::wstring LoginRefusalText(LoginRefusal refusal, const std::wstring& realm)
{
    switch (refusal) {
    case LoginRefusal::UnsupportedNetwork: return Text(TextId::UnsupportedNetwork);
    case LoginRefusal::BadPassPhrase: return Text(TextId::BadPassPhrase);
    case LoginRefusal::BadWpa3PassPhrase: return Text(TextId::BadWpa3PassPhrase);
    case LoginRefusal::AccountRealm: return Text(TextId::AccountForm, {realm});
    }
    return std::wstring();
}
