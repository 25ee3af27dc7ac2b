// "Remove all of this tool's settings..." of the system menu: one question,
// then the clean removal, and the tool ends (its files are gone).

#include "app/OrvaneDlg.h"

#include "app/CleanupCommand.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"

void COrvaneDlg::AddCleanupMenuItem()
{
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu == nullptr) return;
    ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(sysMenu, MF_STRING, IDM_REMOVE_ALL_SETTINGS, Text(TextId::CleanupMenu));
}

void COrvaneDlg::RemoveAllSettings()
{
    DataFolder folder;
    folder.folder = m_dataFolder;
    const CleanupTargets targets = CleanupTargetsOf(folder);
    const CleanupPlan found = PlanCleanup(targets);
    if (found.Empty()) {
        ShowMessage(Text(TextId::CleanupNothing));
        return;
    }
    std::wstring question = Text(TextId::CleanupQuestion);
    if (found.rootsInStore) question += std::wstring(L"\n\n") + Text(TextId::CleanupRootsFirst);
    if (AskYesNo(question.c_str()) != IDYES) return;
    // From here nothing of this copy writes its files again: an attempt is
    // ended first (it may have added a profile meanwhile, so the record is
    // read again), the log is closed.
    m_wlanManager.StopConnection();
    const CleanupPlan plan = PlanCleanup(targets);
    m_log->Close();
    const CleanupResult result = RunCleanup(plan, targets);
    RemoveEmptyDataFolder(folder);
    ShowCleanupResult(result);
    OnCancel();
}
