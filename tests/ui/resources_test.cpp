// The resources built into Orvane.exe, read from the file itself: dialog
// templates (every control, id, text, position, size and style), language,
// font, the About string, the icon's images and the manifest.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/common/DialogTexts.h"

namespace {

std::wstring BuiltExe()
{
    std::string path = ORVANE_BIN_DIR "/Orvane.exe";
    std::wstring wide(path.begin(), path.end());
    if (!wide.empty() && wide[0] == L'/') {
        wide = L"Z:" + wide;
    }
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return wide;
}

const WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

class Module {
public:
    Module() : m_h(::LoadLibraryExW(BuiltExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module()
    {
        if (m_h != nullptr) {
            ::FreeLibrary(m_h);
        }
    }
    HMODULE get() const { return m_h; }
    // The bytes of one resource in the given language; empty when missing.
    std::vector<BYTE> Load(LPCWSTR type, LPCWSTR name, WORD language) const
    {
        HRSRC info = ::FindResourceExW(m_h, type, name, language);
        if (info == nullptr) {
            return {};
        }
        const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(m_h, info)));
        return std::vector<BYTE>(data, data + ::SizeofResource(m_h, info));
    }

private:
    HMODULE m_h;
};

// Reader of a DLGTEMPLATEEX.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}
    WORD Word() { WORD v = 0; Read(&v, 2); return v; }
    DWORD Dword() { DWORD v = 0; Read(&v, 4); return v; }
    short Short() { short v = 0; Read(&v, 2); return v; }
    BYTE Byte() { BYTE v = 0; Read(&v, 1); return v; }
    std::wstring String()
    {
        std::wstring s;
        for (WORD c = Word(); c != 0 && !m_bad; c = Word()) {
            s.push_back(static_cast<wchar_t>(c));
        }
        return s;
    }
    // A name or an ordinal ("#n").
    std::wstring NameOrOrdinal()
    {
        const WORD first = Word();
        if (first == 0) {
            return std::wstring();
        }
        if (first == 0xFFFF) {
            return L"#" + std::to_wstring(Word());
        }
        std::wstring s(1, static_cast<wchar_t>(first));
        return s + String();
    }
    void AlignDword() { m_pos = (m_pos + 3) & ~size_t(3); }
    void Skip(size_t n) { m_pos += n; }
    bool Bad() const { return m_bad || m_pos > m_bytes.size(); }

private:
    void Read(void* out, size_t n)
    {
        if (m_pos + n > m_bytes.size()) {
            m_bad = true;
            return;
        }
        memcpy(out, m_bytes.data() + m_pos, n);
        m_pos += n;
    }
    const std::vector<BYTE>& m_bytes;
    size_t m_pos = 0;
    bool m_bad = false;
};

// A predefined class named by its name is the same as by its ordinal.
std::wstring ClassOrdinal(const std::wstring& cls)
{
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"button", L"#128"}, {L"edit", L"#129"}, {L"static", L"#130"}, {L"combobox", L"#133"}};
    for (const auto& n : names) {
        if (_wcsicmp(cls.c_str(), n.first) == 0) {
            return n.second;
        }
    }
    return cls;
}

struct Item {
    DWORD style, exStyle;
    short x, y, cx, cy;
    int id;
    std::wstring cls, text;
};

struct Dialog {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, cls, caption, font;
    WORD points = 0;
    std::vector<Item> items;
    bool ok = false;
};

Dialog Parse(const std::vector<BYTE>& bytes)
{
    Dialog d;
    TemplateReader r(bytes);
    if (r.Word() != 1 || r.Word() != 0xFFFF) {
        return d;  // not a DLGTEMPLATEEX
    }
    r.Dword();  // help id
    d.exStyle = r.Dword();
    d.style = r.Dword();
    const WORD count = r.Word();
    d.x = r.Short(); d.y = r.Short(); d.cx = r.Short(); d.cy = r.Short();
    d.menu = r.NameOrOrdinal();
    d.cls = r.NameOrOrdinal();
    d.caption = r.String();
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        d.points = r.Word();
        r.Word();  // weight
        r.Byte();  // italic
        r.Byte();  // charset
        d.font = r.String();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        Item it;
        r.Dword();  // help id
        it.exStyle = r.Dword();
        it.style = r.Dword();
        it.x = r.Short(); it.y = r.Short(); it.cx = r.Short(); it.cy = r.Short();
        it.id = static_cast<int>(r.Dword());
        it.cls = ClassOrdinal(r.NameOrOrdinal());
        it.text = r.NameOrOrdinal();
        r.Skip(r.Word());  // creation data
        d.items.push_back(it);
    }
    d.ok = !r.Bad();
    return d;
}

const wchar_t* const kButton = L"#128";
const wchar_t* const kEdit = L"#129";
const wchar_t* const kStatic = L"#130";
const wchar_t* const kCombo = L"#133";

const DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

TEST(Resources, LoginDialogTemplateIsExact)
{
    Module m;
    ASSERT_NE(m.get(), nullptr);
    const Dialog d = Parse(m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_LOGIN_DIALOG), kChinesePrc));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.style, DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
                             DS_SETFONT));
    EXPECT_EQ(d.exStyle, DWORD(WS_EX_APPWINDOW));
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 296);
    EXPECT_EQ(d.cy, 163);
    EXPECT_EQ(d.caption, kLoginCaption);
    EXPECT_EQ(d.points, 9);
    EXPECT_EQ(d.font, kDialogFont);
    EXPECT_TRUE(d.menu.empty());

    const Item expected[] = {
        {kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 94, 19, 149, 30, IDC_COMBO_WIFI, kCombo, L""},
        {kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, 94, 42, 149, 30, IDC_COMBO_ACCOUNT, kCombo, L""},
        {kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 0, 94, 69, 149, 14, IDC_EDIT_PASSWORD,
         kEdit, L""},
        {kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 71, 108, 50, 16, IDOK, kButton, kLoginButtonText},
        {kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 179, 108, 50, 16, IDCANCEL, kButton, kQuitButtonText},
        {kChild | SS_LEFT | WS_GROUP, 0, 54, 46, 35, 8, IDC_STATIC_ACCOUNT, kStatic, kAccountLabelText},
        {kChild | SS_LEFT | WS_GROUP, 0, 54, 72, 35, 8, IDC_STATIC_PASSWORD, kStatic, kPasswordLabelText},
        {kChild | SS_LEFT | WS_GROUP, 0, 48, 20, 41, 8, IDC_STATIC_WIFI, kStatic, kWifiLabelText},
        {kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 69, 94, 48, 10, IDC_CHECK_SAVE_PASSWORD, kButton, kSavePasswordText},
        {WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 176, 94, 48, 10, IDC_CHECK_AUTO_LOGIN, kButton, kAutoLoginText},
        {WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 113, 68, 50, 19, IDC_BUTTON_LOGOUT, kButton, kLogoutButtonText},
        {kChild | SS_LEFT | WS_GROUP, 0, 125, 149, 167, 9, IDC_STATIC_NOTICE, kStatic, kNoticeTemplateText},
        {kChild | SS_CENTER | WS_GROUP, 0, 0, 128, 294, 8, -1, kStatic, kHintText},
    };
    ASSERT_EQ(d.items.size(), std::size(expected));
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& a = d.items[i];
        const Item& e = expected[i];
        SCOPED_TRACE(testing::Message() << "item " << i << " id " << e.id);
        EXPECT_EQ(a.id, e.id);
        EXPECT_EQ(a.cls, e.cls);
        EXPECT_EQ(a.text, e.text);
        EXPECT_EQ(a.style, e.style) << std::hex << a.style << " vs " << e.style;
        EXPECT_EQ(a.exStyle, e.exStyle);
        EXPECT_EQ(a.x, e.x);
        EXPECT_EQ(a.y, e.y);
        EXPECT_EQ(a.cx, e.cx);
        EXPECT_EQ(a.cy, e.cy);
    }
}

TEST(Resources, AboutTemplateAndStringAreThere)
{
    Module m;
    ASSERT_NE(m.get(), nullptr);
    const Dialog d = Parse(m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUTBOX), kChinesePrc));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.style, DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(d.cx, 235);
    EXPECT_EQ(d.cy, 55);
    EXPECT_EQ(d.caption, kAboutCaption);
    EXPECT_EQ(d.font, kDialogFont);
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(d.items[0].cls, kStatic);
    EXPECT_EQ(d.items[0].style & SS_TYPEMASK, DWORD(SS_ICON));
    EXPECT_EQ(d.items[0].text, L"#128");
    EXPECT_EQ(d.items[0].x, 11);
    EXPECT_EQ(d.items[0].y, 17);
    EXPECT_EQ(d.items[1].text, kAboutVersionText);
    EXPECT_EQ(d.items[1].style & (SS_NOPREFIX | WS_GROUP), DWORD(SS_NOPREFIX | WS_GROUP));
    EXPECT_EQ(d.items[1].cx, 119);
    EXPECT_EQ(d.items[2].id, IDOK);
    EXPECT_EQ(d.items[2].text, kAboutOkText);
    EXPECT_EQ(d.items[2].style & (BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP),
              DWORD(BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP));
    EXPECT_EQ(d.items[2].x, 178);

    wchar_t text[64] = {};
    EXPECT_GT(::LoadStringW(m.get(), IDS_ABOUTBOX, text, 64), 0);
    EXPECT_STREQ(text, kAboutMenuText);
}

TEST(Resources, IconHasFourThirtyTwoBitImages)
{
    Module m;
    ASSERT_NE(m.get(), nullptr);
    const std::vector<BYTE> group = m.Load(RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME), kChinesePrc);
    ASSERT_GE(group.size(), 6u);
    const WORD count = *reinterpret_cast<const WORD*>(&group[4]);
    ASSERT_EQ(count, 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* e = &group[6 + 14 * i];
        sizes.push_back(e[0]);
        EXPECT_EQ(e[0], e[1]);
        EXPECT_EQ(*reinterpret_cast<const WORD*>(e + 6), 32) << "bits per pixel";
        // The image is a real picture: not one colour, not all transparent.
        const WORD id = *reinterpret_cast<const WORD*>(e + 12);
        const std::vector<BYTE> image = m.Load(RT_ICON, MAKEINTRESOURCEW(id), kChinesePrc);
        ASSERT_GT(image.size(), 40u + e[0] * e[0] * 4u);
        const BYTE* px = image.data() + 40;
        int opaque = 0;
        int whiteish = 0;
        for (int p = 0; p < e[0] * e[0]; ++p) {
            opaque += px[4 * p + 3] == 255;
            whiteish += px[4 * p] > 230 && px[4 * p + 1] > 230 && px[4 * p + 2] > 230 && px[4 * p + 3] > 200;
        }
        EXPECT_GT(opaque, e[0] * e[0] / 2);
        EXPECT_GT(whiteish, 4);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48}));
}

TEST(Resources, ManifestBindsOnlyCommonControlsSix)
{
    Module m;
    ASSERT_NE(m.get(), nullptr);
    std::vector<BYTE> manifest;
    for (WORD lang : {kChinesePrc, WORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))}) {
        manifest = m.Load(RT_MANIFEST, MAKEINTRESOURCEW(1), lang);
        if (!manifest.empty()) {
            break;
        }
    }
    ASSERT_FALSE(manifest.empty());
    const std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    size_t dependencies = 0;
    for (size_t at = text.find("<dependentAssembly"); at != std::string::npos;
         at = text.find("<dependentAssembly", at + 1)) {
        ++dependencies;
    }
    EXPECT_EQ(dependencies, 1u);
    EXPECT_EQ(text.find("requestedExecutionLevel"), std::string::npos);
}
