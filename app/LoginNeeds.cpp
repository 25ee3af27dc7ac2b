#include "app/LoginNeeds.h"

#include "wlan/ProfileChoice.h"
#include "wlan/ProfileTemplates.h"

LoginNeeds NeedsOfNetwork(const NetworkEntry* row)
{
    LoginNeeds needs;
    if (row == nullptr) return needs;
    switch (ChooseProfile(*row).kind) {
    case kProfileOpen:
        needs.account = false;
        needs.password = false;
        break;
    case kProfilePersonal: needs.account = false; break;
    default: break;
    }
    return needs;
}

std::optional<TextId> NeedsReason(const LoginNeeds& needs)
{
    if (!needs.account && !needs.password) return TextId::NothingNeeded;
    if (!needs.account) return TextId::PasswordOnly;
    return std::nullopt;
}

std::optional<TextId> MissingInput(const LoginNeeds& needs, bool hasAccount, bool hasPassword)
{
    if (needs.account && (!hasAccount || !hasPassword)) return TextId::AskAccount;
    if (needs.password && !hasPassword) return TextId::AskPassword;
    return std::nullopt;
}
