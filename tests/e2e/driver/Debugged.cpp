#include "Driver.h"

namespace e2e {

DebuggedStart::DebuggedStart(const Sandbox& sandbox, const std::wstring& arguments)
{
    ::InitializeCriticalSection(&m_lock);
    m_exe = sandbox.ExePath();
    m_dir = sandbox.Dir();
    m_commandLine = L"\"" + m_exe + L"\"";
    if (!arguments.empty()) {
        m_commandLine += L" " + arguments;
    }
    m_environment = EnvironmentFor(sandbox);
    m_started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The debugger of a process is the thread that created it, so the start
    // happens on the thread that then runs the debug loop.
    m_thread = ::CreateThread(nullptr, 0, &DebuggedStart::Loop, this, 0, nullptr);
    if (m_thread != nullptr) {
        ::WaitForSingleObject(m_started, kWaitMs);
    }
}

DebuggedStart::~DebuggedStart()
{
    if (m_thread != nullptr) {
        ::WaitForSingleObject(m_thread, 15000);
        ::CloseHandle(m_thread);
    }
    ::CloseHandle(m_started);
    ::DeleteCriticalSection(&m_lock);
}

std::vector<std::wstring> DebuggedStart::Strings() const
{
    ::EnterCriticalSection(&m_lock);
    std::vector<std::wstring> copy = m_strings;
    ::LeaveCriticalSection(&m_lock);
    return copy;
}

DWORD WINAPI DebuggedStart::Loop(void* self)
{
    static_cast<DebuggedStart*>(self)->Run();
    return 0;
}

void DebuggedStart::Run()
{
    std::wstring commandLine = m_commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(m_exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | DEBUG_ONLY_THIS_PROCESS, &m_environment[0],
                          m_dir.c_str(), &si, &pi)) {
        ::SetEvent(m_started);
        return;
    }
    ::CloseHandle(pi.hThread);
    m_pid = pi.dwProcessId;
    ::SetEvent(m_started);

    bool firstBreakpoint = true;
    for (;;) {
        DEBUG_EVENT event{};
        if (!::WaitForDebugEvent(&event, 30000)) {
            // The tool is stuck or already gone without an exit event.
            if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
                break;
            }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile != nullptr) {
                ::CloseHandle(event.u.CreateProcessInfo.hFile);
            }
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr) {
                ::CloseHandle(event.u.LoadDll.hFile);
            }
            break;
        case EXCEPTION_DEBUG_EVENT:
            // Only the loader's own breakpoint is ours; every other exception
            // goes back to the tool as if no debugger were there.
            if (firstBreakpoint && event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
                firstBreakpoint = false;
            } else {
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
            std::wstring text;
            const SIZE_T unit = info.fUnicode ? sizeof(wchar_t) : 1;
            std::string raw(static_cast<size_t>(info.nDebugStringLength) * unit, '\0');
            SIZE_T got = 0;
            if (!raw.empty() && ::ReadProcessMemory(pi.hProcess, info.lpDebugStringData, &raw[0], raw.size(), &got)) {
                raw.resize(got);
                if (info.fUnicode) {
                    text.assign(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
                } else {
                    const int n =
                        ::MultiByteToWideChar(CP_ACP, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
                    text.resize(static_cast<size_t>(n > 0 ? n : 0));
                    if (n > 0) {
                        ::MultiByteToWideChar(CP_ACP, 0, raw.data(), static_cast<int>(raw.size()), &text[0], n);
                    }
                }
                while (!text.empty() && text.back() == L'\0') {
                    text.pop_back();
                }
            }
            ::EnterCriticalSection(&m_lock);
            m_strings.push_back(text);
            ::LeaveCriticalSection(&m_lock);
            break;
        }
        default: break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
            break;
        }
    }
    ::CloseHandle(pi.hProcess);
}

std::vector<std::wstring> ReadConsoleOf(DWORD pid)
{
    std::vector<std::wstring> rows;
    ::FreeConsole();
    if (!::AttachConsole(pid)) {
        return rows;
    }
    HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(out, &info)) {
        const SHORT width = info.dwSize.X;
        for (SHORT y = 0; y < info.dwSize.Y && width > 0; ++y) {
            std::wstring row(static_cast<size_t>(width), L' ');
            DWORD got = 0;
            if (!::ReadConsoleOutputCharacterW(out, &row[0], static_cast<DWORD>(width), COORD{0, y}, &got)) {
                break;
            }
            row.resize(got);
            while (!row.empty() && (row.back() == L' ' || row.back() == L'\0')) {
                row.pop_back();
            }
            rows.push_back(row);
        }
        // Blank rows below the last written one are not part of the text.
        while (!rows.empty() && rows.back().empty()) {
            rows.pop_back();
        }
    }
    if (out != INVALID_HANDLE_VALUE) {
        ::CloseHandle(out);
    }
    ::FreeConsole();
    return rows;
}

}  // namespace e2e
