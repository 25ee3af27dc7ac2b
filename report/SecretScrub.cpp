#include "report/SecretScrub.h"

#include <cwctype>

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsSecretElement(const std::wstring& localName)
{
    const std::wstring name = Lower(localName);
    return name == L"keymaterial" || EndsWith(name, L"password") || name == L"credentials";
}

bool IsNameChar(wchar_t c)
{
    return std::iswalnum(c) || c == L':' || c == L'_' || c == L'-' || c == L'.';
}

std::wstring LocalName(const std::wstring& qualified)
{
    const size_t colon = qualified.find(L':');
    return colon == std::wstring::npos ? qualified : qualified.substr(colon + 1);
}

// The end of the element that opens at `open` (its closing tag, matched by
// qualified name, letter case aside), or npos.
size_t ClosingTag(const std::wstring& text, const std::wstring& lowerText, size_t from, const std::wstring& name)
{
    const std::wstring closing = L"</" + Lower(name);
    for (size_t at = lowerText.find(closing, from); at != std::wstring::npos; at = lowerText.find(closing, at + 1)) {
        const size_t after = at + closing.size();
        if (after < text.size() && !IsNameChar(text[after])) return at;
    }
    return std::wstring::npos;
}

}  // namespace

std::wstring ScrubSecrets(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    const std::wstring lowerText = Lower(text);
    size_t copied = 0;
    for (size_t lt = text.find(L'<'); lt != std::wstring::npos; lt = text.find(L'<', lt + 1)) {
        size_t end = lt + 1;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        const std::wstring name = text.substr(lt + 1, end - lt - 1);
        if (name.empty() || !IsSecretElement(LocalName(name))) continue;
        const size_t gt = text.find(L'>', end);
        if (gt == std::wstring::npos) break;
        if (text[gt - 1] == L'/') continue;  // empty element
        // An element left open (a log line cut short) loses the rest of its line.
        size_t close = ClosingTag(text, lowerText, gt + 1, name);
        const size_t lineEnd = text.find_first_of(L"\r\n", gt + 1);
        if (close == std::wstring::npos) close = lineEnd == std::wstring::npos ? text.size() : lineEnd;
        out.append(text, copied, gt + 1 - copied);
        out += kRemovedSecret;
        copied = close;
        lt = close == text.size() ? close - 1 : close;
    }
    out.append(text, copied, std::wstring::npos);
    return out;
}
