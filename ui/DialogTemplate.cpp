#include "ui/DialogTemplate.h"

#include <cwchar>

namespace {

// Reads the template's fields in order; once past the end, every read gives
// zero and the reader stays bad.
class TemplateReader {
public:
    TemplateReader(const BYTE* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool Bad() const { return m_bad; }
    WORD Word() { return static_cast<WORD>(Read(2)); }
    DWORD Dword() { return Read(4); }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return static_cast<BYTE>(Read(1)); }
    void AlignDword() { m_pos = (m_pos + 3) & ~static_cast<size_t>(3); }
    void Skip(size_t n) { m_pos += n; }
    std::wstring String()
    {
        std::wstring s;
        for (WORD c = Word(); c != 0 && !m_bad; c = Word()) s.push_back(static_cast<wchar_t>(c));
        return s;
    }
    // A name, an ordinal (0xFFFF and a number) or nothing (0); true for a name.
    bool NameOrOrdinal(std::wstring& name)
    {
        const WORD first = Word();
        if (first == 0) return false;
        if (first == 0xFFFF) {
            Word();
            return false;
        }
        name = std::wstring(1, static_cast<wchar_t>(first)) + String();
        return true;
    }

private:
    DWORD Read(size_t n)
    {
        if (m_bad || m_pos + n > m_size) {
            m_bad = true;
            return 0;
        }
        DWORD v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<DWORD>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    }

    const BYTE* m_bytes;
    size_t m_size;
    size_t m_pos = 0;
    bool m_bad = false;
};

DialogTemplateItem ReadItem(TemplateReader& r)
{
    DialogTemplateItem item;
    r.AlignDword();
    r.Dword();  // help id
    r.Dword();  // extended style
    r.Dword();  // style
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = static_cast<int>(r.Dword());
    std::wstring className;
    r.NameOrOrdinal(className);
    item.hasText = r.NameOrOrdinal(item.text);
    r.Skip(r.Word());  // creation data
    return item;
}

// The dialog units of a font as the dialog manager measures them: the
// average width of the 52 letters and the cell height.
SIZE BaseUnits(HWND dialog, HFONT font)
{
    SIZE units{0, 0};
    HDC dc = ::GetDC(dialog);
    if (dc == nullptr) return units;
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics{};
    SIZE letters{};
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (::GetTextMetricsW(dc, &metrics) && ::GetTextExtentPoint32W(dc, kLetters, 52, &letters)) {
        units.cx = (letters.cx / 26 + 1) / 2;
        units.cy = metrics.tmHeight;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(dialog, dc);
    return units;
}

UINT DpiOf(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Windows 10 1607 and later know each window's DPI.
    if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
        if (auto fn = reinterpret_cast<GetDpiForWindowFn>(
                reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")))) {
            if (const UINT dpi = fn(window)) return dpi;
        }
    }
    HDC dc = ::GetDC(nullptr);
    const int dpi = dc != nullptr ? ::GetDeviceCaps(dc, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    if (dc != nullptr) ::ReleaseDC(nullptr, dc);
    return static_cast<UINT>(dpi);
}

HFONT CreateTemplateFont(const DialogTemplate& t, UINT dpi)
{
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(t.points, static_cast<int>(dpi), 72);
    font.lfWeight = t.weight;
    font.lfItalic = t.italic;
    font.lfCharSet = t.charset;
    ::lstrcpynW(font.lfFaceName, t.font.c_str(), LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

// Place and size each from its own units, as the dialog manager makes them.
RECT ToPixels(SIZE units, int x, int y, int cx, int cy)
{
    const int left = ::MulDiv(x, units.cx, 4);
    const int top = ::MulDiv(y, units.cy, 8);
    return RECT{left, top, left + ::MulDiv(cx, units.cx, 4), top + ::MulDiv(cy, units.cy, 8)};
}

bool TakesTemplateText(HWND control)
{
    wchar_t cls[16] = {};
    ::GetClassNameW(control, cls, 16);
    return _wcsicmp(cls, L"Button") == 0 || _wcsicmp(cls, L"Static") == 0;
}

// The control of the item: by its id, or the n-th one without an id.
HWND ControlOf(HWND dialog, const DialogTemplateItem& item, int& unnamedSeen)
{
    if (item.id != -1 && item.id != 0xFFFF) return ::GetDlgItem(dialog, item.id);
    int n = 0;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if ((id == -1 || id == 0xFFFF) && n++ == unnamedSeen) {
            ++unnamedSeen;
            return child;
        }
    }
    return nullptr;
}

void ResizeClient(HWND dialog, SIZE units, const DialogTemplate& t)
{
    RECT window{};
    RECT client{};
    ::GetWindowRect(dialog, &window);
    ::GetClientRect(dialog, &client);
    const RECT wanted = ToPixels(units, 0, 0, t.cx, t.cy);
    const int width = (window.right - window.left) - client.right + wanted.right;
    const int height = (window.bottom - window.top) - client.bottom + wanted.bottom;
    ::SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const BYTE* bytes, size_t size)
{
    TemplateReader r(bytes, size);
    DialogTemplate t;
    if (r.Word() != 1 || r.Word() != 0xFFFF) return std::nullopt;
    r.Dword();  // help id
    r.Dword();  // extended style
    const DWORD style = r.Dword();
    const WORD count = r.Word();
    r.Skip(4);  // x, y
    t.cx = r.Short();
    t.cy = r.Short();
    std::wstring ignored;
    r.NameOrOrdinal(ignored);  // menu
    r.NameOrOrdinal(ignored);  // window class
    t.caption = r.String();
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        t.points = r.Word();
        t.weight = r.Word();
        t.italic = r.Byte();
        t.charset = r.Byte();
        t.font = r.String();
    }
    for (WORD i = 0; i < count; ++i) t.items.push_back(ReadItem(r));
    if (r.Bad()) return std::nullopt;
    return t;
}

std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE module, UINT id, LANGID language)
{
    HRSRC info = ::FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), language);
    const void* bytes = info != nullptr ? ::LockResource(::LoadResource(module, info)) : nullptr;
    if (bytes == nullptr) return std::nullopt;
    return ParseDialogTemplate(static_cast<const BYTE*>(bytes), ::SizeofResource(module, info));
}

CFontHandle ApplyDialogTemplate(HWND dialog, const DialogTemplate& t)
{
    CFontHandle font(t.points != 0 ? CreateTemplateFont(t, DpiOf(dialog)) : nullptr);
    HFONT used = font ? font.Get() : reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    const SIZE units = BaseUnits(dialog, used != nullptr ? used : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    if (units.cx == 0 || units.cy == 0) return font;
    ::SetWindowTextW(dialog, t.caption.c_str());
    int unnamedSeen = 0;
    for (const DialogTemplateItem& item : t.items) {
        HWND control = ControlOf(dialog, item, unnamedSeen);
        if (control == nullptr) continue;
        if (font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        if (item.hasText && TakesTemplateText(control)) ::SetWindowTextW(control, item.text.c_str());
        const RECT r = ToPixels(units, item.x, item.y, item.cx, item.cy);
        ::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ResizeClient(dialog, units, t);
    ::InvalidateRect(dialog, nullptr, TRUE);
    return font;
}
