// The application message box: owned by the main window on the user-interface
// thread, ownerless on other threads (the main window stays usable), and the
// closing main window can end the boxes of other threads and refuse new ones.

#include <gtest/gtest.h>

#include <atomic>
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
        AllowWorkerMessageBoxes();
    }
    void TearDown() override
    {
        g_testApp.m_pMainWnd = nullptr;
        ::DestroyWindow(m_hwnd);
        AllowWorkerMessageBoxes();
    }
    // Waits for a thread while handling this thread's messages, so a box
    // that ends late or a message sent here cannot block the join.
    static void Join(std::thread& t, const std::atomic<bool>& done)
    {
        const ULONGLONG start = ::GetTickCount64();
        while (!done && ::GetTickCount64() - start < 10000) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&msg);
            }
        }
        t.join();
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

TEST_F(MainWindowFixture, OnAnotherThreadTheBoxHasNoOwnerAndTheMainWindowStaysUsable)
{
    std::atomic<DWORD> workerId{0};
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workerId = ::GetCurrentThreadId();
        result = ShowMessage(L"from worker");
        done = true;
    });
    while (workerId == 0) {
        ::Sleep(5);
    }
    const BoxSeen seen = WaitForBox(workerId, m_hwnd);
    ASSERT_NE(seen.hwnd, nullptr);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_TRUE(seen.mainEnabled);
    EXPECT_EQ(seen.caption, L"UiBoxTest");
    EXPECT_EQ(seen.text, L"from worker");
    EXPECT_EQ(PendingWorkerMessageBoxes(), 1);
    EXPECT_EQ(result.load(), -1) << "the worker waits while its box is open";
    ::PostMessageW(seen.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Join(worker, done);
    EXPECT_EQ(result.load(), IDOK);
    EXPECT_EQ(PendingWorkerMessageBoxes(), 0);
}

TEST_F(MainWindowFixture, ClosingEndsOpenWorkerBoxesAndRefusesNewOnes)
{
    std::atomic<int> opened{0};
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ++opened;
        first = ShowMessage(L"open while closing");
        while (!release) {
            ::Sleep(5);
        }
        second = ShowMessage(L"after closing");
        done = true;
    });
    std::thread other([&] {
        ++opened;
        ShowMessage(L"a second worker");
    });
    while (opened < 2 || PendingWorkerMessageBoxes() < 2) {
        ::Sleep(5);
    }
    EXPECT_TRUE(CloseWorkerMessageBoxes(5000));
    EXPECT_EQ(PendingWorkerMessageBoxes(), 0);
    other.join();
    release = true;
    Join(worker, done);
    EXPECT_EQ(first.load(), IDOK);
    EXPECT_EQ(second.load(), 0) << "a box after closing must not open";
}

TEST_F(MainWindowFixture, ClosingWithoutWorkerBoxesReturnsAtOnce)
{
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_TRUE(CloseWorkerMessageBoxes(5000));
    EXPECT_LT(::GetTickCount64() - start, 1000u);
}
