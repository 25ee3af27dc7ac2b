#pragma once

// The diagnostic log of the wireless work: a file side (log.txt, UTF-16LE with
// a byte-order mark) and a console side (the "-d" console, code page 936).
// The dialog's thread and the connect worker both write to it; every event
// is written whole, both sides, under one lock.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// One logged event: what log.txt gets and what the console shows. The two
// sides usually say it differently (the console names the operation and adds
// the code); either may be absent.
struct LogEvent {
    std::optional<std::wstring> file;     // exactly these characters, nothing added
    std::optional<std::wstring> console;  // one line; the line end is added
};

// An event that reads the same on both sides: the file gets the text as it
// stands, the console the same words without the file's final "\n".
LogEvent SameOnBoth(const std::wstring& text);
LogEvent FileOnly(const std::wstring& text);
LogEvent ConsoleOnly(const std::wstring& text);

class CDiagLog {
public:
    CDiagLog() = default;
    ~CDiagLog();
    CDiagLog(const CDiagLog&) = delete;
    CDiagLog& operator=(const CDiagLog&) = delete;

    // Creates or empties the file and opens it as UTF-16LE text with a BOM;
    // "\n" reaches the file as CR LF. False (and no file side) on failure.
    bool Open(const std::wstring& path);
    bool IsOpen() const;
    // Flushes and closes the file side; the console side stays.
    void Close();

    // Writes both sides of an event, together, so that another writer's
    // lines never come between them. The file side is not flushed (the
    // manager's end flushes it); the console line is, at once.
    void Write(const LogEvent& event);

    // Where console lines go, for the whole process. Null (the default, no
    // "-d") drops them. OpenLogConsole points it at the console's stdout;
    // tests point it at a file of their own. The caller keeps the stream open
    // while it is set.
    static void SetConsoleSink(FILE* sink);
    static FILE* ConsoleSink();

private:
    FILE* m_file = nullptr;
};

// The form a password takes in any log, console or debugger text: one
// asterisk per character.
std::wstring MaskPassword(const std::wstring& password);

// A log whose file side is opened at this full path; without a file side when
// the path is empty or cannot be opened (the console side works all the same).
std::shared_ptr<CDiagLog> OpenDiagLog(const std::wstring& path);
