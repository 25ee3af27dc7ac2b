// The resources built into Orvane.exe, read from the file itself: dialog
// templates (every control, id, text, position, size and style), language,
// font, the About string, the icon's images, the manifest (as text and as the
// system's activation context reads it) and the version resource.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "orvane_version.h"
#include "resources/resource.h"
#include "tests/common/DialogTexts.h"
#include "ui/DialogTemplate.h"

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
    WORD Word()
    {
        WORD v = 0;
        Read(&v, 2);
        return v;
    }
    DWORD Dword()
    {
        DWORD v = 0;
        Read(&v, 4);
        return v;
    }
    short Short()
    {
        short v = 0;
        Read(&v, 2);
        return v;
    }
    BYTE Byte()
    {
        BYTE v = 0;
        Read(&v, 1);
        return v;
    }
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
    d.x = r.Short();
    d.y = r.Short();
    d.cx = r.Short();
    d.cy = r.Short();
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
        it.x = r.Short();
        it.y = r.Short();
        it.cx = r.Short();
        it.cy = r.Short();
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
    EXPECT_EQ(d.style,
              DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT));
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
        {kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 0, 94, 69, 149, 14, IDC_EDIT_PASSWORD, kEdit,
         L""},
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

// The English dialog has the Chinese one's controls, ids, classes, styles,
// order and rows; only texts, font and widths may differ.
TEST(Resources, EnglishLoginDialogHasTheChineseOnesControlsWithEnglishTexts)
{
    Module m;
    ASSERT_NE(m.get(), nullptr);
    const Dialog zh = Parse(m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_LOGIN_DIALOG), kChinesePrc));
    const Dialog en =
        Parse(m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_LOGIN_DIALOG), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    ASSERT_TRUE(zh.ok);
    ASSERT_TRUE(en.ok);
    EXPECT_EQ(en.style, zh.style);
    EXPECT_EQ(en.exStyle, zh.exStyle);
    EXPECT_EQ(en.cx, zh.cx);
    EXPECT_EQ(en.cy, zh.cy);
    EXPECT_EQ(en.caption, kLoginCaptionEnglish);
    EXPECT_EQ(en.font, kEnglishDialogFont);
    const wchar_t* const texts[] = {L"",
                                    L"",
                                    L"",
                                    kLoginButtonTextEnglish,
                                    kQuitButtonTextEnglish,
                                    kAccountLabelTextEnglish,
                                    kPasswordLabelTextEnglish,
                                    kWifiLabelTextEnglish,
                                    kSavePasswordTextEnglish,
                                    kAutoLoginTextEnglish,
                                    kLogoutButtonTextEnglish,
                                    kNoticeTemplateTextEnglish,
                                    kHintTextEnglish};
    ASSERT_EQ(en.items.size(), zh.items.size());
    ASSERT_EQ(en.items.size(), std::size(texts));
    for (size_t i = 0; i < en.items.size(); ++i) {
        const Item& a = en.items[i];
        const Item& z = zh.items[i];
        SCOPED_TRACE(testing::Message() << "item " << i << " id " << z.id);
        EXPECT_EQ(a.id, z.id);
        EXPECT_EQ(a.cls, z.cls);
        EXPECT_EQ(a.style, z.style) << std::hex << a.style << " vs " << z.style;
        EXPECT_EQ(a.exStyle, z.exStyle);
        EXPECT_EQ(a.text, texts[i]);
        EXPECT_GE(a.cx, z.cx) << "narrower than the Chinese";
        EXPECT_LE(a.x + a.cx, en.cx) << "beyond the dialog's edge";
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

namespace {

std::string ManifestText()
{
    Module m;
    std::vector<BYTE> manifest;
    for (WORD lang : {kChinesePrc, WORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))}) {
        manifest = m.Load(RT_MANIFEST, MAKEINTRESOURCEW(1), lang);
        if (!manifest.empty()) {
            break;
        }
    }
    return std::string(manifest.begin(), manifest.end());
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The part of text between the first `open` and the following `close`.
std::string Element(const std::string& text, const std::string& open, const std::string& close)
{
    const size_t from = text.find(open);
    const size_t to = from == std::string::npos ? std::string::npos : text.find(close, from);
    return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

// The program's manifest as the loader reads it, or null.
class ManifestContext {
public:
    ManifestContext()
    {
        const std::wstring exe = BuiltExe();
        ACTCTXW context{};
        context.cbSize = sizeof(context);
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = exe.c_str();
        context.lpResourceName = MAKEINTRESOURCEW(1);
        m_h = ::CreateActCtxW(&context);
    }
    ~ManifestContext()
    {
        if (m_h != INVALID_HANDLE_VALUE) {
            ::ReleaseActCtx(m_h);
        }
    }
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }
    std::wstring Setting(const wchar_t* ns, const wchar_t* name) const
    {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!::QueryActCtxSettingsW(0, m_h, ns, name, value, ARRAYSIZE(value), &written)) {
            return L"(none)";
        }
        return value;
    }

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};

// One string of the version resource's Chinese (PRC) Unicode block.
std::wstring VersionString(const std::vector<BYTE>& info, const std::wstring& name)
{
    const std::wstring path = L"\\StringFileInfo\\080404b0\\" + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || value == nullptr) {
        return L"(missing)";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

std::vector<BYTE> VersionInfo()
{
    const std::wstring exe = BuiltExe();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    std::vector<BYTE> info(size);
    if (size == 0 || !::GetFileVersionInfoW(exe.c_str(), 0, size, info.data())) {
        return {};
    }
    return info;
}

std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

TEST(Resources, ManifestBindsCommonControlsSixRunsAsInvokerOnSevenToEleven)
{
    const std::string text = ManifestText();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(text.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
    EXPECT_EQ(CountOf(text, "<dependentAssembly"), 1u);

    const std::string trust = Element(text, "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">", "</trustInfo>");
    EXPECT_NE(trust.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << text;
    EXPECT_EQ(CountOf(text, "requestedExecutionLevel"), 1u);

    const std::string compatibility =
        Element(text, "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">", "</compatibility>");
    for (const char* os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",     // Windows 7
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",     // Windows 8
                           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",     // Windows 8.1
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // Windows 10 and 11
        EXPECT_NE(compatibility.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
    }
    EXPECT_EQ(CountOf(compatibility, "<supportedOS"), 4u);
}

TEST(Resources, ManifestMakesTheProgramPerMonitorDpiAware)
{
    const std::string text = ManifestText();
    const std::string settings = Element(text, "<windowsSettings>", "</windowsSettings>");
    EXPECT_NE(settings.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos)
        << text;
    EXPECT_NE(settings.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                            "true/pm</dpiAware>"),
              std::string::npos)
        << text;

    // The same as the loader reads it: a manifest it cannot parse would give
    // an unaware program (or none at all).
    ManifestContext context;
    ASSERT_TRUE(context.Valid()) << "the manifest does not load: " << ::GetLastError();
    EXPECT_EQ(context.Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(context.Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
}

TEST(Resources, VersionResourceNamesTheProgramAndItsVersion)
{
    const std::vector<BYTE> info = VersionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD ms = MAKELONG(ORVANE_VERSION_MINOR, ORVANE_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, ORVANE_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "a release is no debug or pre-release build";

    // One block, Chinese (PRC) in UTF-16, and the translation names it.
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0804);
    EXPECT_EQ(translations[0].codePage, 1200);

    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"FileVersion", L"1.0.0"},         {L"ProductVersion", L"1.0.0"},
        {L"ProductName", L"Orvane"},        {L"FileDescription", L"Orvane 无线登录助手"},
        {L"CompanyName", L"Orvane 项目组"}, {L"OriginalFilename", L"Orvane.exe"},
    };
    for (const auto& s : strings) {
        EXPECT_EQ(VersionString(info, s.first), s.second);
    }
}

TEST(Resources, OneVersionFeedsTheVersionResourceAndTheAboutText)
{
    // The file VERSION is the one place; the build takes it from there.
    std::ifstream file(ORVANE_SOURCE_DIR "/VERSION");
    std::string version;
    std::getline(file, version);
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(Widen(version), ORVANE_VERSION_STRING_W);

    const std::vector<BYTE> info = VersionInfo();
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(VersionString(info, L"FileVersion"), Widen(version));
    EXPECT_EQ(VersionString(info, L"ProductVersion"), Widen(version));

    // The About text names major.minor of the same version.
    Module m;
    const Dialog about = Parse(m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUTBOX), kChinesePrc));
    ASSERT_TRUE(about.ok);
    ASSERT_EQ(about.items.size(), 3u);
    const std::string majorMinor = version.substr(0, version.find('.', version.find('.') + 1));
    EXPECT_EQ(about.items[1].text, L"Orvane " + Widen(majorMinor) + L" 版");
    EXPECT_EQ(about.items[1].text, ORVANE_ABOUT_TEXT);
}

// The reader that a change of language lays the running dialog out from
// sees what the resource holds, and refuses a template cut short.
TEST(Resources, TheDialogTemplateReaderSeesTheEnglishTemplateWhole)
{
    Module m;
    ASSERT_NE(m.get(), nullptr);
    const std::optional<DialogTemplate> en =
        LoadDialogTemplate(m.get(), IDD_LOGIN_DIALOG, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_TRUE(en.has_value());
    EXPECT_EQ(en->caption, kLoginCaptionEnglish);
    EXPECT_EQ(en->font, kEnglishDialogFont);
    EXPECT_EQ(en->points, 8);
    EXPECT_EQ(en->cx, 296);
    EXPECT_EQ(en->cy, 163);
    const Dialog parsed =
        Parse(m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_LOGIN_DIALOG), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    ASSERT_EQ(en->items.size(), parsed.items.size());
    for (size_t i = 0; i < parsed.items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(en->items[i].id, parsed.items[i].id);
        EXPECT_EQ(en->items[i].text, parsed.items[i].text);
        EXPECT_EQ(en->items[i].x, parsed.items[i].x);
        EXPECT_EQ(en->items[i].y, parsed.items[i].y);
        EXPECT_EQ(en->items[i].cx, parsed.items[i].cx);
        EXPECT_EQ(en->items[i].cy, parsed.items[i].cy);
    }
    EXPECT_FALSE(LoadDialogTemplate(m.get(), IDD_LOGIN_DIALOG, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)).has_value());

    const std::vector<BYTE> bytes =
        m.Load(RT_DIALOG, MAKEINTRESOURCEW(IDD_LOGIN_DIALOG), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_FALSE(bytes.empty());
    for (size_t cut : {size_t(2), size_t(40), bytes.size() / 2, bytes.size() - 2}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ParseDialogTemplate(bytes.data(), cut).has_value());
    }
}
