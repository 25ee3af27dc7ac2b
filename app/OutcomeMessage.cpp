#include "app/OutcomeMessage.h"

#include "app/ServiceErrorText.h"
#include "app/StatusText.h"
#include "config/EapConfigText.h"

namespace {

std::wstring RefusalText(const AttemptOutcome& outcome)
{
    switch (outcome.refusal) {
    case LoginRefusal::UnsupportedNetwork: return UnsupportedNetworkText();
    case LoginRefusal::BadPassPhrase: return BadPassPhraseText();
    case LoginRefusal::BadWpa3PassPhrase: return BadWpa3PassPhraseText();
    case LoginRefusal::AccountRealm: return EapConfigAccountFormText(outcome.realmSuffix);
    }
    return std::wstring();
}

std::wstring AuthenticationText(const AttemptOutcome& outcome, const EapConfig* institution)
{
    const wchar_t* text = AuthenticationFailureText(outcome.failure);
    if (text == nullptr) return L"连接失败：" + outcome.reasonText;
    std::wstring message = text;
    const std::wstring help = institution ? EapConfigHelpdeskText(institution->helpdesk) : std::wstring();
    if (!help.empty()) message += L"\n" + help;
    return message;
}

}  // namespace

std::wstring OutcomeMessage(const AttemptOutcome& outcome, const EapConfig* institution)
{
    switch (outcome.kind) {
    case AttemptOutcome::Kind::LoginRefused: return RefusalText(outcome);
    case AttemptOutcome::Kind::ServiceFailed: return ServiceErrorText(static_cast<int>(outcome.error));
    case AttemptOutcome::Kind::OtherMethodInstalled: return OtherMethodInstalledText(outcome.methodName);
    case AttemptOutcome::Kind::AuthenticationFailed: return AuthenticationText(outcome, institution);
    default: {
        const wchar_t* text = StatusText(outcome.kind);
        return text != nullptr ? text : std::wstring();
    }
    }
}

std::wstring LogoutMessage(const LogoutOutcome& outcome)
{
    switch (outcome.kind) {
    case LogoutOutcome::Kind::NothingToLogOut: return L"未通过此程序连接上任何网络";
    case LogoutOutcome::Kind::AdapterGone: return StatusText(AttemptOutcome::Kind::AdapterGone);
    case LogoutOutcome::Kind::ServiceFailed: return ServiceErrorText(static_cast<int>(outcome.error));
    default: return std::wstring();
    }
}
