#include "app/LanguageChoice.h"

#include <windows.h>

#include "win/ScopedOwner.h"

namespace {
// Longer than any code with a line end after it; a bigger file is not ours.
constexpr DWORD kMaxBytes = 16;
}  // namespace

std::wstring LanguageChoicePath(const std::wstring& dataFolder)
{
    return dataFolder.empty() ? std::wstring() : dataFolder + L"\\language.txt";
}

std::optional<Language> ReadLanguageChoice(const std::wstring& dataFolder)
{
    if (dataFolder.empty()) return std::nullopt;
    CWin32Handle file(::CreateFileW(LanguageChoicePath(dataFolder).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    char bytes[kMaxBytes] = {};
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes, kMaxBytes, &read, nullptr)) return std::nullopt;
    std::wstring code;
    for (DWORD i = 0; i < read && bytes[i] != '\r' && bytes[i] != '\n'; ++i)
        code += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    return LanguageOfCode(code);
}

bool SaveLanguageChoice(const std::wstring& dataFolder, Language language)
{
    if (dataFolder.empty()) return false;
    // A reader that shares writing (a backup, a search indexer) does not
    // stand in the way.
    CWin32Handle file(::CreateFileW(LanguageChoicePath(dataFolder).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const std::string text = language == Language::English ? "en\r\n" : "zh\r\n";
    DWORD written = 0;
    return ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}
