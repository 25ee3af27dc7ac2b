#include "app/CleanupCommand.h"

#include <windows.h>

#include "app/LanguageChoice.h"
#include "app/SingleInstance.h"
#include "app/Texts.h"
#include "institution/InstitutionFile.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"

namespace {

TextId ItemText(CleanupFailure::Kind kind)
{
    switch (kind) {
    case CleanupFailure::Kind::Profile: return TextId::CleanupProfileItem;
    case CleanupFailure::Kind::Root: return TextId::CleanupRootItem;
    case CleanupFailure::Kind::File: break;
    }
    return TextId::CleanupFileItem;
}

void ShowNote(const std::wstring& text)
{
    const CWinApp* app = AfxGetApp();
    ::MessageBoxW(nullptr, text.c_str(), app ? app->m_strTitle.c_str() : L"", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

CleanupTargets CleanupTargetsOf(const DataFolder& folder)
{
    CleanupTargets targets;
    if (folder.folder.empty()) return targets;
    targets.recordPath = folder.ChangeRecordPath();
    targets.files = {ImportedInstitutionPath(folder.folder), folder.ConfigPath(), folder.LogPath(),
                     LanguageChoicePath(folder.folder)};
    return targets;
}

std::wstring CleanupResultText(const CleanupResult& result)
{
    const std::wstring profiles = std::to_wstring(result.profilesRemoved);
    const std::wstring roots = std::to_wstring(result.rootsRemoved);
    const std::wstring files = std::to_wstring(result.filesRemoved);
    if (!result.Failed()) return Text(TextId::CleanupDone, {profiles, roots, files});
    std::wstring items;
    for (const CleanupFailure& failure : result.failures) {
        if (!items.empty()) items += L"\n";
        items += Text(ItemText(failure.kind), {failure.name, std::to_wstring(failure.error)});
    }
    return Text(TextId::CleanupPartly, {profiles, roots, files, items});
}

void ShowCleanupResult(const CleanupResult& result)
{
    if (result.Failed())
        ShowMessage(CleanupResultText(result).c_str());
    else
        ShowNote(CleanupResultText(result));
}

void RemoveEmptyDataFolder(const DataFolder& folder)
{
    if (!folder.folder.empty() && _wcsicmp(folder.folder.c_str(), ExecutableFolder().c_str()) != 0)
        ::RemoveDirectoryW(folder.folder.c_str());
}

ExitCode RunCleanupCommand(const DataFolder& folder, bool quiet)
{
    // A running copy writes the same files and may be adding a profile.
    const CSingleInstance instance(folder.folder);
    if (!instance.IsFirst()) {
        if (!quiet) ShowMessage(Text(TextId::CleanupBusy));
        return ExitCode::Failure;
    }
    const CleanupTargets targets = CleanupTargetsOf(folder);
    const CleanupPlan plan = PlanCleanup(targets);
    if (plan.Empty()) {
        RemoveEmptyDataFolder(folder);
        if (!quiet) ShowNote(Text(TextId::CleanupNothing));
        return ExitCode::NothingToDo;
    }
    if (plan.rootsInStore && !quiet) ShowNote(Text(TextId::CleanupRootsFirst));
    const CleanupResult result = RunCleanup(plan, targets);
    RemoveEmptyDataFolder(folder);
    if (!quiet) ShowCleanupResult(result);
    return result.Failed() ? ExitCode::Failure : ExitCode::Done;
}
