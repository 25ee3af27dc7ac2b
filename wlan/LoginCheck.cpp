#include "wlan/LoginCheck.h"

#include <cwctype>

#include "wlan/ProfileChoice.h"
#include "wlan/ProfileTemplates.h"

std::optional<LoginRefusal> CheckLogin(const NetworkEntry* row, const std::wstring& password, const std::wstring& account,
                                        const NetworkChecks& checks)
{
    if (row == nullptr) return std::nullopt;
    const ProfileChoice choice = ChooseProfile(*row);
    if (choice.kind == kProfileUnsupported) return LoginRefusal::UnsupportedNetwork;
    if (choice.kind == kProfilePersonal && KeyTypeForPassword(password, choice.passPhraseOnly) == nullptr) {
        return choice.passPhraseOnly ? LoginRefusal::BadWpa3PassPhrase : LoginRefusal::BadPassPhrase;
    }
    if (choice.kind == kProfileEnterprise && !checks.requiredRealm.empty() &&
        !AccountHasRealm(account, checks.requiredRealm)) {
        return LoginRefusal::AccountRealm;
    }
    return std::nullopt;
}

std::wstring RealmOfAccount(const std::wstring& account)
{
    const size_t at = account.find(L'@');
    if (at == 0 || at == std::wstring::npos || at + 1 == account.size()) return std::wstring();
    if (account.find(L'@', at + 1) != std::wstring::npos) return std::wstring();
    return account.substr(at + 1);
}

bool AccountHasRealm(const std::wstring& account, const std::wstring& realm)
{
    const std::wstring tail = L"@" + realm;
    if (realm.empty() || account.size() <= tail.size()) return false;
    const std::wstring end = account.substr(account.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::towlower(end[i]) != std::towlower(tail[i])) return false;
    // One "@" only: "a@b@example.edu" is not an account of the realm.
    return account.find(L'@') == account.size() - tail.size();
}
