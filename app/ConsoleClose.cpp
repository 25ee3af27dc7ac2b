#include "app/ConsoleClose.h"

#include <atomic>

namespace {

std::atomic<HWND> g_dialog{nullptr};
// Set once the dialog and its manager are gone (log closed).
HANDLE TeardownDone()
{
    static HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return done;
}

// Windows ends the process when the handler returns from a close, logoff or
// shutdown event, and after about 5 s in any case: wait a little less.
constexpr DWORD kTeardownWaitMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
    }
    // This runs on a thread of its own: the dialog is asked to close as its
    // "退出" button would, and its thread does the teardown.
    const HWND dialog = g_dialog.load();
    if (dialog != nullptr) {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
    }
    const HANDLE done = TeardownDone();
    if (done != nullptr) ::WaitForSingleObject(done, kTeardownWaitMs);
    return TRUE;
}

}  // namespace

void CloseDialogOnConsoleEvents(HWND dialog)
{
    TeardownDone();  // made before any event can come
    g_dialog.store(dialog);
    static bool installed = false;
    if (dialog != nullptr && !installed) installed = ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE) != FALSE;
}

void ConsoleTeardownDone()
{
    g_dialog.store(nullptr);
    const HANDLE done = TeardownDone();
    if (done != nullptr) ::SetEvent(done);
}
