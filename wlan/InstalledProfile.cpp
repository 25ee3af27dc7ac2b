#include "wlan/InstalledProfile.h"

#include <cwchar>
#include <utility>
#include <vector>

namespace {

// The text of the elements with this local name (any prefix) of a profile
// the service returned; entities of the five predefined kinds decoded.
std::vector<std::wstring> ElementTexts(const std::wstring& xml, const std::wstring& localName)
{
    std::vector<std::wstring> texts;
    size_t at = 0;
    while ((at = xml.find(L'<', at)) != std::wstring::npos) {
        ++at;
        size_t end = xml.find_first_of(L" \t\r\n/>", at);
        if (end == std::wstring::npos) break;
        std::wstring tag = xml.substr(at, end - at);
        const size_t colon = tag.find(L':');
        if (colon != std::wstring::npos) tag = tag.substr(colon + 1);
        if (tag != localName) continue;
        const size_t close = xml.find(L'>', end);
        if (close == std::wstring::npos) break;
        if (xml[close - 1] == L'/') {
            texts.emplace_back();
            continue;
        }
        const size_t stop = xml.find(L'<', close);
        if (stop == std::wstring::npos) break;
        std::wstring text = xml.substr(close + 1, stop - close - 1);
        static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
            {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}};
        for (const auto& entity : kEntities) {
            size_t k = 0;
            while ((k = text.find(entity.first, k)) != std::wstring::npos) {
                text.replace(k, wcslen(entity.first), 1, entity.second);
                ++k;
            }
        }
        texts.push_back(text);
    }
    return texts;
}

bool TrueText(const std::vector<std::wstring>& texts)
{
    return !texts.empty() && (texts.front() == L"true" || texts.front() == L"1");
}

}  // namespace

bool StoredServerChecks(const std::wstring& xml, ServerChecks& checks)
{
    const std::vector<std::wstring> names = ElementTexts(xml, L"ServerNames");
    checks = ServerChecks();
    if (!names.empty()) checks.serverNames = names.front();
    for (const std::wstring& root : ElementTexts(xml, L"TrustedRootCA")) {
        if (!root.empty()) checks.trustedRootCAs.push_back(root);
    }
    if (checks.serverNames.empty() && checks.trustedRootCAs.empty()) return false;
    checks.acceptServerName = TrueText(ElementTexts(xml, L"AcceptServerName"));
    checks.disableUserPrompt = TrueText(ElementTexts(xml, L"DisableUserPromptForServerValidation"));
    return true;
}
