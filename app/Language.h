#pragma once

// The two languages of the tool's texts and dialog, and how one is chosen:
// the command line's "/lang:" switch first, then the user's remembered
// choice, then the display language of Windows.

#include <windows.h>

#include <optional>
#include <string>

enum class Language { Chinese, English };

// Chinese for any Chinese display language (zh-CN, zh-TW, zh-HK...),
// English for every other.
Language LanguageOfDisplay(LANGID displayLanguage);

// The language of the dialog template in the resources.
LANGID ResourceLanguage(Language language);

// "zh" / "en": the switch's value and the remembered choice's content.
const wchar_t* LanguageCode(Language language);
// The language a code names, case-insensitive; none for any other text.
std::optional<Language> LanguageOfCode(const std::wstring& code);

// What the command line asks for.
struct LanguageSwitch {
    bool given = false;             // a "/lang:" argument is there
    std::optional<Language> value;  // what it names; none when it names no language
    std::wstring text;              // the argument as given
};

// The language used: the switch's when it names one, else the remembered
// choice, else the display language's.
Language ChooseLanguage(const LanguageSwitch& given, std::optional<Language> remembered, LANGID displayLanguage);
