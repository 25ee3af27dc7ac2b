// The institution's settings file: loaded at start-up (an imported copy in
// the data folder first, else one beside the program), imported through the
// system menu, a dropped file, the command line or a second start, shown on
// the notice line, and its realm and helpdesk in the messages.

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "app/OrvaneDlg.h"
#include "app/InstitutionTexts.h"
#include "app/SingleInstance.h"
#include "app/Texts.h"
#include "accounts/DataFolder.h"
#include "institution/EapConfigReader.h"
#include "institution/InstitutionFile.h"
#include "institution/RootStore.h"
#include "ui/FileBox.h"
#include "ui/MessageBox.h"
#include "win/ScopedOwner.h"

namespace {

// A dropped-files handle, given back with DragFinish.
struct CDropTraits : CPointerTraits<HDROP__> {
    static void Close(HDROP drop) { ::DragFinish(drop); }
};

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void COrvaneDlg::LoadInstitution()
{
    m_institutionNotice.clear();
    m_checkSources.institution.reset();
    const std::wstring path = InstitutionFileInUse(m_dataFolder, ExecutableFolder());
    if (path.empty()) return;
    const std::wstring fileName = FileNameOf(path);
    EapConfigResult result = ReadEapConfigFile(path, UserLanguageTag());
    if (result.status != EapConfigStatus::Ok) {
        const std::wstring reason = EapConfigRefusalText(result);
        m_log->Write({L"单位配置文件未载入:" + fileName + L"\n", L"LoadInstitution " + fileName + L":" + reason});
        ShowMessage(reason.c_str());
        return;
    }
    m_institutionNotice = EapConfigLoadedText(result.config, fileName);
    m_institutionFileName = fileName;
    std::wstring networks;
    for (const std::wstring& ssid : result.config.ssids) networks += (networks.empty() ? L"" : L",") + ssid;
    m_log->Write({L"已载入单位配置文件:" + fileName + L"\n",
                  L"LoadInstitution " + fileName + L" 网络:" + networks + L" 服务器:" + result.config.ServerNames()});
    if (result.config.rootExpiresSoon != 0) {
        const std::wstring day = CertificateDateText(result.config.rootExpiresSoon);
        m_log->Write({L"单位配置文件的服务器根证书将于 " + day + L" 过期\n", L"LoadInstitution 根证书将于 " + day + L" 过期"});
    }
    m_checkSources.institution = std::make_shared<const EapConfig>(std::move(result.config));
}

void COrvaneDlg::ImportInstitution(const std::wstring& path)
{
    // Checked before anything is copied: a file the tool cannot use never
    // replaces one it can.
    const EapConfigResult checked = ReadEapConfigFile(path, UserLanguageTag());
    if (checked.status != EapConfigStatus::Ok) {
        m_log->Write({L"单位配置文件未导入:" + FileNameOf(path) + L"\n",
                      L"ImportInstitution " + path + L":" + EapConfigRefusalText(checked)});
        ShowMessage(EapConfigRefusalText(checked).c_str());
        return;
    }
    const std::wstring target = ImportedInstitutionPath(m_dataFolder);
    if (FileExists(target) && AskYesNo(Text(TextId::ReplaceImport)) != IDYES) return;
    if (!::CopyFileW(path.c_str(), target.c_str(), FALSE)) {
        const DWORD error = ::GetLastError();
        m_log->Write({L"单位配置文件导入失败\n", L"ImportInstitution CopyFileW 失败:" + std::to_wstring(error)});
        ShowMessage(Text(TextId::ImportFailed, {target}).c_str());
        return;
    }
    m_log->Write({L"已导入单位配置文件:" + FileNameOf(path) + L"\n", L"ImportInstitution " + path + L" -> " + target});
    LoadInstitution();
    ShowOwnerNotice();
}

void COrvaneDlg::RemoveInstitution()
{
    const std::wstring target = ImportedInstitutionPath(m_dataFolder);
    if (!FileExists(target)) {
        ShowMessage(Text(TextId::NoImportedFile));
        return;
    }
    if (!::DeleteFileW(target.c_str())) {
        ShowMessage(Text(TextId::RemoveFailed, {target}).c_str());
        return;
    }
    m_log->Write(SameOnBoth(L"已移除导入的单位配置文件\n"));
    LoadInstitution();
    ShowOwnerNotice();
}

void COrvaneDlg::AddInstitutionMenuItems()
{
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu != nullptr) {
        ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(sysMenu, MF_STRING, IDM_IMPORT_INSTITUTION, Text(TextId::ImportMenu));
        ::AppendMenuW(sysMenu, MF_STRING, IDM_REMOVE_INSTITUTION, Text(TextId::RemoveMenu));
    }
    ::DragAcceptFiles(m_hWnd, TRUE);
}

void COrvaneDlg::ChooseInstitutionFile()
{
    const std::wstring file =
        AskFileToOpen(m_hWnd, FileKind{Text(TextId::InstitutionFileType), L"*.eap-config", nullptr});
    if (!file.empty()) ImportInstitution(file);
}

bool COrvaneDlg::OnInstitutionMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COPYDATA) {
        // Only the path a second start hands over; taken now, imported once
        // the sender has its answer (a box must not hold it waiting).
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        result = FALSE;
        if (data && data->dwData == kImportFileCopyData && data->lpData && data->cbData % sizeof(wchar_t) == 0 &&
            data->cbData > 0 && data->cbData / sizeof(wchar_t) <= kMaxHandedPath) {
            const std::wstring path(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
            if (path.find(L'\0') == std::wstring::npos && IsInstitutionFileName(path)) {
                m_pendingImport = path;
                ::PostMessageW(m_hWnd, WM_IMPORT_INSTITUTION, 0, 0);
                result = TRUE;
            }
        }
        return true;
    }
    if (message == WM_IMPORT_INSTITUTION) {
        const std::wstring path = std::move(m_pendingImport);
        m_pendingImport.clear();
        if (!path.empty()) ImportInstitution(path);
        result = 0;
        return true;
    }
    if (message == WM_DROPFILES) {
        CScopedOwner<CDropTraits> drop(reinterpret_cast<HDROP>(wParam));
        const UINT length = ::DragQueryFileW(drop.Get(), 0, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        if (length > 0 && ::DragQueryFileW(drop.Get(), 0, &path[0], length + 1) == length) {
            path.resize(length);
            drop.Reset();
            if (IsInstitutionFileName(path)) ImportInstitution(path);
        }
        result = 0;
        return true;
    }
    return false;
}

bool COrvaneDlg::TrustInstitutionRoots(const NetworkEntry* row)
{
    // Held while the boxes are open: a file imported from their message loop
    // (one a second start handed over) replaces the loaded one.
    const std::shared_ptr<const EapConfig> loaded = m_checkSources.institution;
    const EapConfig* institution = InstitutionRootsFor(m_checkSources, row);
    if (institution == nullptr) return true;
    bool told = false;
    for (size_t i = 0; i < institution->rootThumbprints.size() && i < institution->rootCertificates.size(); ++i) {
        const std::wstring& thumbprint = institution->rootThumbprints[i];
        if (IsRootTrusted(thumbprint)) continue;
        if (!told) {
            ShowMessage(Text(TextId::TrustRootsFirst));
            told = true;
        }
        const DWORD rc = AddUserRoot(institution->rootCertificates[i]);
        m_log->Write({L"添加单位根证书:" + thumbprint + L"\n",
                      L"TrustInstitutionRoots " + thumbprint + L" -> " + std::to_wstring(rc)});
        if (rc != ERROR_SUCCESS) {
            ShowMessage(Text(TextId::RootNotAdded));
            return false;
        }
        if (m_changeRecord) m_changeRecord->RootAdded(thumbprint);
    }
    return true;
}
