// The tray icon after an Explorer restart: Explorer tells every top-level
// window "TaskbarCreated" and has forgotten every icon; the tool adds its own
// again, and a dialog hidden through an icon that cannot come back is shown.
// The tool's Shell_NotifyIconW calls are recorded inside its process
// (App::WatchTrayCalls); Explorer's loss of the icons is played by removing
// the tool's icon from the shell from outside.

#include "TestSupport.h"

#include <shellapi.h>

#include <algorithm>

using namespace e2e;

namespace {

// Whether the shell knows the tool's icon: only an existing one can be
// modified (a modification without flags changes nothing).
bool ShellHasIcon(HWND dialog)
{
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = dialog;
    nid.uID = IDR_MAINFRAME;
    return ::Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

// What a restarting Explorer does to the tool's icon.
void ShellForgetsIcon(HWND dialog)
{
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = dialog;
    nid.uID = IDR_MAINFRAME;
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
}

void BroadcastTaskbarCreated()
{
    ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

// The recorded calls from index `from` on, once `last` is among them.
std::vector<std::string> CallsUntil(const App& app, size_t from, const std::string& last)
{
    std::vector<std::string> calls;
    WaitUntil([&] {
        calls = app.TrayCalls();
        return calls.size() > from && std::any_of(calls.begin() + from, calls.end(),
                                                  [&](const std::string& c) { return c.rfind(last, 0) == 0; });
    });
    return calls.size() > from ? std::vector<std::string>(calls.begin() + from, calls.end())
                               : std::vector<std::string>{};
}

bool Hidden(HWND dialog)
{
    return !::IsWindowVisible(dialog);
}

// The tool and its recorder, with the dialog past its first idle moment
// (the modal loop shows a dialog then, which would undo an early hide).
Session StartWatched(const std::wstring& name)
{
    Session s = StartTool(name, L"basic.ini");
    if (s.dialog != nullptr) {
        EXPECT_TRUE(s.app->WatchTrayCalls());
        ::Sleep(500);
    }
    return s;
}

}  // namespace

TEST(Tray, TaskbarCreatedAddsTheIconAgainAtTheSmallIconSize)
{
    Session s = StartWatched(L"traycreated");
    ASSERT_NE(s.dialog, nullptr);
    const std::string smallIcon =
        std::to_string(::GetSystemMetrics(SM_CXSMICON)) + "x" + std::to_string(::GetSystemMetrics(SM_CYSMICON));

    // Shown dialog.
    ShellForgetsIcon(s.dialog);
    ASSERT_FALSE(ShellHasIcon(s.dialog));
    BroadcastTaskbarCreated();
    std::vector<std::string> calls = CallsUntil(*s.app, 0, "ADD 1");
    EXPECT_EQ(calls, (std::vector<std::string>{"ADD 1 id=128 icon=" + smallIcon}));
    EXPECT_TRUE(ShellHasIcon(s.dialog));
    EXPECT_TRUE(::IsWindowVisible(s.dialog));

    // Hidden dialog: the icon comes back and the dialog stays in the tray.
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return Hidden(s.dialog); }));
    ShellForgetsIcon(s.dialog);
    BroadcastTaskbarCreated();
    calls = CallsUntil(*s.app, 1, "ADD 1");
    EXPECT_EQ(calls, (std::vector<std::string>{"ADD 1 id=128 icon=" + smallIcon}));
    EXPECT_TRUE(ShellHasIcon(s.dialog));
    ::Sleep(300);
    EXPECT_TRUE(Hidden(s.dialog));

    // The restored icon still toggles the dialog.
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; }));
    CloseWithEscape(s);
    // Wine's shell has dropped the icon with the window by then and answers
    // 0; Windows keeps it until this call.
    calls = s.app->TrayCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().substr(0, 7), "DELETE ") << "the icon is removed at the end";
    EXPECT_NE(calls.back().find(" id=128 "), std::string::npos);
}

TEST(Tray, TaskbarCreatedWhileTheShellStillHasTheIconChangesNothing)
{
    // Any program may send the message; the shell then refuses a second add
    // of the same icon, which is no reason to show a hidden dialog.
    Session s = StartWatched(L"trayresent");
    ASSERT_NE(s.dialog, nullptr);
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return Hidden(s.dialog); }));
    ASSERT_TRUE(ShellHasIcon(s.dialog));

    BroadcastTaskbarCreated();
    const std::vector<std::string> calls = CallsUntil(*s.app, 0, "MODIFY");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 5), "ADD 0");
    EXPECT_EQ(calls[1].substr(0, 8), "MODIFY 1");
    ::Sleep(300);
    EXPECT_TRUE(Hidden(s.dialog));
    EXPECT_TRUE(ShellHasIcon(s.dialog));
    Click(s.dialog, IDCANCEL);
    EXPECT_TRUE(s.app->WaitForExit());
}

TEST(Tray, HiddenDialogWhoseIconCannotComeBackIsShown)
{
    Session s = StartWatched(L"traylost");
    ASSERT_NE(s.dialog, nullptr);
    ASSERT_TRUE(s.box->WriteBytes(L"trayprobe-refuse-add", ""));

    // Shown: it stays as it is, and no message box comes up.
    ShellForgetsIcon(s.dialog);
    BroadcastTaskbarCreated();
    std::vector<std::string> calls = CallsUntil(*s.app, 0, "MODIFY");
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(s.app->NoMessageBoxFor(500));
    EXPECT_TRUE(::IsWindowVisible(s.dialog));

    // Hidden (the double click comes from an icon the shell had before):
    // the dialog comes back instead of running on unreachable.
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return Hidden(s.dialog); }));
    BroadcastTaskbarCreated();
    calls = CallsUntil(*s.app, 2, "MODIFY");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 5), "ADD 0");
    EXPECT_EQ(calls[1].substr(0, 8), "MODIFY 0");
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(s.dialog) != FALSE; })) << "the hidden dialog stayed hidden";
    EXPECT_FALSE(::IsIconic(s.dialog));
    EXPECT_TRUE(s.app->NoMessageBoxFor(300));

    // The toggle goes on from "shown": once the shell takes the icon again,
    // the next double click hides the dialog.
    ASSERT_TRUE(::DeleteFileW(s.box->PathOf(L"trayprobe-refuse-add").c_str()));
    BroadcastTaskbarCreated();
    calls = CallsUntil(*s.app, 4, "ADD 1");
    EXPECT_TRUE(ShellHasIcon(s.dialog));
    TrayNotify(s.dialog, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return Hidden(s.dialog); }));
    Click(s.dialog, IDCANCEL);
    EXPECT_TRUE(s.app->WaitForExit());
}
