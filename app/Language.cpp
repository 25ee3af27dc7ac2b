#include "app/Language.h"

#include <cwchar>

Language LanguageOfDisplay(LANGID displayLanguage)
{
    return PRIMARYLANGID(displayLanguage) == LANG_CHINESE ? Language::Chinese : Language::English;
}

LANGID ResourceLanguage(Language language)
{
    return language == Language::English ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                         : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}

const wchar_t* LanguageCode(Language language)
{
    return language == Language::English ? L"en" : L"zh";
}

std::optional<Language> LanguageOfCode(const std::wstring& code)
{
    for (Language language : {Language::Chinese, Language::English})
        if (_wcsicmp(code.c_str(), LanguageCode(language)) == 0) return language;
    return std::nullopt;
}

Language ChooseLanguage(const LanguageSwitch& given, std::optional<Language> remembered, LANGID displayLanguage)
{
    if (given.value) return *given.value;
    if (remembered) return *remembered;
    return LanguageOfDisplay(displayLanguage);
}
