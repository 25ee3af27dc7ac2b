// Loaded into a running Orvane.exe by the end-to-end driver to watch its
// notification-area calls, which leave no trace a test can read outside the
// process. Redirects the program's import of Shell_NotifyIconW to a
// recorder that passes every call on to the shell unchanged and appends one
// line per call to trayprobe.txt beside the program:
//   "<ADD|MODIFY|DELETE|other> <result 0/1> id=<uID> icon=<width>x<height>"
// (icon=0x0 when the call names no icon). While the file trayprobe-refuse-add
// exists beside the program, an NIM_ADD is not passed on and fails, as when
// the shell cannot take the icon. The first line, "hooked 1" (or "hooked 0"
// when the import was not found), tells the driver the recorder is in place.
// Each call that sets the icon or the tip also appends to traystate.txt:
//   "<ADD|MODIFY> icon=<resource id> tip=<UTF-8, a line break as \n>"
// where the resource id is the program's icon whose image at that size has
// the call's pixels (0 for none of them).
// The probe stays loaded for the rest of the process.

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "resources/resource.h"
#include "tests/e2e/probe/ProbeSupport.h"

namespace {

using NotifyIconFn = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
NotifyIconFn g_realNotifyIcon = nullptr;
CRITICAL_SECTION g_lock;

void AppendLine(const std::string& line, const wchar_t* fileName = L"trayprobe.txt")
{
    ::EnterCriticalSection(&g_lock);
    const std::wstring path = probe::ProgramDir() + L"\\" + fileName;
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const std::string text = line + "\n";
        DWORD written = 0;
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    ::LeaveCriticalSection(&g_lock);
}

std::string IconSize(HICON icon)
{
    ICONINFO info{};
    if (icon == nullptr || !::GetIconInfo(icon, &info)) {
        return "0x0";
    }
    BITMAP bitmap{};
    int width = 0;
    int height = 0;
    if (info.hbmColor != nullptr && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0) {
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
    } else if (info.hbmMask != nullptr && ::GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap) != 0) {
        width = bitmap.bmWidth;
        height = bitmap.bmHeight / 2;  // AND and XOR masks stacked
    }
    if (info.hbmColor != nullptr) {
        ::DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) {
        ::DeleteObject(info.hbmMask);
    }
    return std::to_string(width) + "x" + std::to_string(height);
}

// The icon's colour pixels as 32-bit rows; empty when it has none.
std::string IconPixels(HICON icon, int& width, int& height)
{
    ICONINFO info{};
    if (icon == nullptr || !::GetIconInfo(icon, &info)) return std::string();
    std::string pixels;
    BITMAP bitmap{};
    if (info.hbmColor != nullptr && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0) {
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = height;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        pixels.resize(static_cast<size_t>(width) * height * 4);
        HDC dc = ::GetDC(nullptr);
        if (::GetDIBits(dc, info.hbmColor, 0, height, &pixels[0], &format, DIB_RGB_COLORS) != height) pixels.clear();
        ::ReleaseDC(nullptr, dc);
    }
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
    return pixels;
}

// Which of the program's icons the shell is given.
UINT IconResource(HICON icon)
{
    int width = 0;
    int height = 0;
    const std::string shown = IconPixels(icon, width, height);
    if (shown.empty()) return 0;
    // The connected icon has the application icon's picture.
    for (UINT id : {IDI_TRAY_DISCONNECTED, IDI_TRAY_CONNECTING, IDI_TRAY_CONNECTED, IDR_MAINFRAME}) {
        HICON candidate = static_cast<HICON>(
            ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, 0));
        int w = 0;
        int h = 0;
        const bool same = candidate != nullptr && IconPixels(candidate, w, h) == shown;
        if (candidate != nullptr) ::DestroyIcon(candidate);
        if (same) return id;
    }
    return 0;
}

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    std::string escaped;
    for (char c : out) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

void RecordState(const char* name, const NOTIFYICONDATAW& data)
{
    if ((data.uFlags & (NIF_ICON | NIF_TIP)) == 0) return;
    const UINT icon = (data.uFlags & NIF_ICON) != 0 ? IconResource(data.hIcon) : 0;
    const std::string tip = (data.uFlags & NIF_TIP) != 0 ? Utf8(data.szTip) : std::string();
    AppendLine(std::string(name) + " icon=" + std::to_string(icon) + " tip=" + tip, L"traystate.txt");
}

BOOL WINAPI RecordingNotifyIcon(DWORD message, PNOTIFYICONDATAW data)
{
    const std::wstring refuse = probe::ProgramDir() + L"\\trayprobe-refuse-add";
    BOOL result = FALSE;
    if (message == NIM_ADD && ::GetFileAttributesW(refuse.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ::SetLastError(ERROR_TIMEOUT);
    } else {
        result = g_realNotifyIcon(message, data);
    }
    const DWORD lastError = ::GetLastError();
    const char* name = message == NIM_ADD      ? "ADD"
                       : message == NIM_MODIFY ? "MODIFY"
                       : message == NIM_DELETE ? "DELETE"
                                               : "other";
    const bool hasIcon = data != nullptr && (data->uFlags & NIF_ICON) != 0;
    AppendLine(std::string(name) + " " + (result ? "1" : "0") +
               " id=" + std::to_string(data != nullptr ? data->uID : 0) +
               " icon=" + (hasIcon ? IconSize(data->hIcon) : std::string("0x0")));
    if (data != nullptr && (message == NIM_ADD || message == NIM_MODIFY)) RecordState(name, *data);
    ::SetLastError(lastError);
    return result;
}

// Points the program's import of shell32!Shell_NotifyIconW at the recorder.
bool RedirectImport()
{
    BYTE* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return false;
    }
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "shell32.dll") != 0 ||
            entry->OriginalFirstThunk == 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "Shell_NotifyIconW") != 0) {
                continue;
            }
            DWORD protection = 0;
            if (!::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection)) {
                return false;
            }
            g_realNotifyIcon = reinterpret_cast<NotifyIconFn>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&RecordingNotifyIcon);
            ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
            return true;
        }
    }
    return false;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        ::InitializeCriticalSection(&g_lock);
        AppendLine(RedirectImport() ? "hooked 1" : "hooked 0");
    }
    return TRUE;
}
