#include "wlan/AttemptOutcome.h"

AttemptOutcome AttemptOutcome::Of(Kind kind)
{
    AttemptOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

AttemptOutcome AttemptOutcome::Refused(LoginRefusal refusal, const std::wstring& realmSuffix)
{
    AttemptOutcome outcome = Of(Kind::LoginRefused);
    outcome.refusal = refusal;
    outcome.realmSuffix = realmSuffix;
    return outcome;
}

AttemptOutcome AttemptOutcome::ServiceError(WlanCall call, DWORD error)
{
    AttemptOutcome outcome = Of(Kind::ServiceFailed);
    outcome.call = call;
    outcome.error = error;
    return outcome;
}

AttemptOutcome AttemptOutcome::OtherMethod(const EapMethodId& method, const std::wstring& methodName)
{
    AttemptOutcome outcome = Of(Kind::OtherMethodInstalled);
    outcome.method = method;
    outcome.methodName = methodName;
    return outcome;
}

AttemptOutcome AttemptOutcome::Failed(FailureKind failure, const std::wstring& reasonText)
{
    AttemptOutcome outcome = Of(Kind::AuthenticationFailed);
    outcome.failure = failure;
    outcome.reasonText = reasonText;
    return outcome;
}

LogoutOutcome LogoutOutcome::Of(Kind kind)
{
    LogoutOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

LogoutOutcome LogoutOutcome::ServiceError(WlanCall call, DWORD error)
{
    LogoutOutcome outcome = Of(Kind::ServiceFailed);
    outcome.call = call;
    outcome.error = error;
    return outcome;
}
