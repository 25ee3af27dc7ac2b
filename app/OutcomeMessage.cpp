#include "app/OutcomeMessage.h"

#include <optional>

#include "app/InstitutionTexts.h"
#include "app/ServiceErrorText.h"
#include "app/Texts.h"

namespace {

// The text of a kind whose message carries nothing of the outcome's.
std::optional<TextId> FixedText(AttemptOutcome::Kind kind)
{
    using Kind = AttemptOutcome::Kind;
    switch (kind) {
    case Kind::Connected: return TextId::LoginSucceeded;
    case Kind::AdapterNotReady: return TextId::AdapterStopped;
    case Kind::ClientOpenFailed: return TextId::ClientOpenFailed;
    case Kind::AdapterStateUnknown: return TextId::StateUnknown;
    case Kind::AdapterGone: return TextId::NoAdapter;
    case Kind::NetworkNotListed: return TextId::NetworkListFailed;
    case Kind::CredentialsNotSet: return TextId::CredentialsNotSet;
    // A drop says what a time-out says: the network did not stay.
    case Kind::TimedOut:
    case Kind::Dropped: return TextId::ConnectTimeout;
    case Kind::ProfileRefused: return TextId::ProfileRefused;
    default: return std::nullopt;
    }
}

// The failures of the 802.1X authentication that have a text of their own;
// Other is told in Windows' words.
std::optional<TextId> AuthenticationFailureText(FailureKind failure)
{
    switch (failure) {
    case FailureKind::CredentialsRefused: return TextId::CredentialsRefused;
    case FailureKind::CredentialsNotUsedByWindows: return TextId::CredentialsNotUsedByWindows;
    case FailureKind::ServerNotTrusted: return TextId::ServerNotTrusted;
    case FailureKind::ServerNoAnswer: return TextId::ServerNoAnswer;
    case FailureKind::PromptFailed: return TextId::PromptFailed;
    case FailureKind::PromptCancelled: return TextId::PromptCancelled;
    case FailureKind::PromptNotPermitted: return TextId::PromptNotPermitted;
    default: return std::nullopt;
    }
}

std::wstring AuthenticationText(const AttemptOutcome& outcome, const EapConfig* institution)
{
    const std::optional<TextId> text = AuthenticationFailureText(outcome.failure);
    if (!text) return Text(TextId::ConnectFailed, {outcome.reasonText});
    std::wstring message = Text(*text, {outcome.account});
    const std::wstring help = institution ? EapConfigHelpdeskText(institution->helpdesk) : std::wstring();
    if (!help.empty()) message += L"\n" + help;
    return message;
}

}  // namespace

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

std::wstring OutcomeMessage(const AttemptOutcome& outcome, const EapConfig* institution)
{
    switch (outcome.kind) {
    case AttemptOutcome::Kind::LoginRefused: return LoginRefusalText(outcome.refusal, outcome.realmSuffix);
    case AttemptOutcome::Kind::ServiceFailed: return ServiceErrorText(static_cast<int>(outcome.error));
    case AttemptOutcome::Kind::OtherMethodInstalled: return Text(TextId::OtherMethodInstalled, {outcome.methodName});
    case AttemptOutcome::Kind::AuthenticationFailed: return AuthenticationText(outcome, institution);
    default: {
        const std::optional<TextId> text = FixedText(outcome.kind);
        return text ? Text(*text) : std::wstring();
    }
    }
}

std::wstring LogoutMessage(const LogoutOutcome& outcome)
{
    switch (outcome.kind) {
    case LogoutOutcome::Kind::NothingToLogOut: return Text(TextId::NothingToLogOut);
    case LogoutOutcome::Kind::AdapterGone: return Text(TextId::NoAdapter);
    case LogoutOutcome::Kind::ServiceFailed: return ServiceErrorText(static_cast<int>(outcome.error));
    default: return std::wstring();
    }
}
