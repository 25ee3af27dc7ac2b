#include "wlan/ServerNamesText.h"

namespace {

bool IsRegexSpecial(wchar_t c)
{
    return std::wstring(L"\\.^$|?*+()[]{}").find(c) != std::wstring::npos;
}

}  // namespace

std::wstring ServerNameForProfile(const std::wstring& name)
{
    const std::wstring rest = name.size() > 2 && name.compare(0, 2, L"*.") == 0 ? name.substr(2) : std::wstring();
    if (rest.empty() || rest.find(L'*') != std::wstring::npos) return name;
    std::wstring pattern = L".*\\.";
    for (wchar_t c : rest) {
        if (IsRegexSpecial(c)) pattern += L'\\';
        pattern += c;
    }
    return pattern;
}

std::wstring ServerNamesForProfile(const std::wstring& names)
{
    std::wstring text;
    size_t start = 0;
    while (true) {
        const size_t stop = names.find(L';', start);
        text += ServerNameForProfile(names.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start));
        if (stop == std::wstring::npos) return text;
        text += L';';
        start = stop + 1;
    }
}
