#include "ui/MessageBox.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ui/WinApp.h"
#include "win/SentMessageWait.h"

namespace {

// Threads that have a box open or are about to open one (a thread id once
// per box; a thread shows one box at a time, but nothing depends on it).
class CWorkerBoxes {
public:
    bool Enter(DWORD threadId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bRefusing) {
            return false;
        }
        m_threads.push_back(threadId);
        return true;
    }
    void Leave(DWORD threadId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find(m_threads.begin(), m_threads.end(), threadId);
        if (it != m_threads.end()) {
            m_threads.erase(it);
        }
    }
    std::vector<DWORD> Refuse()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRefusing = true;
        return m_threads;
    }
    void Allow()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRefusing = false;
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_threads.size());
    }

private:
    std::mutex m_mutex;
    bool m_bRefusing = false;
    std::vector<DWORD> m_threads;
};

CWorkerBoxes& WorkerBoxes()
{
    static CWorkerBoxes boxes;
    return boxes;
}

BOOL CALLBACK PressOk(HWND hWnd, LPARAM)
{
    wchar_t className[16] = {};
    if (::GetClassNameW(hWnd, className, 16) > 0 && lstrcmpW(className, L"#32770") == 0) {
        ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return TRUE;
}

}  // namespace

int ShowMessage(const wchar_t* text)
{
    const CWinApp* app = AfxGetApp();
    const wchar_t* caption = app != nullptr ? app->m_strTitle.c_str() : L"";
    const UINT style = MB_OK | MB_ICONEXCLAMATION;
    const DWORD self = ::GetCurrentThreadId();

    if (app != nullptr && app->m_nThreadId == self) {
        HWND owner = app->m_pMainWnd != nullptr ? app->m_pMainWnd->m_hWnd : nullptr;
        return ::MessageBoxW(owner, text, caption, style);
    }

    if (!WorkerBoxes().Enter(self)) {
        return 0;
    }
    const int result = ::MessageBoxW(nullptr, text, caption, style);
    WorkerBoxes().Leave(self);
    return result;
}

int AskYesNo(const wchar_t* text)
{
    const CWinApp* app = AfxGetApp();
    const wchar_t* caption = app != nullptr ? app->m_strTitle.c_str() : L"";
    HWND owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->m_hWnd : nullptr;
    return ::MessageBoxW(owner, text, caption, MB_YESNO | MB_ICONQUESTION);
}

bool CloseWorkerMessageBoxes(DWORD timeoutMs)
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        const std::vector<DWORD> threads = WorkerBoxes().Refuse();
        if (threads.empty()) {
            return true;
        }
        for (DWORD threadId : threads) {
            // A box that is registered but not created yet has no window:
            // the next round finds it.
            ::EnumThreadWindows(threadId, &PressOk, 0);
        }
        if (::GetTickCount64() - start >= timeoutMs) {
            return false;
        }
        // Serves what a worker sends to the dialog (changing its controls)
        // while its box closes, without taking posted input out of the queue.
        WaitServingSentMessages(nullptr, 20);
    }
}

void AllowWorkerMessageBoxes()
{
    WorkerBoxes().Allow();
}

int PendingWorkerMessageBoxes()
{
    return WorkerBoxes().Count();
}
