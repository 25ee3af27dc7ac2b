#pragma once

// The language the user picked in the system menu, kept for this user in
// language.txt of the data folder ("en" or "zh"), apart from config.ini,
// which holds only accounts.

#include <optional>
#include <string>

#include "app/Language.h"

std::wstring LanguageChoicePath(const std::wstring& dataFolder);

// None when the file is missing, unreadable or names no language.
std::optional<Language> ReadLanguageChoice(const std::wstring& dataFolder);

// False when the file could not be written.
bool SaveLanguageChoice(const std::wstring& dataFolder, Language language);
