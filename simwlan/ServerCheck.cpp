#include "simwlan/ServerCheck.h"

#include <cwctype>

namespace wlansim {

namespace {

// Hex digits only, upper case: thumbprints as the profile or a certificate
// viewer writes them (with blanks or colons) compare alike.
std::wstring ThumbprintDigits(const std::wstring& text)
{
    std::wstring digits;
    for (wchar_t c : text)
        if (std::iswxdigit(c)) digits += static_cast<wchar_t>(std::towupper(c));
    return digits;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// Exact names only (compared without regard to case): a pattern in
// ServerNames matches nothing here, stricter than Windows' own matching.
bool NameListed(const std::wstring& names, const std::wstring& server)
{
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(L';', start);
        if (end == std::wstring::npos) end = names.size();
        std::wstring name = names.substr(start, end - start);
        while (!name.empty() && std::iswspace(name.back())) name.pop_back();
        while (!name.empty() && std::iswspace(name.front())) name.erase(name.begin());
        if (!name.empty() && SameName(name, server)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

ServerVerdict CheckServer(const SimNetwork& network, const StoredProfile& profile)
{
    const bool checks = !profile.trustedRootCAs.empty() || !profile.serverNames.empty();
    const bool described = !network.serverRoot.empty() || !network.serverName.empty();
    if (!profile.useOneX || !checks || !described) return ServerVerdict::NotChecked;
    if (!profile.trustedRootCAs.empty()) {
        bool trusted = false;
        const std::wstring root = ThumbprintDigits(network.serverRoot);
        for (const std::wstring& t : profile.trustedRootCAs) trusted = trusted || (!root.empty() && ThumbprintDigits(t) == root);
        if (!trusted) return ServerVerdict::UntrustedRoot;
    }
    if (!profile.serverNames.empty() && !NameListed(profile.serverNames, network.serverName))
        return ServerVerdict::NameMismatch;
    return ServerVerdict::Trusted;
}

const wchar_t* ServerVerdictName(ServerVerdict verdict)
{
    switch (verdict) {
    case ServerVerdict::Trusted: return L"trusted";
    case ServerVerdict::UntrustedRoot: return L"untrusted_root";
    case ServerVerdict::NameMismatch: return L"name_mismatch";
    case ServerVerdict::NotChecked: break;
    }
    return L"not_checked";
}

}  // namespace wlansim
