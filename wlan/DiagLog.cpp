#include "wlan/DiagLog.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <mutex>
#include <vector>

#include "win/CodePage.h"
#include "win/ScopedOwner.h"

namespace {

// One lock for both sides and every log object: a line is written whole and
// the console sink cannot change under a writer.
std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

FILE* g_consoleSink = nullptr;

// The console shows code page 936 (Simplified Chinese). The conversion is done
// here rather than through the C run-time locale, which is process-wide and
// must not be switched while another thread writes.
std::string ToConsoleBytes(const std::wstring& text)
{
    return WideToCodePage(936, text);
}

}  // namespace

LogEvent SameOnBoth(const std::wstring& text)
{
    LogEvent event;
    event.file = text;
    const bool endsLine = !text.empty() && text.back() == L'\n';
    event.console = endsLine ? text.substr(0, text.size() - 1) : text;
    return event;
}

LogEvent FileOnly(const std::wstring& text)
{
    LogEvent event;
    event.file = text;
    return event;
}

LogEvent ConsoleOnly(const std::wstring& text)
{
    LogEvent event;
    event.console = text;
    return event;
}

CDiagLog::~CDiagLog()
{
    Close();
}

bool CDiagLog::Open(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(LogLock());
    if (m_file != nullptr) {
        fclose(m_file);
        m_file = nullptr;
    }
    if (path.empty()) return false;
    m_file = _wfopen(path.c_str(), L"w,ccs=UNICODE");
    return m_file != nullptr;
}

bool CDiagLog::IsOpen() const
{
    std::lock_guard<std::mutex> guard(LogLock());
    return m_file != nullptr;
}

void CDiagLog::Close()
{
    std::lock_guard<std::mutex> guard(LogLock());
    if (m_file != nullptr) {
        fflush(m_file);
        fclose(m_file);
        m_file = nullptr;
    }
}

void CDiagLog::Write(const LogEvent& event)
{
    // Converted before the lock is taken: the conversion may be slow, the
    // other writer need not wait for it.
    std::string consoleBytes;
    if (event.console) {
        consoleBytes = ToConsoleBytes(*event.console);
        consoleBytes += '\n';
    }
    std::lock_guard<std::mutex> guard(LogLock());
    if (event.file && m_file != nullptr) {
        // Character by character so that a text never stops early at an
        // embedded null.
        for (wchar_t c : *event.file) fputwc(c, m_file);
        // Written through at once: a process killed (or a console closed)
        // in the middle of an attempt keeps every line so far.
        fflush(m_file);
    }
    if (event.console && g_consoleSink != nullptr) {
        fwrite(consoleBytes.data(), 1, consoleBytes.size(), g_consoleSink);
        fflush(g_consoleSink);
    }
}

void CDiagLog::SetConsoleSink(FILE* sink)
{
    std::lock_guard<std::mutex> guard(LogLock());
    g_consoleSink = sink;
}

FILE* CDiagLog::ConsoleSink()
{
    std::lock_guard<std::mutex> guard(LogLock());
    return g_consoleSink;
}

std::wstring MaskPassword(const std::wstring& password)
{
    return std::wstring(password.size(), L'*');
}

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
