// The application message box: owned by the main window, with the
// application's title, the main window disabled while it is open.

#include <gtest/gtest.h>

#include <thread>

#include "ui/MessageBox.h"
#include "ui/WinApp.h"

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"UiBoxTest") {}
};
CTestApp g_testApp;

struct BoxSeen {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    bool mainEnabled = false;
};

std::wstring TextOf(HWND hwnd)
{
    wchar_t buffer[256] = {};
    ::GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

BOOL CALLBACK FindBox(HWND hwnd, LPARAM param)
{
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    if (lstrcmpW(cls, L"#32770") == 0 && ::IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Waits for a visible box of thread tid and reads it.
BoxSeen WaitForBox(DWORD tid, HWND mainWnd)
{
    BoxSeen seen;
    for (int i = 0; i < 500 && seen.hwnd == nullptr; ++i) {
        ::EnumThreadWindows(tid, &FindBox, reinterpret_cast<LPARAM>(&seen.hwnd));
        if (seen.hwnd == nullptr) {
            ::Sleep(10);
        }
    }
    if (seen.hwnd != nullptr) {
        seen.owner = ::GetWindow(seen.hwnd, GW_OWNER);
        seen.caption = TextOf(seen.hwnd);
        seen.text = TextOf(::GetDlgItem(seen.hwnd, 0xFFFF));
        seen.mainEnabled = ::IsWindowEnabled(mainWnd) != FALSE;
    }
    return seen;
}

// A hidden top-level window of this thread playing the main window (hiding
// a shown one costs seconds under Wine without a window manager).
class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_hwnd = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        m_main.Attach(m_hwnd);
        g_testApp.m_pMainWnd = &m_main;
        g_testApp.m_nThreadId = ::GetCurrentThreadId();
    }
    void TearDown() override
    {
        g_testApp.m_pMainWnd = nullptr;
        ::DestroyWindow(m_hwnd);
    }

    HWND m_hwnd = nullptr;
    CWnd m_main;
};

}  // namespace

TEST_F(MainWindowFixture, OnTheUserInterfaceThreadTheBoxIsOwnedByTheMainWindow)
{
    BoxSeen seen;
    const DWORD self = ::GetCurrentThreadId();
    std::thread user([&] {
        seen = WaitForBox(self, m_hwnd);
        ::PostMessageW(seen.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(ShowMessage(L"hello"), IDOK);
    user.join();
    ASSERT_NE(seen.hwnd, nullptr);
    EXPECT_EQ(seen.owner, m_hwnd);
    EXPECT_FALSE(seen.mainEnabled) << "an owned box disables its owner";
    EXPECT_EQ(seen.caption, L"UiBoxTest");
    EXPECT_EQ(seen.text, L"hello");
}
