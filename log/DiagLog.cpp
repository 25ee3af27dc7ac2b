#include "log/DiagLog.h"

#include <windows.h>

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

std::shared_ptr<CDiagLog> OpenDiagLog(const std::wstring& path)
{
    auto log = std::make_shared<CDiagLog>();
    if (!path.empty()) log->Open(path);
    return log;
}
