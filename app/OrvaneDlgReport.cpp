// The diagnostic report from the system menu: where to save it, then the
// report itself and a word on how it went.

#include <windows.h>

#include "app/OrvaneDlg.h"
#include "app/ReportCommand.h"
#include "app/Texts.h"
#include "ui/FileBox.h"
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
    const std::wstring file =
        AskFileToSave(m_hWnd, FileKind{Text(TextId::ReportFileType), L"*.txt", L"txt"}, kDefaultReportName);
    if (file.empty()) return;
    const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    DataFolder folder;
    folder.folder = m_dataFolder;
    const DWORD rc = SaveDiagnosticReport(folder, file);
    ::SetCursor(previous);
    const std::wstring result = file + L" -> " + std::to_wstring(rc);
    m_log->Write({L"保存诊断报告:" + result + L"\n", L"SaveReport " + result});
    if (rc == ERROR_SUCCESS)
        ShowMessage(Text(TextId::ReportSaved, {file}).c_str());
    else
        ShowMessage(Text(TextId::ReportNotSaved, {file}).c_str());
}
