// Loaded into a running Orvane.exe by the end-to-end driver: measures the
// login dialog as the tool's own process sees it (its DPI awareness and DPI,
// which a test process of another awareness would see rescaled), writes
// layoutprobe.txt beside the program (ASCII lines) and unloads itself:
//   dpi <window DPI> awareness <0 unaware, 1 system, 2 per monitor, -1 unknown>
//   units <pixels of 400 horizontal dialog units> <pixels of 800 vertical ones>
//   font <height of the dialog font's cell in pixels>
//   check <width of a check box's box in pixels>
//   client <width> <height>
//   control <id> <visible 0/1> <x> <y> <cx> <cy> <text width> <text height>
// Rectangles are in pixels of the dialog's client area; the text is measured
// with the control's own font.

#include <windows.h>

#include <string>

#include "tests/e2e/probe/ProbeSupport.h"

namespace {

HMODULE g_self = nullptr;

// The DPI functions of Windows 10, looked up so the probe loads anywhere.
template <typename Fn>
Fn User32Function(const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

int WindowDpi(HWND hwnd)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    if (auto fn = User32Function<GetDpiForWindowFn>("GetDpiForWindow")) {
        return static_cast<int>(fn(hwnd));
    }
    HDC dc = ::GetDC(hwnd);
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(hwnd, dc);
    return dpi;
}

int WindowAwareness(HWND hwnd)
{
    using GetContextFn = HANDLE(WINAPI*)(HWND);
    using GetAwarenessFn = int(WINAPI*)(HANDLE);
    auto context = User32Function<GetContextFn>("GetWindowDpiAwarenessContext");
    auto awareness = User32Function<GetAwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    if (context == nullptr || awareness == nullptr) {
        return -1;
    }
    return awareness(context(hwnd));
}

std::string Line(const char* name, std::initializer_list<long> values)
{
    std::string line = name;
    for (long v : values) {
        line += " " + std::to_string(v);
    }
    return line + "\n";
}

DWORD WINAPI Probe(LPVOID)
{
    HWND dialog = probe::LoginDialog();
    std::string out;
    if (dialog != nullptr) {
        out += Line("dpi", {WindowDpi(dialog), WindowAwareness(dialog)});
        RECT units{0, 0, 400, 800};
        ::MapDialogRect(dialog, &units);
        out += Line("units", {units.right, units.bottom});
        HDC dc = ::GetDC(dialog);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, old);
        ::ReleaseDC(dialog, dc);
        out += Line("font", {metrics.tmHeight});
        out += Line("check", {::GetSystemMetrics(SM_CXMENUCHECK)});
        RECT client{};
        ::GetClientRect(dialog, &client);
        out += Line("client", {client.right, client.bottom});
        for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            wchar_t text[256] = {};
            const int length = ::GetWindowTextW(child, text, 256);
            SIZE extent{};
            HDC childDc = ::GetDC(child);
            HGDIOBJ oldFont = ::SelectObject(childDc, reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)));
            ::GetTextExtentPoint32W(childDc, text, length, &extent);
            ::SelectObject(childDc, oldFont);
            ::ReleaseDC(child, childDc);
            out += Line("control", {static_cast<long>(static_cast<short>(::GetDlgCtrlID(child))),
                                    ::IsWindowVisible(child) ? 1L : 0L, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, extent.cx, extent.cy});
        }
    }
    probe::PublishFindings(L"layoutprobe", out.data(), out.size());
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
