#include <gtest/gtest.h>

#include <atomic>

#include "win/ScopedOwner.h"
#include "win/SentMessageWait.h"

namespace {

// A worker that SendMessage's to a window of the waiting thread, then
// signals: the wait must serve the message or both would wait for ever.
struct Worker {
    HWND window;
    HANDLE done;
    LRESULT answer = 0;
};

DWORD WINAPI SendThenSignal(LPVOID param)
{
    Worker* w = static_cast<Worker*>(param);
    w->answer = SendMessageW(w->window, WM_USER + 1, 0, 0);
    SetEvent(w->done);
    return 0;
}

std::atomic<int> g_served{0};

LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 1) {
        ++g_served;
        return 42;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

HWND MessageWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvaneWaitTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"OrvaneWaitTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

TEST(SentMessageWait, ServesAWorkerThatSendsToThisThread)
{
    HWND window = MessageWindow();
    ASSERT_NE(nullptr, window);
    CWin32Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Worker worker{window, done.Get()};
    CWin32Handle thread(CreateThread(nullptr, 0, &SendThenSignal, &worker, 0, nullptr));
    ASSERT_TRUE(thread.IsValid());

    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitServingSentMessages(done.Get(), 10000));
    EXPECT_EQ(42, worker.answer);
    EXPECT_EQ(1, g_served.load());
    WaitForSingleObject(thread.Get(), 10000);
    DestroyWindow(window);
}

TEST(SentMessageWait, TimesOutAndKeepsPostedMessages)
{
    CWin32Handle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitServingSentMessages(never.Get(), 100));
    EXPECT_GE(GetTickCount64() - start, 90u);
    // The pause without a handle waits its time too.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitServingSentMessages(nullptr, 50));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE)) << "posted message still queued";
}

}  // namespace
