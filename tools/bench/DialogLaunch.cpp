/*
 * Starts a dialog program and times it from outside by polling. StartAndWaitFilled creates the
 * process, then calls FilledDialog until a visible dialog of that process shows the expected row
 * counts. The process handle, its id and the dialog stay in the object for Close, which also runs
 * before each new start and in the destructor, so one object holds at most one process at a time.
 */
#include "tools/bench/DialogLaunch.h"

#include <vector>

namespace bench {

namespace {

struct Search {
    DWORD pid;
    std::vector<HWND> dialogs;
};

// param points to the Search on FilledDialog's stack, which is valid because EnumWindows returns
// only after the last callback.
BOOL CALLBACK CollectDialogs(HWND hwnd, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    // #32770 is the window class of standard Windows dialogs.
    if (pid == search->pid && IsWindowVisible(hwnd) && GetClassNameW(hwnd, cls, 16) > 0 &&
        wcscmp(cls, L"#32770") == 0) {
        search->dialogs.push_back(hwnd);
    }
    // Goes on after a match, since the process may show more than one dialog.
    return TRUE;
}

// CB_GETCOUNT across processes; -1 while the dialog is busy.
LRESULT Rows(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    DWORD_PTR count = 0;
    // The timeout keeps a busy dialog from blocking the poll for more than about 200 ms per combo.
    if (combo == nullptr || !SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 200, &count)) {
        // Matches no real row count, so the dialog is simply asked again on the next poll.
        return -1;
    }
    return static_cast<LRESULT>(count);
}

}  // namespace

double ElapsedMs(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // 25,000 ticks at 10,000,000 per second give 2.5 ms.
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

CDialogLaunch::CDialogLaunch(const std::wstring& exe, const std::wstring& arguments, const std::wstring& dir,
                             const wchar_t* environment)
    : m_exe(exe), m_commandLine(L"\"" + exe + L"\" " + arguments), m_dir(dir), m_environment(environment)
{
}

CDialogLaunch::~CDialogLaunch()
{
    Close();
}

HWND CDialogLaunch::FilledDialog(int networkRows, int accountRows) const
{
    Search search{m_pid, {}};
    EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&search));
    for (HWND dialog : search.dialogs) {
        if (Rows(dialog, 1003) == networkRows && Rows(dialog, 1006) == accountRows) return dialog;
    }
    return nullptr;
}

bool CDialogLaunch::StartAndWaitFilled(int networkRows, int accountRows, DWORD timeoutMs)
{
    Close();
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write to its command line, so it gets a terminated copy and m_commandLine
    // stays intact for the next start.
    std::vector<wchar_t> commandLine(m_commandLine.begin(), m_commandLine.end());
    commandLine.push_back(L'\0');
    LARGE_INTEGER start;
    // Read before CreateProcessW, so creating the process counts as start-up time.
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(m_exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, const_cast<wchar_t*>(m_environment),
                        m_dir.c_str(), &si, &pi)) {
        return false;
    }
    CloseHandle(pi.hThread);
    m_process = pi.hProcess;
    m_pid = pi.dwProcessId;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        if (HWND dialog = FilledDialog(networkRows, accountRows)) {
            LARGE_INTEGER end;
            QueryPerformanceCounter(&end);
            m_dialog = dialog;
            m_startupMs = ElapsedMs(start, end);
            return true;
        }
        // Also the pause between polls: 1 ms, cut short when the process ends.
        if (WaitForSingleObject(m_process, 1) == WAIT_OBJECT_0) break;  // died at start
    }
    // The process handle is kept here; with m_dialog still null, the next Close ends the process
    // without waiting.
    return false;
}

bool CDialogLaunch::Close(DWORD timeoutMs)
{
    if (m_process == nullptr) return true;
    if (m_dialog != nullptr) PostMessageW(m_dialog, WM_COMMAND, IDCANCEL, 0);
    bool clean = WaitForSingleObject(m_process, m_dialog != nullptr ? timeoutMs : 0) == WAIT_OBJECT_0;
    if (!clean) {
        TerminateProcess(m_process, 1);
        // TerminateProcess returns before the process is gone, so its end is awaited, for 5
        // seconds at most.
        WaitForSingleObject(m_process, 5000);
    }
    CloseHandle(m_process);
    m_process = nullptr;
    m_pid = 0;
    m_dialog = nullptr;
    return clean;
}

}  // namespace bench
