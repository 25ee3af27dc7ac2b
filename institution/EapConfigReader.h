#pragma once

#include <string>

#include "institution/EapConfig.h"

// Reads an eap-config file's bytes. userLanguage is a language tag such as
// "zh-CN": it picks the display name and helpdesk entries (its own language,
// else "any", else the first). A root CA that has expired by `now` is not
// taken; when that leaves the method none, the file is refused
// (RootExpired).
EapConfigResult ReadEapConfig(const std::string& bytes, const std::wstring& userLanguage, CertificateTime now);
EapConfigResult ReadEapConfig(const std::string& bytes, const std::wstring& userLanguage);

// The same from a file; a file over kMaxEapConfigBytes is not read at all.
EapConfigResult ReadEapConfigFile(const std::wstring& path, const std::wstring& userLanguage, CertificateTime now);
EapConfigResult ReadEapConfigFile(const std::wstring& path, const std::wstring& userLanguage);

// The user's interface language as a tag ("zh-CN").
std::wstring UserLanguageTag();
