// Loaded into a running Orvane.exe by the end-to-end driver: an icon handle
// means something only in its own process. Finds the tool's open message
// box (a "#32770" window other than the login dialog), compares the icon its
// icon control shows with the system's own icons, writes the icon's name
// ("information", "warning", "question", "error", "other", or "none" when
// the box has no icon or there is no box) to boxiconprobe.txt beside the
// program (one ASCII line) and unloads itself.

#include <windows.h>

#include <string>

#include "tests/e2e/probe/ProbeSupport.h"

namespace {

HMODULE g_self = nullptr;

BOOL CALLBACK FindMessageBox(HWND hwnd, LPARAM param)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    if (pid == ::GetCurrentProcessId() && lstrcmpW(cls, L"#32770") == 0 && ::IsWindowVisible(hwnd) &&
        hwnd != probe::LoginDialog()) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The icon of the box's icon control, or null.
HICON BoxIcon(HWND box)
{
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        if (lstrcmpiW(cls, L"Static") == 0 && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            return reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        }
    }
    return nullptr;
}

std::string IconName(HICON icon)
{
    if (icon == nullptr) return "none";
    const struct {
        LPCWSTR id;
        const char* name;
    } known[] = {{IDI_INFORMATION, "information"}, {IDI_WARNING, "warning"}, {IDI_QUESTION, "question"},
                 {IDI_ERROR, "error"}};
    for (const auto& k : known) {
        if (::LoadIconW(nullptr, k.id) == icon) return k.name;
    }
    return "other";
}

DWORD WINAPI Probe(LPVOID)
{
    HWND box = nullptr;
    ::EnumWindows(&FindMessageBox, reinterpret_cast<LPARAM>(&box));
    const std::string out = (box == nullptr ? std::string("none") : IconName(BoxIcon(box))) + "\n";
    probe::PublishFindings(L"boxiconprobe", out.data(), out.size());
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
