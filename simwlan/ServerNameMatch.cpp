#include "simwlan/ServerNameMatch.h"

#include <cwctype>
#include <regex>

namespace wlansim {

namespace {

bool SameLiteral(const std::wstring& a, const std::wstring& b, bool caseSensitive)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool same = caseSensitive ? a[i] == b[i] : std::towlower(a[i]) == std::towlower(b[i]);
        if (!same) return false;
    }
    return true;
}

bool PatternMatches(const std::wstring& pattern, const std::wstring& server, bool caseSensitive)
{
    try {
        auto flags = std::regex_constants::ECMAScript;
        if (!caseSensitive) flags |= std::regex_constants::icase;
        return std::regex_match(server, std::wregex(pattern, flags));
    } catch (const std::regex_error&) {
        return false;
    }
}

std::wstring Trimmed(const std::wstring& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

bool ServerNameListed(const std::wstring& names, const std::wstring& server, bool caseSensitive)
{
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(L';', start);
        if (end == std::wstring::npos) end = names.size();
        const std::wstring name = Trimmed(names.substr(start, end - start));
        start = end + 1;
        if (name.empty()) continue;
        const bool pattern = name.find(L'*') != std::wstring::npos;
        if (pattern ? PatternMatches(name, server, caseSensitive) : SameLiteral(name, server, caseSensitive))
            return true;
    }
    return false;
}

}  // namespace wlansim
