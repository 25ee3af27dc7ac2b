#pragma once

// The diagnostic log of the wireless work: a file side (log.txt, UTF-16LE with
// a byte-order mark) and a console side (the "-d" console, code page 936).
// The dialog's thread and the connect worker both write to it; every call
// writes its line whole under one lock.

#include <cstdio>
#include <string>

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

    // File side: exactly the text's characters, nothing added, flushed.
    void File(const std::wstring& text);

    // Console side, each one line, flushed at once:
    void Console(const std::wstring& text);                              // text
    void ConsoleCode(const std::wstring& text, unsigned long code);      // text + unsigned decimal
    void ConsoleSigned(const std::wstring& text, long value);            // text + signed decimal
    void ConsoleText(const std::wstring& text, const std::wstring& value);  // text + text

    // Where console lines go, for the whole process. Null (the default, no
    // "-d") drops them. OpenLogConsole points it at the console's stdout;
    // tests point it at a file of their own. The caller keeps the stream open
    // while it is set.
    static void SetConsoleSink(FILE* sink);
    static FILE* ConsoleSink();

private:
    void WriteConsoleLine(const std::wstring& line);

    FILE* m_file = nullptr;
};

// The form a password takes in any log, console or debugger text: one
// asterisk per character.
std::wstring MaskPassword(const std::wstring& password);

// Opens the "-d" console: a console window for the process, stdout reopened
// onto "CONOUT$", and the log's console side pointed at it. Results of the
// system calls are not checked: without a console the lines go nowhere.
void OpenLogConsole();
