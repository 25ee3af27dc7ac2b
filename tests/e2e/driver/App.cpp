#include "Driver.h"

#include <tlhelp32.h>

#include <cstdio>

#include "tests/common/DialogTexts.h"

namespace e2e {

// The test's own environment without WLANSIM_*, plus the sandbox's values.
std::wstring EnvironmentFor(const Sandbox& sandbox)
{
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* p = strings; p != nullptr && *p != L'\0'; p += wcslen(p) + 1) {
        if (_wcsnicmp(p, L"WLANSIM_", 8) == 0) {
            continue;
        }
        bool replaced = false;
        for (const auto& variable : sandbox.Environment()) {
            const std::wstring prefix = variable.first + L"=";
            replaced = replaced || _wcsnicmp(p, prefix.c_str(), prefix.size()) == 0;
        }
        if (replaced) {
            continue;
        }
        block.append(p);
        block.push_back(L'\0');
    }
    if (strings != nullptr) {
        ::FreeEnvironmentStringsW(strings);
    }
    block += L"WLANSIM_SCENARIO=" + sandbox.ScenarioPath();
    block.push_back(L'\0');
    block += L"WLANSIM_JOURNAL=" + sandbox.JournalPath();
    block.push_back(L'\0');
    for (const auto& variable : sandbox.Environment()) {
        block += variable.first + L"=" + variable.second;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

namespace {

struct FindWindows {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialogs(HWND hwnd, LPARAM param)
{
    auto* find = reinterpret_cast<FindWindows*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == find->pid && ClassOf(hwnd) == L"#32770") {
        find->found.push_back(hwnd);
    }
    return TRUE;
}

// The login dialog's caption in either language.
bool IsLoginCaption(const std::wstring& caption)
{
    return caption == kLoginCaption || caption == kLoginCaptionEnglish;
}

std::vector<HWND> TopLevelDialogs(DWORD pid)
{
    FindWindows find{pid, {}};
    ::EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

}  // namespace

App::App(const Sandbox& sandbox, const std::wstring& arguments)
{
    m_dir = sandbox.Dir();
    m_exePath = sandbox.ExePath();
    m_commandLine = L"\"" + sandbox.ExePath() + L"\"";
    if (!arguments.empty()) {
        m_commandLine += L" " + arguments;
    }
    m_environment = EnvironmentFor(sandbox);
    m_canRestart = true;
    Launch();
}

bool App::Launch()
{
    // Under Wine a process start now and then fails outright, or the new
    // process dies before it runs any of its own code; neither is the tool's
    // doing. A start is tried a few times, and every retry is said on stderr.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        std::wstring commandLine = m_commandLine;  // CreateProcessW may write into it
        std::wstring environment = m_environment;
        // Started as from the desktop: no console of ours is passed on, so a
        // console the tool has can only be one it opened itself.
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (::CreateProcessW(m_exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, &environment[0], m_dir.c_str(), &si, &pi)) {
            ::CloseHandle(pi.hThread);
            m_process = pi.hProcess;
            m_pid = pi.dwProcessId;
            m_launchedAt = ::GetTickCount64();
            return true;
        }
        fprintf(stderr, "note: starting Orvane.exe failed (error %lu), try %d of 3\n", ::GetLastError(), attempt);
        ::Sleep(300);
    }
    return false;
}

App::App(const Sandbox& sandbox, DWORD pid)
{
    m_dir = sandbox.Dir();
    m_commandLine = L"\"" + sandbox.ExePath() + L"\"";
    m_process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (m_process != nullptr) {
        m_pid = pid;
    }
}

App::~App()
{
    if (m_process != nullptr) {
        Kill();
        ::CloseHandle(m_process);
    }
}

HWND App::FindDialog()
{
    for (HWND hwnd : TopLevelDialogs(m_pid)) {
        if (IsLoginCaption(TextOf(hwnd))) {
            m_dialog = hwnd;
            return hwnd;
        }
    }
    return nullptr;
}

HWND App::WaitForDialog(DWORD timeoutMs)
{
    m_dialog = nullptr;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        const ULONGLONG spent = ::GetTickCount64() - start;
        const DWORD left = spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
        WaitUntil(
            [&] {
                for (HWND hwnd : TopLevelDialogs(m_pid)) {
                    // Visible once its initialisation has returned.
                    if (::IsWindowVisible(hwnd) && IsLoginCaption(TextOf(hwnd))) {
                        m_dialog = hwnd;
                        return true;
                    }
                }
                return !IsRunning();
            },
            left);
        if (m_dialog != nullptr || IsRunning() || !m_canRestart || m_restarts >= 2 || m_process == nullptr) {
            return m_dialog;
        }
        // Ended without ever showing its dialog. Within a moment of its start
        // and with a failure code that is Wine losing the process at start
        // (the tool itself always gets as far as its dialog or a message box);
        // a tool that fails at start for a reason of its own fails every try.
        DWORD code = 0;
        ::GetExitCodeProcess(m_process, &code);
        if (::GetTickCount64() - m_launchedAt > 3000 || code == 0) {
            return m_dialog;
        }
        fprintf(stderr, "note: Orvane.exe ended at start with exit code 0x%lx; started again\n", code);
        ::CloseHandle(m_process);
        m_process = nullptr;
        m_pid = 0;
        ++m_restarts;
        if (!Launch()) {
            return m_dialog;
        }
    }
}

std::vector<HWND> App::MessageBoxes() const
{
    std::vector<HWND> boxes;
    for (HWND hwnd : TopLevelDialogs(m_pid)) {
        if (hwnd != m_dialog && !IsLoginCaption(TextOf(hwnd)) && ::IsWindowVisible(hwnd)) {
            boxes.push_back(hwnd);
        }
    }
    return boxes;
}

MessageBoxInfo App::WaitForMessageBox(DWORD timeoutMs) const
{
    MessageBoxInfo info;
    WaitUntil(
        [&] {
            const std::vector<HWND> boxes = MessageBoxes();
            if (boxes.empty()) {
                return !IsRunning();
            }
            info = ReadMessageBox(boxes.front());
            return true;
        },
        timeoutMs);
    return info;
}

bool App::NoMessageBoxFor(DWORD ms) const
{
    return !WaitUntil([&] { return !MessageBoxes().empty(); }, ms);
}

bool App::IsRunning() const
{
    return m_process != nullptr && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool App::WaitForExit(DWORD timeoutMs, DWORD* exitCode)
{
    if (m_process == nullptr || ::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    if (exitCode != nullptr) {
        ::GetExitCodeProcess(m_process, exitCode);
    }
    return true;
}

void App::Kill()
{
    if (IsRunning()) {
        ::TerminateProcess(m_process, 9);
        ::WaitForSingleObject(m_process, 5000);
    }
}

bool App::HasConsole() const
{
    // A console given to a window program is hosted by a conhost.exe that
    // the program starts; a program without console has none.
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool found = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry)) {
        found = entry.th32ParentProcessID == m_pid && _wcsicmp(entry.szExeFile, L"conhost.exe") == 0;
    }
    ::CloseHandle(snapshot);
    return found;
}

bool App::LoadProbe(const std::wstring& dllPath) const
{
    const SIZE_T bytes = (dllPath.size() + 1) * sizeof(wchar_t);
    HANDLE process = ::OpenProcess(
        PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE, m_pid);
    if (process == nullptr) {
        return false;
    }
    void* remote = ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    HANDLE thread = nullptr;
    if (remote != nullptr && ::WriteProcessMemory(process, remote, dllPath.c_str(), bytes, nullptr)) {
        // kernel32 lies at the same address in every process of a session.
        auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        thread = ::CreateRemoteThread(process, nullptr, 0, loadLibrary, remote, 0, nullptr);
    }
    bool loaded = false;
    if (thread != nullptr) {
        DWORD module = 0;
        loaded = ::WaitForSingleObject(thread, kWaitMs) == WAIT_OBJECT_0 && ::GetExitCodeThread(thread, &module) &&
                 module != 0;
        ::CloseHandle(thread);
    }
    if (remote != nullptr) {
        ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(process);
    return loaded;
}

namespace {

// The lines of an ASCII file of the sandbox, without their line ends.
std::vector<std::string> FileLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    const std::string text = ReadFileBytes(path);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

bool App::WatchTrayCalls() const
{
    const std::wstring log = m_dir + L"\\trayprobe.txt";
    ::DeleteFileW(log.c_str());
    if (!LoadProbe(NativePath(Utf8ToWide(ORVANE_TRAYPROBE_DLL)))) {
        return false;
    }
    const std::vector<std::string> lines = FileLines(log);
    return !lines.empty() && lines.front() == "hooked 1";
}

std::vector<std::string> App::TrayCalls() const
{
    std::vector<std::string> lines = FileLines(m_dir + L"\\trayprobe.txt");
    if (!lines.empty() && lines.front().rfind("hooked", 0) == 0) {
        lines.erase(lines.begin());
    }
    return lines;
}

std::vector<std::string> App::TrayStates() const
{
    return FileLines(m_dir + L"\\traystate.txt");
}

namespace {

struct MenuSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindMenuWindow(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<MenuSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && ClassOf(hwnd) == L"#32768" && ::IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND App::OpenMenuWindow() const
{
    MenuSearch search{m_pid, nullptr};
    ::EnumWindows(&FindMenuWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<App::MenuRow> App::OpenMenuRows() const
{
    std::vector<MenuRow> rows;
    const std::wstring result = m_dir + L"\\popupprobe.txt";
    ::DeleteFileW(result.c_str());
    if (!LoadProbe(NativePath(Utf8ToWide(ORVANE_POPUPPROBE_DLL))) ||
        !WaitUntil([&] { return ::GetFileAttributesW(result.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        return rows;
    }
    const std::string raw = ReadFileBytes(result);
    const std::wstring text(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
    for (size_t at = 0, end = text.find(L'\n'); end != std::wstring::npos; at = end + 1, end = text.find(L'\n', at)) {
        const std::wstring line = text.substr(at, end - at);
        const size_t first = line.find(L'\t');
        const size_t second = first == std::wstring::npos ? first : line.find(L'\t', first + 1);
        if (second == std::wstring::npos) continue;
        MenuRow row;
        row.id = static_cast<UINT>(std::stoul(line.substr(0, first)));
        const std::wstring flags = line.substr(first + 1, second - first - 1);
        row.enabled = flags.find(L'g') == std::wstring::npos;
        row.isDefault = flags.find(L'd') != std::wstring::npos;
        row.text = line.substr(second + 1);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> App::DialogLayout() const
{
    const std::wstring result = m_dir + L"\\layoutprobe.txt";
    ::DeleteFileW(result.c_str());
    if (!LoadProbe(NativePath(Utf8ToWide(ORVANE_LAYOUTPROBE_DLL))) ||
        !WaitUntil([&] { return ::GetFileAttributesW(result.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        return {};
    }
    return FileLines(result);
}

std::vector<std::pair<UINT, std::wstring>> App::SystemMenuItems(std::vector<UINT>* checked) const
{
    std::vector<std::pair<UINT, std::wstring>> items;
    const std::wstring result = m_dir + L"\\menuprobe.txt";
    const std::wstring checks = m_dir + L"\\menuchecks.txt";
    ::DeleteFileW(result.c_str());
    ::DeleteFileW(checks.c_str());

    LoadProbe(NativePath(Utf8ToWide(ORVANE_PROBE_DLL)));

    if (!WaitUntil([&] { return ::GetFileAttributesW(result.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        return items;
    }
    HANDLE file = ::CreateFileW(result.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return items;
    }
    std::string raw;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        raw.append(buffer, got);
    }
    ::CloseHandle(file);
    const std::wstring text(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
    size_t start = 0;
    for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        const std::wstring line = text.substr(start, end - start);
        const size_t tab = line.find(L'\t');
        if (tab != std::wstring::npos) {
            items.emplace_back(static_cast<UINT>(std::stoul(line.substr(0, tab))), line.substr(tab + 1));
        }
        start = end + 1;
    }
    if (checked != nullptr) {
        checked->clear();
        const std::string ids = ReadFileBytes(checks);
        const std::wstring idText(reinterpret_cast<const wchar_t*>(ids.data()), ids.size() / sizeof(wchar_t));
        for (size_t at = 0, end = idText.find(L'\n'); end != std::wstring::npos; at = end + 1, end = idText.find(L'\n', at)) {
            checked->push_back(static_cast<UINT>(std::stoul(idText.substr(at, end - at))));
        }
    }
    return items;
}

MessageBoxInfo ReadMessageBox(HWND box)
{
    MessageBoxInfo info;
    info.hwnd = box;
    info.caption = TextOf(box);
    info.text = TextOf(::GetDlgItem(box, 0xFFFF));
    info.owner = ::GetWindow(box, GW_OWNER);
    info.threadId = ::GetWindowThreadProcessId(box, nullptr);
    return info;
}

bool CloseMessageBox(HWND box, DWORD timeoutMs)
{
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitUntil([&] { return !::IsWindow(box); }, timeoutMs);
}

bool AnswerMessageBox(HWND box, int buttonId, DWORD timeoutMs)
{
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box, buttonId)));
    return WaitUntil([&] { return !::IsWindow(box); }, timeoutMs);
}

}  // namespace e2e
