// The diagnostic report from the system menu: where to save it, then the
// report itself and a word on how it went.

#include <windows.h>
#include <commdlg.h>

#include "app/OrvaneDlg.h"
#include "app/ReportCommand.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"

namespace {

constexpr wchar_t kDefaultReportName[] = L"Orvane-report.txt";

}  // namespace

void COrvaneDlg::AddReportMenuItem()
{
    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu != nullptr) ::AppendMenuW(sysMenu, MF_STRING, IDM_SAVE_REPORT, Text(TextId::ReportMenu));
}

void COrvaneDlg::SaveReport()
{
    wchar_t file[MAX_PATH] = {};
    wcscpy_s(file, kDefaultReportName);
    // Pairs of a description and its pattern, ended by an empty one.
    std::wstring filter = Text(TextId::ReportFileType);
    filter += L'\0';
    filter += L"*.txt";
    filter += L'\0';
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetSaveFileNameW(&ofn)) return;
    const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    DataFolder folder;
    folder.folder = m_dataFolder;
    const DWORD rc = SaveDiagnosticReport(folder, file);
    ::SetCursor(previous);
    m_log->Write({L"保存诊断报告:" + std::wstring(file) + L" -> " + std::to_wstring(rc) + L"\n",
                  L"SaveReport " + std::wstring(file) + L" -> " + std::to_wstring(rc)});
    if (rc == ERROR_SUCCESS)
        ShowMessage(Text(TextId::ReportSaved, {std::wstring(file)}).c_str());
    else
        ShowMessage(Text(TextId::ReportNotSaved, {std::wstring(file)}).c_str());
}
