// Loaded into a running Orvane.exe by the end-to-end driver: the system menu
// belongs to the tool's process and cannot be read from outside under Wine.
// Writes the login dialog's system-menu rows to menuprobe.txt beside the
// program (UTF-16LE, "id<TAB>text" per line, separators as "0<TAB>") and the
// ids of the checked items to menuchecks.txt (one per line, the same
// encoding, written first), then unloads itself.

#include <windows.h>

#include <string>

#include "tests/e2e/probe/ProbeSupport.h"

namespace {

HMODULE g_self = nullptr;

DWORD WINAPI Probe(LPVOID)
{
    HWND dialog = probe::LoginDialog();
    std::wstring out;
    std::wstring checked;
    HMENU menu = dialog != nullptr ? ::GetSystemMenu(dialog, FALSE) : nullptr;
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_STATE;
        info.dwTypeData = text;
        info.cch = 256;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            continue;
        }
        if (info.fState & MFS_CHECKED) {
            checked += std::to_wstring(info.wID) + L"\n";
        }
        if (info.fType & MFT_SEPARATOR) {
            out += L"0\t\n";
        } else {
            out += std::to_wstring(info.wID) + L"\t" + text + L"\n";
        }
    }
    probe::PublishFindings(L"menuchecks", checked.data(), checked.size() * sizeof(wchar_t));
    probe::PublishFindings(L"menuprobe", out.data(), out.size() * sizeof(wchar_t));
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
