// The "-d" console: where the diagnostic log's console lines are shown.

#include "app/LogConsole.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "log/DiagLog.h"
#include "win/ScopedOwner.h"

void OpenLogConsole()
{
    // Creating the console starts its host process; should that start fail
    // (it does now and then under Wine), one more try after a pause.
    if (!AllocConsole() && GetConsoleWindow() == nullptr) {
        Sleep(200);
        AllocConsole();
    }
    // Standard output goes to the new console too, for anything written there.
    FILE* reopened = _wfreopen(L"CONOUT$", L"w", stdout);
    // The log's lines are bytes in code page 936; the console shows them in
    // that code page. A GUI process has no usable standard streams to begin
    // with, and whether the C run time reopens stdout onto the console varies
    // (under Wine it does not), so the log writes through a stream of its own
    // over the console's output handle.
    SetConsoleOutputCP(936);
    // A selection made in the console window (QuickEdit) holds every write
    // to it until the selection ends, and with it the worker and the dialog
    // in the middle of a log line: the console the tool opens has it off.
    const CWin32Handle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD mode = 0;
    if (input && GetConsoleMode(input.Get(), &mode)) {
        SetConsoleMode(input.Get(), (mode | ENABLE_EXTENDED_FLAGS) & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE));
    }
    CWin32Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    FILE* sink = nullptr;
    if (console) {
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console.Get()), _O_WRONLY | _O_BINARY);
        if (fd != -1) {
            console.Release();  // the descriptor owns it now
            sink = _fdopen(fd, "wb");
            if (sink == nullptr) _close(fd);  // closes the handle too
        }
    }
    // The sink lives as long as the process: console lines may come from the
    // worker until the very end.
    CDiagLog::SetConsoleSink(sink != nullptr ? sink : reopened);
}
