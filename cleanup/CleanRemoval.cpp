#include "cleanup/CleanRemoval.h"

#include <wlanapi.h>

#include "institution/RootStore.h"
#include "win/WlanSdkNames.h"
#include "wlan/WlanHandles.h"

namespace {

bool FileThere(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What became of one recorded profile.
enum class ProfileEnd {
    Removed,
    Gone,  // not there, or no longer the one the tool added: left alone
    Failed
};

bool InterfacePresent(HANDLE client, const GUID& guid)
{
    CWlanMemory<WLAN_INTERFACE_INFO_LIST> list;
    if (WlanEnumInterfaces(client, nullptr, list.Receive()) != ERROR_SUCCESS || !list) return false;
    for (DWORD i = 0; i < list->dwNumberOfItems; ++i)
        if (IsEqualGUID(list->InterfaceInfo[i].InterfaceGuid, guid)) return true;
    return false;
}

ProfileEnd RemoveProfile(HANDLE client, const RecordedProfile& profile, DWORD& error)
{
    // Profiles live per interface; one whose adapter is not plugged in now
    // cannot be reached, and is tried again at a later run.
    error = ERROR_NOT_FOUND;
    if (!InterfacePresent(client, profile.interfaceGuid)) return ProfileEnd::Failed;
    DWORD flags = 0;
    CWlanMemory<WCHAR> xml;
    error = WlanGetProfile(client, &profile.interfaceGuid, profile.name.c_str(), nullptr, xml.Receive(), &flags,
                           nullptr);
    if (error == ERROR_NOT_FOUND) return ProfileEnd::Gone;
    if (error != ERROR_SUCCESS) return ProfileEnd::Failed;
    // Windows never replaces a profile with one of the other type, nor a
    // group policy's: a profile of either kind under the name is someone
    // else's now.
    if ((flags & WLAN_PROFILE_GROUP_POLICY) || ((flags & WLAN_PROFILE_USER) != 0) != profile.perUser)
        return ProfileEnd::Gone;
    error = WlanDeleteProfile(client, &profile.interfaceGuid, profile.name.c_str(), nullptr);
    if (error == ERROR_SUCCESS) return ProfileEnd::Removed;
    return error == ERROR_NOT_FOUND ? ProfileEnd::Gone : ProfileEnd::Failed;
}

void RemoveProfiles(const ChangeList& recorded, CleanupResult& result, ChangeList& kept)
{
    if (recorded.profiles.empty()) return;
    CWlanClientHandle client;
    const DWORD opened = client.Open();
    for (const RecordedProfile& profile : recorded.profiles) {
        DWORD error = opened;
        const ProfileEnd end = opened == ERROR_SUCCESS ? RemoveProfile(client.Get(), profile, error) : ProfileEnd::Failed;
        if (end == ProfileEnd::Removed) ++result.profilesRemoved;
        if (end != ProfileEnd::Failed) continue;
        result.failures.push_back({CleanupFailure::Kind::Profile, profile.name, error});
        kept.profiles.push_back(profile);
    }
}

void RemoveRoots(const ChangeList& recorded, CleanupResult& result, ChangeList& kept)
{
    for (const std::wstring& thumbprint : recorded.roots) {
        const DWORD error = RemoveUserRoot(thumbprint);
        if (error == ERROR_SUCCESS) ++result.rootsRemoved;
        if (error == ERROR_SUCCESS || error == ERROR_NOT_FOUND) continue;
        result.failures.push_back({CleanupFailure::Kind::Root, thumbprint, error});
        kept.roots.push_back(thumbprint);
    }
}

void RemoveFiles(const std::vector<std::wstring>& files, CleanupResult& result)
{
    for (const std::wstring& path : files) {
        if (::DeleteFileW(path.c_str())) {
            ++result.filesRemoved;
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) result.failures.push_back({CleanupFailure::Kind::File, path, error});
    }
}

}  // namespace

CleanupPlan PlanCleanup(const CleanupTargets& targets)
{
    CleanupPlan plan;
    plan.recordThere = FileThere(targets.recordPath);
    plan.recorded = ReadChangeRecord(targets.recordPath);
    for (const std::wstring& path : targets.files)
        if (FileThere(path)) plan.files.push_back(path);
    for (const std::wstring& thumbprint : plan.recorded.roots)
        if (IsRootTrusted(thumbprint)) plan.rootsInStore = true;
    return plan;
}

CleanupResult RunCleanup(const CleanupPlan& plan, const CleanupTargets& targets)
{
    CleanupResult result;
    ChangeList kept;
    RemoveProfiles(plan.recorded, result, kept);
    RemoveRoots(plan.recorded, result, kept);
    RemoveFiles(plan.files, result);
    if (!ReplaceChangeRecord(targets.recordPath, kept))
        result.failures.push_back({CleanupFailure::Kind::File, targets.recordPath, ::GetLastError()});
    return result;
}
