// Loaded into a running Orvane.exe by the end-to-end driver: the system menu
// belongs to the tool's process and cannot be read from outside under Wine.
// Writes the login dialog's system-menu rows to menuprobe.txt beside the
// program (UTF-16LE, "id<TAB>text" per line, separators as "0<TAB>"), then
// unloads itself.

#include <windows.h>

#include <string>

#include "tests/common/DialogTexts.h"

namespace {

HMODULE g_self = nullptr;

BOOL CALLBACK FindLoginDialog(HWND hwnd, LPARAM param)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    wchar_t caption[64] = {};
    ::GetClassNameW(hwnd, cls, 16);
    ::GetWindowTextW(hwnd, caption, 64);
    if (pid == ::GetCurrentProcessId() && lstrcmpW(cls, L"#32770") == 0 &&
        lstrcmpW(caption, kLoginCaption) == 0) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring ProgramDir()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    return dir.substr(0, dir.find_last_of(L'\\'));
}

void WriteAll(const std::wstring& path, const std::wstring& text)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
}

DWORD WINAPI Probe(LPVOID)
{
    HWND dialog = nullptr;
    ::EnumWindows(&FindLoginDialog, reinterpret_cast<LPARAM>(&dialog));
    std::wstring out;
    HMENU menu = dialog != nullptr ? ::GetSystemMenu(dialog, FALSE) : nullptr;
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            continue;
        }
        if (info.fType & MFT_SEPARATOR) {
            out += L"0\t\n";
        } else {
            out += std::to_wstring(info.wID) + L"\t" + text + L"\n";
        }
    }
    // Written under another name first, so the reader never sees half a file.
    const std::wstring dir = ProgramDir();
    WriteAll(dir + L"\\menuprobe.tmp", out);
    ::MoveFileExW((dir + L"\\menuprobe.tmp").c_str(), (dir + L"\\menuprobe.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
    ::FreeLibraryAndExitThread(g_self, 0);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        ::DisableThreadLibraryCalls(instance);
        HANDLE thread = ::CreateThread(nullptr, 0, &Probe, nullptr, 0, nullptr);
        if (thread != nullptr) {
            ::CloseHandle(thread);
        }
    }
    return TRUE;
}
