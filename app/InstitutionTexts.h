#pragma once

// The sentences about an institution's settings file, made from the table
// of texts (app/Texts.h).

#include <string>

#include "institution/EapConfig.h"

// Why a settings file cannot be used, for the user; empty for Ok.
std::wstring EapConfigRefusalText(const EapConfigResult& result);

// "已载入：" and the institution's name, for the login view's notice line.
std::wstring EapConfigLoadedText(const EapConfig& config, const std::wstring& fileName);

// "如需帮助：" and the helpdesk's contacts; empty when the file gives none.
std::wstring EapConfigHelpdeskText(const EapConfigHelpdesk& helpdesk);

// The message for an account without the institution's realm.
std::wstring EapConfigAccountFormText(const std::wstring& suffix);
