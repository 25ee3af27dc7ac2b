// Loaded into a running Orvane.exe by the end-to-end driver while one of its
// shortcut menus is open (the notification-area menu): a menu belongs to its
// process and cannot be read from outside under Wine. Writes the rows of the
// open menu (the first visible "#32768" window of this process) to
// popupprobe.txt beside the program, UTF-16LE, one line per row:
//   "<id>\t<flags>\t<text>"   flags: "-" or any of d (default), g (grayed)
// with separators as "0\t-\t", then unloads itself. An empty file: no menu
// was open.

#include <windows.h>

#include <string>

#include "tests/e2e/probe/ProbeSupport.h"

namespace {

HMODULE g_self = nullptr;

BOOL CALLBACK FindOpenMenu(HWND hwnd, LPARAM param)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    if (pid == ::GetCurrentProcessId() && lstrcmpW(cls, L"#32768") == 0 && ::IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring Rows(HMENU menu)
{
    std::wstring out;
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_STATE;
        info.dwTypeData = text;
        info.cch = 256;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        if (info.fType & MFT_SEPARATOR) {
            out += L"0\t-\t\n";
            continue;
        }
        std::wstring flags;
        if (info.fState & MFS_DEFAULT) flags += L'd';
        if (info.fState & MFS_GRAYED) flags += L'g';
        out += std::to_wstring(info.wID) + L"\t" + (flags.empty() ? L"-" : flags) + L"\t" + text + L"\n";
    }
    return out;
}

DWORD WINAPI Probe(LPVOID)
{
    HWND window = nullptr;
    ::EnumWindows(&FindOpenMenu, reinterpret_cast<LPARAM>(&window));
    DWORD_PTR menu = 0;
    if (window != nullptr) ::SendMessageTimeoutW(window, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &menu);
    const std::wstring out = Rows(reinterpret_cast<HMENU>(menu));
    probe::PublishFindings(L"popupprobe", out.data(), out.size() * sizeof(wchar_t));
    ::FreeLibraryAndExitThread(g_self, 0);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        probe::StartProbeThread(instance, &Probe);
    }
    return TRUE;
}
