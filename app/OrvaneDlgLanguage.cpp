// The login dialog's language commands in the system menu.

#include "app/OrvaneDlg.h"

#include "app/LanguageChoice.h"
#include "app/Texts.h"

namespace {

void CheckLanguageItems(HMENU sysMenu, Language checked)
{
    ::CheckMenuItem(sysMenu, IDM_LANGUAGE_ENGLISH,
                    MF_BYCOMMAND | (checked == Language::English ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(sysMenu, IDM_LANGUAGE_CHINESE,
                    MF_BYCOMMAND | (checked == Language::Chinese ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void COrvaneDlg::AddLanguageMenuItems()
{
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu == nullptr) return;
    ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(sysMenu, MF_STRING, IDM_LANGUAGE_ENGLISH, Text(TextId::EnglishMenu));
    ::AppendMenuW(sysMenu, MF_STRING, IDM_LANGUAGE_CHINESE, Text(TextId::ChineseMenu));
    CheckLanguageItems(sysMenu, ReadLanguageChoice(m_dataFolder).value_or(TextLanguage()));
}

void COrvaneDlg::SwitchLanguage(Language language)
{
    if (!SaveLanguageChoice(m_dataFolder, language)) return;
    if (HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE)) CheckLanguageItems(sysMenu, language);
    if (language == TextLanguage()) {
        ShowOwnerNotice();
        return;
    }
    const TextId name = language == Language::English ? TextId::EnglishMenu : TextId::ChineseMenu;
    ShowNotice(Text(TextId::LanguageAtNextStart, {Text(name)}));
}
