// The language of the texts and the dialog: how it is chosen (switch,
// remembered choice, display language), the switch's reading, the file that
// remembers the choice, and the English column of the texts.

#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <set>
#include <string>

#include "app/CommandLine.h"
#include "app/Language.h"
#include "app/LanguageChoice.h"
#include "app/Texts.h"

namespace {

bool HasHan(const std::wstring& text)
{
    for (wchar_t c : text)
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    return false;
}

// The "{n}" places a text has.
std::set<std::wstring> Places(const std::wstring& text)
{
    std::set<std::wstring> places;
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == L'{' && std::iswdigit(text[i + 1]) && text[i + 2] == L'}') places.insert(text.substr(i, 3));
    return places;
}

class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, base);
        m_path = std::wstring(base) + L"orvane-language-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TempFolder()
    {
        ::DeleteFileW(LanguageChoicePath(m_path).c_str());
        ::RemoveDirectoryW(m_path.c_str());
    }
    const std::wstring& Path() const { return m_path; }
    void Write(const char* bytes) const
    {
        HANDLE file = ::CreateFileW(LanguageChoicePath(m_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(file, bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr);
        ::CloseHandle(file);
    }

private:
    std::wstring m_path;
};

constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

}  // namespace

TEST(Language, AnyChineseDisplayLanguageIsChineseEveryOtherEnglish)
{
    const struct {
        LANGID display;
        Language want;
    } cases[] = {
        {kChinese, Language::Chinese},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), Language::Chinese},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), Language::Chinese},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), Language::Chinese},
        {kEnglish, Language::English},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), Language::English},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), Language::English},
        {MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT), Language::English},
        {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), Language::English},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageOfDisplay(c.display), c.want) << std::hex << c.display;
}

TEST(Language, TheSwitchWinsOverTheChoiceWhichWinsOverTheDisplay)
{
    LanguageSwitch none;
    LanguageSwitch english;
    english.given = true;
    english.value = Language::English;
    LanguageSwitch bad;
    bad.given = true;
    EXPECT_EQ(ChooseLanguage(english, Language::Chinese, kChinese), Language::English);
    EXPECT_EQ(ChooseLanguage(none, Language::English, kChinese), Language::English);
    EXPECT_EQ(ChooseLanguage(none, Language::Chinese, kEnglish), Language::Chinese);
    EXPECT_EQ(ChooseLanguage(none, std::nullopt, kEnglish), Language::English);
    EXPECT_EQ(ChooseLanguage(none, std::nullopt, kChinese), Language::Chinese);
    // A switch that names no language leaves the choice to the others.
    EXPECT_EQ(ChooseLanguage(bad, Language::Chinese, kEnglish), Language::Chinese);
}

TEST(LanguageArgument, TheFirstLangSwitchAnyCaseAfterTheProgramsPath)
{
    const struct {
        const wchar_t* commandLine;
        bool given;
        std::optional<Language> value;
        const wchar_t* text;
    } cases[] = {
        {L"Orvane.exe /lang:en", true, Language::English, L"/lang:en"},
        {L"Orvane.exe /lang:zh", true, Language::Chinese, L"/lang:zh"},
        {L"Orvane.exe /LANG:ZH -d", true, Language::Chinese, L"/LANG:ZH"},
        {L"Orvane.exe -d /lang:En x.eap-config", true, Language::English, L"/lang:En"},
        {L"Orvane.exe /lang:fr", true, std::nullopt, L"/lang:fr"},
        {L"Orvane.exe /lang:", true, std::nullopt, L"/lang:"},
        {L"Orvane.exe /lang:english", true, std::nullopt, L"/lang:english"},
        {L"Orvane.exe /lang:zh /lang:en", true, Language::Chinese, L"/lang:zh"},
        {L"Orvane.exe \"/lang:en\"", true, Language::English, L"/lang:en"},
        {L"Orvane.exe /language:en", false, std::nullopt, L""},
        {L"Orvane.exe lang:en -lang:en", false, std::nullopt, L""},
        {L"\"C:\\x /lang:en\\Orvane.exe\"", false, std::nullopt, L""},
        {L"Orvane.exe", false, std::nullopt, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.commandLine);
        const LanguageSwitch got = LanguageArgument(c.commandLine);
        EXPECT_EQ(got.given, c.given);
        EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.text, c.text);
    }
    EXPECT_FALSE(LanguageArgument(nullptr).given);
}

TEST(LanguageChoice, ASavedChoiceIsReadBackAndAnythingElseIsNone)
{
    TempFolder folder;
    EXPECT_EQ(ReadLanguageChoice(folder.Path()), std::nullopt) << "no file yet";
    ASSERT_TRUE(SaveLanguageChoice(folder.Path(), Language::English));
    EXPECT_EQ(ReadLanguageChoice(folder.Path()), Language::English);
    ASSERT_TRUE(SaveLanguageChoice(folder.Path(), Language::Chinese));
    EXPECT_EQ(ReadLanguageChoice(folder.Path()), Language::Chinese) << "the second choice replaces the first";

    const struct {
        const char* bytes;
        std::optional<Language> want;
    } files[] = {
        {"en", Language::English}, {"zh\n", Language::Chinese}, {"EN\r\n", Language::English},
        {"fr\r\n", std::nullopt},  {"", std::nullopt},          {"en zh", std::nullopt},
        {"\xEF\xBB\xBF" "en", std::nullopt},
    };
    for (const auto& f : files) {
        folder.Write(f.bytes);
        EXPECT_EQ(ReadLanguageChoice(folder.Path()), f.want) << f.bytes;
    }
    EXPECT_EQ(ReadLanguageChoice(L""), std::nullopt);
    EXPECT_FALSE(SaveLanguageChoice(L"", Language::English));
}

// Every text has an English column that reads as English and keeps the
// Chinese one's places, so a value is never lost in one of the languages.
TEST(Texts, EveryTextHasAnEnglishColumnWithTheSamePlaces)
{
    for (int i = 0; i <= static_cast<int>(TextId::TwoActions); ++i) {
        const TextId id = static_cast<TextId>(i);
        SCOPED_TRACE(::testing::Message() << "text " << i);
        const std::wstring chinese = Text(id, Language::Chinese);
        const std::wstring english = Text(id, Language::English);
        EXPECT_FALSE(english.empty());
        EXPECT_EQ(Places(english), Places(chinese));
        if (id != TextId::ChineseMenu) EXPECT_FALSE(HasHan(english));
    }
}

TEST(Texts, TheLanguageSetIsTheOneTextAnswersIn)
{
    ASSERT_EQ(TextLanguage(), Language::Chinese) << "Chinese until set";
    SetTextLanguage(Language::English);
    EXPECT_EQ(Text(TextId::CredentialsRefused), std::wstring(L"Sign-in failed. Check your account and password."));
    EXPECT_EQ(Text(TextId::Connecting, {L"eduroam"}), L"Connecting to eduroam…");
    SetTextLanguage(Language::Chinese);
    EXPECT_EQ(Text(TextId::CredentialsRefused), std::wstring(L"认证失败，请检查帐号和密码"));
}
