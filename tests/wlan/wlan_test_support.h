/*
 * Turns what the manager emits, such as log file bytes, console lines and listener calls, into
 * plain values that a test can compare. Outcomes reach RecordingListener, pass through a ReportOf
 * overload and are stored as Report values under a lock. The expected values come from small
 * builder functions that go through the same conversions, so both sides leave the same fields at
 * their defaults. TempDir and ConsoleCapture tie files and the log's console sink to the lifetime
 * of an object.
 */
#pragma once

// Small helpers shared by the WLAN manager's component tests: a private
// temporary folder, a capture of the log's console side, file reading and a
// listener that records its reports.

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "log/DiagLog.h"
#include "wlan/WlanConnectionListener.h"

namespace wlantest {

inline std::wstring FromCodePage(UINT cp, const std::string& bytes)
{
    // MultiByteToWideChar fails on a length of zero, and &text[0] needs a character to point at.
    if (bytes.empty()) return std::wstring();
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminator is counted: the two bytes of one Chinese character in code page 936 give n = 1.
    int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

inline std::string ToCodePage(UINT cp, const std::wstring& text)
{
    if (text.empty()) return std::string();
    // Measures first, as in FromCodePage: U+4E2D in CP_UTF8 gives n = 3. The last two arguments
    // must stay null, because the call rejects them for CP_UTF8.
    int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

inline std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    // Binary mode keeps the BOM and each CR LF as they are on disk, which DecodeLogFile relies on.
    FILE* f = _wfopen(path.c_str(), L"rb");
    // A file that cannot be opened gives the same empty string as an empty one; FileExists tells
    // the two apart.
    if (f == nullptr) return bytes;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
    fclose(f);
    return bytes;
}

inline bool FileExists(const std::wstring& path)
{
    // True for a folder as well as for a file.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The file side of the log as text: checks and strips the BOM, turns the
// UTF-16LE bytes into a wide string (CR LF kept as they are).
inline bool DecodeLogFile(const std::string& bytes, std::wstring& text)
{
    // The casts matter where char is signed: a 0xFF byte would otherwise compare as -1. An odd
    // size means half a UTF-16 unit. Two bytes holding just the BOM are accepted and give an empty
    // text.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE || bytes.size() % 2 != 0)
        return false;
    text.assign((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first: the bytes 2D 4E become 0x2D | 0x4E00 = 0x4E2D.
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                       (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    }
    return true;
}

// A folder of the test's own under %TEMP%, removed with its files.
class TempDir {
public:
    TempDir()
    {
        // Shared by every TempDir in the process, so each gets its own number; the process id in
        // the name keeps test programs running at the same time apart.
        static LONG counter = 0;
        wchar_t base[MAX_PATH] = {};
        // The path comes back with its trailing backslash, so none is added before the folder
        // name.
        GetTempPathW(MAX_PATH, base);
        m_path = std::wstring(base) + L"orvane-wlan-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(InterlockedIncrement(&counter));
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TempDir()
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((m_path + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = fd.cFileName;
                // Removes files directly in the folder only. They must be closed by now, since an
                // open one can keep the folder from being emptied.
                if (name != L"." && name != L"..") DeleteFileW((m_path + L"\\" + name).c_str());
            } while (FindNextFileW(h, &fd));
            // Closed before the folder is removed, because an open search can hold the folder.
            FindClose(h);
        }
        RemoveDirectoryW(m_path.c_str());
    }
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// Points the log's console side at a file for the fixture's lifetime and reads
// the lines back (code page 936 bytes, one "\n" per line).
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        // Opened for writing and reading, so that Bytes can read back through the same stream the
        // log writes to; binary, so that "\n" is not widened to CR LF.
        m_file = _wfopen(m_dir.File(L"console.txt").c_str(), L"w+b");
        CDiagLog::SetConsoleSink(m_file);
    }
    ~ConsoleCapture()
    {
        // The sink is detached before the file closes, so the log is not left with a closed
        // stream. m_dir is destroyed after this body, when console.txt can be deleted.
        CDiagLog::SetConsoleSink(nullptr);
        if (m_file != nullptr) fclose(m_file);
    }
    std::string Bytes()
    {
        std::string bytes;
        if (m_file == nullptr) return bytes;
        fflush(m_file);
        // Gives the size because the position is at the end here: writes leave it there, and each
        // call to Bytes puts it back.
        long end = ftell(m_file);
        fseek(m_file, 0, SEEK_SET);
        bytes.resize(static_cast<size_t>(end));
        if (end > 0) fread(&bytes[0], 1, bytes.size(), m_file);
        // Back to the end, so later log lines are appended; C also requires a reposition between
        // reading and writing on one stream.
        fseek(m_file, 0, SEEK_END);
        return bytes;
    }
    // Lines decoded from code page 936, without their "\n".
    std::vector<std::wstring> Lines()
    {
        std::wstring text = FromCodePage(936, Bytes());
        std::vector<std::wstring> lines;
        size_t pos = 0;
        // "a\n\nb" gives "a", "" and "b", while a final "\n" adds no empty line after it.
        while (pos < text.size()) {
            size_t nl = text.find(L'\n', pos);
            if (nl == std::wstring::npos) {
                lines.push_back(text.substr(pos));
                break;
            }
            lines.push_back(text.substr(pos, nl - pos));
            pos = nl + 1;
        }
        return lines;
    }

private:
    TempDir m_dir;
    FILE* m_file = nullptr;
};

// One thing the manager told its listener, as the tests compare it.
struct Report {
    enum class Channel {
        Attempt,
        Logout,
        NetworkList
    };
    Channel channel = Channel::Attempt;
    // Held as int because two enums share it, so equal numbers mean the same thing only within one
    // channel.
    int kind = 0;    // an AttemptOutcome::Kind or a LogoutOutcome::Kind
    int detail = 0;  // AuthenticationFailed: its FailureKind; LoginRefused: its LoginRefusal
    WlanCall call = WlanCall::Connect;  // with an error only
    DWORD error = ERROR_SUCCESS;

    // The channel is tested too, since a logout's kind may have the same number as Connected.
    bool Succeeded() const
    {
        return channel == Channel::Attempt && kind == static_cast<int>(AttemptOutcome::Kind::Connected);
    }
    bool Is(AttemptOutcome::Kind k) const { return channel == Channel::Attempt && kind == static_cast<int>(k); }
    bool operator==(const Report& o) const
    {
        return channel == o.channel && kind == o.kind && detail == o.detail && call == o.call && error == o.error;
    }
    bool operator!=(const Report& o) const { return !(*this == o); }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// Report's namespace.
inline void PrintTo(const Report& r, std::ostream* os)
{
    // Indexed by Report::Channel, so the order must follow its enumerators.
    static const char* const channels[] = {"attempt", "logout", "list"};
    *os << channels[static_cast<int>(r.channel)] << "(kind " << r.kind << ", detail " << r.detail << ", call "
        << static_cast<int>(r.call) << ", error " << r.error << ")";
}

// Copies detail, call and error only for the kinds they belong to. Whatever an outcome holds in
// its other fields therefore cannot make two otherwise equal reports differ.
inline Report ReportOf(const AttemptOutcome& outcome)
{
    Report r;
    r.kind = static_cast<int>(outcome.kind);
    if (outcome.kind == AttemptOutcome::Kind::AuthenticationFailed) r.detail = static_cast<int>(outcome.failure);
    if (outcome.kind == AttemptOutcome::Kind::LoginRefused) r.detail = static_cast<int>(outcome.refusal);
    if (outcome.kind == AttemptOutcome::Kind::ServiceFailed) {
        r.call = outcome.call;
        r.error = outcome.error;
    }
    return r;
}

inline Report ReportOf(const LogoutOutcome& outcome)
{
    Report r;
    r.channel = Report::Channel::Logout;
    r.kind = static_cast<int>(outcome.kind);
    if (outcome.kind == LogoutOutcome::Kind::ServiceFailed) {
        r.call = outcome.call;
        r.error = outcome.error;
    }
    return r;
}

// Suits kinds that carry nothing more; a refusal, an authentication failure or a service error has
// its own builder below.
inline Report OutcomeReport(AttemptOutcome::Kind kind)
{
    return ReportOf(AttemptOutcome::Of(kind));
}
inline Report ConnectedReport()
{
    return OutcomeReport(AttemptOutcome::Kind::Connected);
}
inline Report RefusedReport(LoginRefusal refusal)
{
    return ReportOf(AttemptOutcome::Refused(refusal));
}
inline Report AuthFailedReport(FailureKind failure)
{
    return ReportOf(AttemptOutcome::Failed(failure));
}
inline Report ServiceFailedReport(WlanCall call, DWORD error)
{
    return ReportOf(AttemptOutcome::ServiceError(call, error));
}
inline Report LogoutReport(LogoutOutcome::Kind kind)
{
    return ReportOf(LogoutOutcome::Of(kind));
}
inline Report LogoutFailedReport(WlanCall call, DWORD error)
{
    return ReportOf(LogoutOutcome::ServiceError(call, error));
}
// Used for both the recorded and the expected value. kind stays 0, as the channel alone tells what
// happened.
inline Report ListErrorReport(WlanCall call, DWORD error)
{
    Report r;
    r.channel = Report::Channel::NetworkList;
    r.call = call;
    r.error = error;
    return r;
}

// Records every outcome and list error (phases are left out).
class RecordingListener : public CWlanConnectionListener {
public:
    void OnAttemptPhase(ConnectPhase) override {}
    void OnAttemptOutcome(const AttemptOutcome& outcome) override { Add(ReportOf(outcome)); }
    void OnLogoutOutcome(const LogoutOutcome& outcome) override { Add(ReportOf(outcome)); }
    void OnNetworkListError(WlanCall call, DWORD error) override { Add(ListErrorReport(call, error)); }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reports.clear();
    }
    // Returns a copy made under the lock, so a test can walk it while further reports arrive.
    std::vector<Report> Reports()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }

private:
    // Takes the lock itself, so callers must not hold m_lock already: std::mutex is not recursive.
    void Add(const Report& report)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reports.push_back(report);
    }
    std::mutex m_lock;
    std::vector<Report> m_reports;
};

}  // namespace wlantest
