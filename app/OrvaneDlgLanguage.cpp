// The login dialog's language commands in the system menu, and a change of
// language while the dialog runs: the other language's template gives its
// caption, font, texts and layout, and every text the dialog put up itself
// is put up again in that language.

#include "app/OrvaneDlg.h"

#include "app/InstitutionTexts.h"
#include "app/LanguageChoice.h"
#include "app/Texts.h"
#include "ui/DialogTemplate.h"

namespace {

// The system-menu items that the dialog adds with a text of its own.
struct MenuText {
    UINT command;
    TextId text;
};
constexpr MenuText kSystemMenuTexts[] = {
    {IDM_IMPORT_INSTITUTION, TextId::ImportMenu},
    {IDM_REMOVE_INSTITUTION, TextId::RemoveMenu},
    {IDM_SAVE_REPORT, TextId::ReportMenu},
    {IDM_REMOVE_ALL_SETTINGS, TextId::CleanupMenu},
    {IDM_ABOUTBOX, TextId::AboutMenu},
};

void CheckLanguageItems(HMENU sysMenu, Language checked)
{
    ::CheckMenuItem(sysMenu, IDM_LANGUAGE_ENGLISH,
                    MF_BYCOMMAND | (checked == Language::English ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(sysMenu, IDM_LANGUAGE_CHINESE,
                    MF_BYCOMMAND | (checked == Language::Chinese ? MF_CHECKED : MF_UNCHECKED));
}

void RenameSystemMenuItems(HMENU sysMenu)
{
    for (const MenuText& item : kSystemMenuTexts) {
        if (::GetMenuState(sysMenu, item.command, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<wchar_t*>(Text(item.text));
        ::SetMenuItemInfoW(sysMenu, item.command, FALSE, &info);
    }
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
    if (language == TextLanguage()) return;
    const std::optional<DialogTemplate> other =
        LoadDialogTemplate(::GetModuleHandleW(nullptr), IDD_LOGIN_DIALOG, ResourceLanguage(language));
    if (!other) return;
    SetTextLanguage(language);
    m_dialogFont = ApplyDialogTemplate(m_hWnd, *other);
    ShowTextsAgain();
}

void COrvaneDlg::ShowTextsAgain()
{
    if (HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE)) RenameSystemMenuItems(sysMenu);
    if (m_checkSources.institution)
        m_institutionNotice = EapConfigLoadedText(*m_checkSources.institution, m_institutionFileName);
    // A running attempt's phase, else the resting text.
    if (m_trayState == TrayState::Connecting) {
        ShowPhaseNotice(m_lastPhase);
    } else {
        ShowOwnerNotice();
    }
    ShowTrayState(m_trayState);
}
