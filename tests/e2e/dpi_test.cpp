// The login dialog at 100 %, 150 % and 200 % scaling (96, 144 and 192 DPI):
// the tool declares itself DPI-aware, so it must lay the dialog out in real
// pixels of that DPI, sharp, and keep every control where the template puts
// it relative to the others: positions and sizes scale with the dialog
// units, no control overlaps another or leaves the client area, no text is
// cut. The dialog is measured inside the tool's process (App::DialogLayout),
// which sees its own DPI whatever the test process's awareness is.
//
// Wine takes the DPI from HKCU\Control Panel\Desktop, LogPixels, read by
// each program as it starts; this program runs alone (SERIAL) and puts the
// value back after each case.

#include "TestSupport.h"

#include <shellapi.h>

#include <cmath>
#include <map>
#include <sstream>

using namespace e2e;

namespace {

// Sets the prefix's DPI for programs started from now on; restores it.
class DpiSetting {
public:
    explicit DpiSetting(DWORD dpi)
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        DWORD size = sizeof(m_original);
        DWORD type = 0;
        m_hadValue = ::RegQueryValueExW(m_key, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&m_original),
                                        &size) == ERROR_SUCCESS &&
                     type == REG_DWORD;
        m_set = ::RegSetValueExW(m_key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)) ==
                ERROR_SUCCESS;
    }
    ~DpiSetting()
    {
        if (m_key == nullptr) {
            return;
        }
        if (m_hadValue) {
            ::RegSetValueExW(m_key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_original),
                             sizeof(m_original));
        } else {
            ::RegDeleteValueW(m_key, L"LogPixels");
        }
        ::RegCloseKey(m_key);
    }
    DpiSetting(const DpiSetting&) = delete;
    DpiSetting& operator=(const DpiSetting&) = delete;
    bool Set() const { return m_set; }

private:
    HKEY m_key = nullptr;
    DWORD m_original = 0;
    bool m_hadValue = false;
    bool m_set = false;
};

struct Control {
    int id = 0;
    bool visible = false;
    RECT rect{};
    SIZE text{};
};

struct Layout {
    int dpi = 0;
    int awareness = -1;
    int unitsX = 0;  // pixels of 400 horizontal dialog units
    int unitsY = 0;  // pixels of 800 vertical dialog units
    int fontHeight = 0;
    int checkWidth = 0;
    SIZE client{};
    std::map<int, Control> controls;
    bool ok = false;
};

Layout ParseLayout(const std::vector<std::string>& lines)
{
    Layout l;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "dpi") {
            in >> l.dpi >> l.awareness;
        } else if (kind == "units") {
            in >> l.unitsX >> l.unitsY;
        } else if (kind == "font") {
            in >> l.fontHeight;
        } else if (kind == "check") {
            in >> l.checkWidth;
        } else if (kind == "client") {
            in >> l.client.cx >> l.client.cy;
        } else if (kind == "control") {
            Control c;
            int visible = 0;
            LONG cx = 0;
            LONG cy = 0;
            in >> c.id >> visible >> c.rect.left >> c.rect.top >> cx >> cy >> c.text.cx >> c.text.cy;
            c.visible = visible != 0;
            c.rect.right = c.rect.left + cx;
            c.rect.bottom = c.rect.top + cy;
            l.controls[c.id] = c;
        }
    }
    l.ok = l.dpi != 0 && l.unitsX != 0 && l.client.cx != 0 && l.controls.size() == 14;
    return l;
}

// The template's rectangles in dialog units (x, y, cx, cy); for a combo box
// the height is that of its closed field, which the system sets itself.
struct TemplateRect {
    int id;
    int x, y, cx, cy;
    enum Kind {
        kStatic,
        kButton,
        kCheck,
        kCombo,
        kEdit
    } kind;
};
const TemplateRect kTemplate[] = {
    {IDC_STATIC_WIFI, 24, 20, 65, 8, TemplateRect::kStatic},
    {IDC_COMBO_WIFI, 94, 19, 149, 0, TemplateRect::kCombo},
    {IDC_STATIC_ACCOUNT, 24, 46, 65, 8, TemplateRect::kStatic},
    {IDC_COMBO_ACCOUNT, 94, 42, 149, 0, TemplateRect::kCombo},
    {IDC_STATIC_PASSWORD, 24, 72, 65, 8, TemplateRect::kStatic},
    {IDC_EDIT_PASSWORD, 94, 69, 149, 14, TemplateRect::kEdit},
    {IDC_CHECK_SAVE_PASSWORD, 69, 94, 70, 10, TemplateRect::kCheck},
    {IDC_CHECK_AUTO_LOGIN, 176, 94, 70, 10, TemplateRect::kCheck},
    {IDOK, 71, 108, 50, 16, TemplateRect::kButton},
    {IDCANCEL, 179, 108, 50, 16, TemplateRect::kButton},
    {IDC_BUTTON_LOGOUT, 118, 68, 60, 19, TemplateRect::kButton},
    {IDC_STATIC_NOTICE, 125, 149, 167, 9, TemplateRect::kStatic},
    {IDC_STATIC_TIP, 0, 128, 294, 8, TemplateRect::kStatic},
    {IDC_STATIC_CONNECTED, 4, 48, 288, 10, TemplateRect::kStatic},
};

int MapX(const Layout& l, int dlu)
{
    return MulDiv(dlu, l.unitsX, 400);
}
int MapY(const Layout& l, int dlu)
{
    return MulDiv(dlu, l.unitsY, 800);
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT both{};
    return ::IntersectRect(&both, &a, &b) != FALSE;
}

// Starts the tool at the given DPI and measures its dialog; also lets the
// tool add its tray icon once more (as after an Explorer restart) and
// returns the size of that icon ("WxH").
Layout MeasureAt(DWORD dpi, std::string* trayIconSize, const std::wstring& arguments = kChineseSwitch)
{
    DpiSetting setting(dpi);
    EXPECT_TRUE(setting.Set());
    Session s = StartTool(L"dpi" + std::to_wstring(dpi), L"basic.ini", L"", arguments);
    if (s.dialog == nullptr) {
        return Layout{};
    }
    Layout layout = ParseLayout(s.app->DialogLayout());

    if (s.app->WatchTrayCalls()) {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof(nid);
        nid.hWnd = s.dialog;
        nid.uID = IDR_MAINFRAME;
        ::Shell_NotifyIconW(NIM_DELETE, &nid);
        ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        std::vector<std::string> calls;
        WaitUntil([&] {
            calls = s.app->TrayCalls();
            return !calls.empty();
        });
        const std::string prefix = "ADD 1 id=128 icon=";
        if (!calls.empty() && calls[0].rfind(prefix, 0) == 0) {
            *trayIconSize = calls[0].substr(prefix.size());
        }
    }
    CloseWithEscape(s);
    return layout;
}

void ExpectLayoutHolds(const Layout& l, const Layout& base)
{
    SCOPED_TRACE(testing::Message() << l.dpi << " DPI");
    const double scale = l.dpi / 96.0;
    // The dialog font and with it the dialog units grow with the DPI (a font
    // rounds its height to whole pixels, hence the tolerance).
    EXPECT_NEAR(l.fontHeight, base.fontHeight * scale, 0.15 * base.fontHeight * scale);
    EXPECT_NEAR(l.unitsX, base.unitsX * scale, 0.12 * base.unitsX * scale);
    EXPECT_NEAR(l.unitsY, base.unitsY * scale, 0.12 * base.unitsY * scale);
    // The client area is the template's 296 x 163 units.
    EXPECT_NEAR(l.client.cx, MapX(l, 296), 2);
    EXPECT_NEAR(l.client.cy, MapY(l, 163), 2);

    for (const TemplateRect& t : kTemplate) {
        SCOPED_TRACE(testing::Message() << "control " << t.id);
        auto found = l.controls.find(t.id);
        ASSERT_NE(found, l.controls.end());
        const Control& c = found->second;
        // Where the template puts it, in this DPI's dialog units.
        EXPECT_NEAR(c.rect.left, MapX(l, t.x), 2);
        EXPECT_NEAR(c.rect.top, MapY(l, t.y), 2);
        EXPECT_NEAR(c.rect.right - c.rect.left, MapX(l, t.cx), 2);
        if (t.kind != TemplateRect::kCombo) {
            EXPECT_NEAR(c.rect.bottom - c.rect.top, MapY(l, t.cy), 2);
        } else {
            // The closed field holds a line of the font.
            EXPECT_GE(c.rect.bottom - c.rect.top, l.fontHeight);
        }
        // Inside the client area.
        EXPECT_GE(c.rect.left, 0);
        EXPECT_GE(c.rect.top, 0);
        EXPECT_LE(c.rect.right, l.client.cx);
        EXPECT_LE(c.rect.bottom, l.client.cy);
        // Its text fits (a check box's text sits beside the box).
        const LONG width = c.rect.right - c.rect.left;
        const LONG height = c.rect.bottom - c.rect.top;
        if (t.kind == TemplateRect::kStatic || t.kind == TemplateRect::kButton) {
            EXPECT_LE(c.text.cx, width) << "text cut";
            EXPECT_LE(c.text.cy, height) << "text cut";
        } else if (t.kind == TemplateRect::kCheck) {
            EXPECT_LE(c.text.cx + l.checkWidth, width) << "text cut";
            EXPECT_LE(c.text.cy, height) << "text cut";
        }
    }
    // No two controls shown together overlap. The logout button lies over
    // the password row and the check box on purpose: it is shown only while
    // those are hidden, so it is checked against the visible ones only.
    std::vector<const Control*> shown;
    for (const auto& entry : l.controls) {
        if (entry.second.visible) {
            shown.push_back(&entry.second);
        }
    }
    EXPECT_EQ(shown.size(), 11u);
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(Overlap(shown[i]->rect, shown[j]->rect))
                << "controls " << shown[i]->id << " and " << shown[j]->id << " overlap";
        }
    }
    // Relative layout: every control keeps its place relative to the first
    // one, scaled by the same factor as the dialog.
    const RECT& wifi = l.controls.at(IDC_COMBO_WIFI).rect;
    const RECT& baseWifi = base.controls.at(IDC_COMBO_WIFI).rect;
    const double factor = static_cast<double>(l.unitsX) / base.unitsX;
    for (const auto& entry : l.controls) {
        const RECT& r = entry.second.rect;
        const RECT& b = base.controls.at(entry.first).rect;
        EXPECT_NEAR(r.left - wifi.left, (b.left - baseWifi.left) * factor, 2 + 0.02 * std::abs(b.left - baseWifi.left))
            << "control " << entry.first;
    }
}

// Every control inside the client area, every text within its control (a
// check box's beside its box), no two shown controls over each other.
void ExpectTextsFit(const Layout& l)
{
    SCOPED_TRACE(testing::Message() << l.dpi << " DPI");
    std::vector<const Control*> shown;
    for (const TemplateRect& t : kTemplate) {
        SCOPED_TRACE(testing::Message() << "control " << t.id);
        auto found = l.controls.find(t.id);
        ASSERT_NE(found, l.controls.end());
        const Control& c = found->second;
        if (c.visible) shown.push_back(&c);
        EXPECT_GE(c.rect.left, 0);
        EXPECT_GE(c.rect.top, 0);
        EXPECT_LE(c.rect.right, l.client.cx);
        EXPECT_LE(c.rect.bottom, l.client.cy);
        const LONG room = c.rect.right - c.rect.left - (t.kind == TemplateRect::kCheck ? l.checkWidth : 0);
        if (t.kind == TemplateRect::kStatic || t.kind == TemplateRect::kButton || t.kind == TemplateRect::kCheck) {
            EXPECT_LE(c.text.cx, room) << "text cut";
            EXPECT_LE(c.text.cy, c.rect.bottom - c.rect.top) << "text cut";
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(Overlap(shown[i]->rect, shown[j]->rect))
                << "controls " << shown[i]->id << " and " << shown[j]->id << " overlap";
        }
    }
}

}  // namespace

// English runs longer than Chinese: its template's texts, and the resting
// notice line the dialog writes, fit at 96 and 144 DPI.
TEST(Dpi, TheEnglishDialogsTextsFitAt96And144Dpi)
{
    for (DWORD dpi : {96u, 144u}) {
        std::string icon;
        const Layout l = MeasureAt(dpi, &icon, L"/lang:en");
        ASSERT_TRUE(l.ok) << "no layout at " << dpi << " DPI";
        EXPECT_EQ(l.dpi, static_cast<int>(dpi));
        ExpectTextsFit(l);
    }
}

TEST(Dpi, TheDialogKeepsItsLayoutAt96_144And192Dpi)
{
    std::string icon96;
    const Layout base = MeasureAt(96, &icon96);
    ASSERT_TRUE(base.ok) << "no layout at 96 DPI";
    EXPECT_EQ(base.dpi, 96);
    EXPECT_EQ(icon96, "16x16");

    for (DWORD dpi : {144u, 192u}) {
        std::string icon;
        const Layout l = MeasureAt(dpi, &icon);
        ASSERT_TRUE(l.ok) << "no layout at " << dpi << " DPI";
        // The tool works at the real DPI (it is DPI-aware), not at 96 DPI
        // stretched by the system. (Wine 8 gives every program the prefix's
        // DPI and reports it per-monitor aware; there the manifest itself is
        // checked by the resource tests.)
        EXPECT_EQ(l.dpi, static_cast<int>(dpi));
        EXPECT_NE(l.awareness, 0) << "the tool runs DPI-unaware";
        // The tray icon is loaded at the system's small-icon size of this DPI.
        EXPECT_EQ(icon, std::to_string(MulDiv(16, dpi, 96)) + "x" + std::to_string(MulDiv(16, dpi, 96)));
        ExpectLayoutHolds(l, base);
    }
    ExpectLayoutHolds(base, base);
}
