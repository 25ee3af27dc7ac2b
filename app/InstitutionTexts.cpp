#include "app/InstitutionTexts.h"

#include "app/Texts.h"

std::wstring EapConfigRefusalText(const EapConfigResult& result)
{
    switch (result.status) {
    case EapConfigStatus::Ok: return std::wstring();
    case EapConfigStatus::NoPeapMethod: return Text(TextId::NoPeapMethod);
    case EapConfigStatus::NoServerCertificate: return Text(TextId::NoServerCertificate);
    case EapConfigStatus::Malformed:
        return Text(TextId::Malformed, {std::to_wstring(result.line), std::to_wstring(result.column)});
    case EapConfigStatus::TooLarge: return Text(TextId::TooLarge);
    case EapConfigStatus::RootExpired: return Text(TextId::RootExpired, {CertificateDateText(result.expiredOn)});
    case EapConfigStatus::Unreadable: break;
    }
    return Text(TextId::Unreadable);
}

std::wstring EapConfigLoadedText(const EapConfig& config, const std::wstring& fileName)
{
    return Text(TextId::InstitutionLoaded, {config.displayName.empty() ? fileName : config.displayName});
}

std::wstring EapConfigHelpdeskText(const EapConfigHelpdesk& helpdesk)
{
    std::wstring contacts;
    for (const std::wstring* part : {&helpdesk.email, &helpdesk.phone, &helpdesk.web}) {
        if (part->empty()) continue;
        if (!contacts.empty()) contacts += Text(TextId::ListSeparator);
        contacts += *part;
    }
    return contacts.empty() ? std::wstring() : Text(TextId::Helpdesk, {contacts});
}

std::wstring EapConfigAccountFormText(const std::wstring& suffix)
{
    return Text(TextId::AccountForm, {suffix});
}
