#pragma once

// End-to-end driver: runs the real Orvane.exe under Wine (or Windows) against
// the simulated wireless service and works its dialog as a user would.
//
//   e2e::Sandbox box(L"pickers");               // fresh folder: Orvane.exe, wlanapi.dll, sensapi.dll
//   box.UseScenario(L"basic.ini");              // tests/e2e/scenarios/basic.ini -> WLANSIM_SCENARIO
//   box.UseConfig(L"accounts-abc.ini");         // tests/e2e/fixtures/... -> config.ini beside the exe
//   e2e::App app(box);                          // starts the process (arguments optional)
//   HWND dlg = app.WaitForDialog();
//   EXPECT_EQ(e2e::ComboRows(dlg, IDC_COMBO_WIFI), (std::vector<std::wstring>{L"eduroam"}));
//   e2e::Click(dlg, IDCANCEL);
//   EXPECT_TRUE(app.WaitForExit());
//
// Rules the helpers keep so that a test never hangs on the tool:
// - input reaches the tool only by PostMessage (clicks, keys, commands), never
//   by a blocking SendMessage into a handler that may open a message box;
// - reads use SendMessageTimeout, so a busy dialog gives an empty answer, not a hang;
// - an App that is still running when it goes out of scope is killed and
//   waited for, so no stray process outlives a test;
// - the tool is started detached from the test's console, as from the
//   desktop, so App::HasConsole sees only a console the tool opened.
//
// Message boxes: App::WaitForMessageBox returns the first visible one with
// its text, caption, owner window and thread; a box of the dialog's thread is
// owned by the dialog, a box of the connect worker has no owner.
//
// Tests with many starts: each start and end of the tool costs a few seconds
// under Wine (Xvfb without a window manager); share one session per test
// where the cases allow it.
//
// The ids of the dialog's controls come from resources/resource.h.
//
// Paths: the build passes ORVANE_BIN_DIR (Orvane.exe), ORVANE_SIM_DIR (the
// simulated DLLs) and ORVANE_E2E_DIR (scenarios/, fixtures/). A Unix path
// from the build is turned into its Wine Z: form.

#include <windows.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace e2e {

// Path of the built Orvane.exe (before it is copied into a sandbox).
std::wstring BuiltExePath();

// The arguments a tool is started with when a test names none: the tests
// read the Chinese texts, and under Wine the display language is English
// unless the locale is Chinese.
constexpr wchar_t kChineseSwitch[] = L"/lang:zh";

// Default waiting time for windows and state changes.
constexpr DWORD kWaitMs = 10000;

// Unix path of the build ("/x/y") -> "Z:\x\y"; other paths unchanged.
std::wstring NativePath(const std::wstring& path);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// Writes a whole file (created or replaced).
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// A whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

// Polls predicate every 20 ms until it holds or timeoutMs passes.
bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs = kWaitMs);

// ---------------------------------------------------------------------------
// A fresh folder per test with the program and the simulated service.
class Sandbox {
public:
    // The folder is <TEMP>\orvane-e2e\<name>-<pid>-<n>[\<subfolder>]. The
    // path must not hold "-d" (it would switch the tool's console on), so
    // name and subfolder are checked; a subfolder such as "x-data" is how a
    // test puts the switch into the program's own path on purpose.
    explicit Sandbox(const std::wstring& name, const std::wstring& subfolder = L"");
    ~Sandbox();  // removes the folder (and everything in it)
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::wstring& Dir() const { return m_dir; }
    std::wstring PathOf(const std::wstring& fileName) const { return m_dir + L"\\" + fileName; }
    std::wstring ExePath() const { return PathOf(L"Orvane.exe"); }
    std::wstring ScenarioPath() const { return PathOf(L"scenario.ini"); }
    std::wstring JournalPath() const { return PathOf(L"journal.txt"); }
    bool Ready() const { return m_ready; }  // false when a copy failed

    // Copies tests/e2e/scenarios/<fileName> as the service's scenario.
    bool UseScenario(const std::wstring& fileName);
    // Writes scenario text (UTF-8) as the service's scenario.
    bool WriteScenario(const std::string& utf8Text);
    // Copies tests/e2e/fixtures/<fileName> as config.ini.
    bool UseConfig(const std::wstring& fileName);
    // Writes config.ini as UTF-16LE text with a byte-order mark.
    bool WriteConfig(const std::wstring& text);

    // An environment variable the tool is started with (replacing the
    // test's own value), such as LOCALAPPDATA for its fallback data folder.
    void SetEnvironment(const std::wstring& name, const std::wstring& value);
    const std::vector<std::pair<std::wstring, std::wstring>>& Environment() const { return m_environment; }

    bool WriteBytes(const std::wstring& fileName, const std::string& bytes) const;
    // Whole file; empty when missing.
    std::string ReadBytes(const std::wstring& fileName) const;
    bool Exists(const std::wstring& fileName) const;

    // log.txt: hasBom tells whether it starts with FF FE; text is the rest
    // read as UTF-16LE.
    struct LogFile {
        bool exists = false;
        bool hasBom = false;
        std::wstring text;
    };
    LogFile ReadLog() const;
    // config.ini as text, whether the tool wrote it as UTF-16LE (with BOM)
    // or in the ANSI code page; empty when missing.
    std::wstring ReadConfig() const;
    // The simulator's journal (UTF-8 lines).
    std::string ReadJournal() const;
    // The journal's "leaks handles=N memory=M" line, or empty.
    std::string JournalLeakLine() const;

private:
    std::wstring m_root;  // the per-test folder that is removed
    std::wstring m_dir;   // where the program lies
    bool m_ready = false;
    std::vector<std::pair<std::wstring, std::wstring>> m_environment;
};

// ---------------------------------------------------------------------------
// What a message box of the tool shows and who owns it.
struct MessageBoxInfo {
    HWND hwnd = nullptr;
    std::wstring text;
    std::wstring caption;
    HWND owner = nullptr;  // GetWindow(GW_OWNER)
    DWORD threadId = 0;    // the thread that runs the box
};

// One run of Orvane.exe in a sandbox, with WLANSIM_SCENARIO and
// WLANSIM_JOURNAL in its environment.
class App {
public:
    // arguments: what follows the quoted program path on the command line.
    explicit App(const Sandbox& sandbox, const std::wstring& arguments = kChineseSwitch);
    // Takes over a tool started elsewhere (DebuggedStart): the same waiting,
    // reading and killing as for a process started here.
    App(const Sandbox& sandbox, DWORD pid);
    ~App();  // kills and waits for a process that still runs
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD Pid() const { return m_pid; }
    const std::wstring& CommandLine() const { return m_commandLine; }

    // The login dialog (top-level "#32770" of this process with the login
    // caption) once it is visible, that is after its initialisation; null
    // after the timeout. A dialog hidden through the tray icon is not found.
    HWND WaitForDialog(DWORD timeoutMs = kWaitMs);
    // The login dialog whether visible or not (still initialising, hidden),
    // or null; no waiting.
    HWND FindDialog();
    // Top-level message boxes of this process (any "#32770" other than the
    // login dialog), in no particular order.
    std::vector<HWND> MessageBoxes() const;
    // The first message box that appears; hwnd null after the timeout.
    MessageBoxInfo WaitForMessageBox(DWORD timeoutMs = kWaitMs) const;
    // True when no message box of this process shows up within ms.
    bool NoMessageBoxFor(DWORD ms) const;

    bool IsRunning() const;
    // True when the process ended within the timeout; exitCode optional.
    bool WaitForExit(DWORD timeoutMs = kWaitMs, DWORD* exitCode = nullptr);
    void Kill();

    // Whether the process has a console: a conhost.exe started by it.
    bool HasConsole() const;

    // The login dialog's system menu as (command id, text) rows; separators
    // have id 0 and empty text. A menu belongs to its process, so a small
    // probe DLL is loaded into the tool to read it (it writes menuprobe.txt
    // into the sandbox and unloads). Empty when it cannot be read.
    // checked, when given, gets the ids of the items with a check mark.
    std::vector<std::pair<UINT, std::wstring>> SystemMenuItems(std::vector<UINT>* checked = nullptr) const;

    // Loads a DLL into the tool (LoadLibraryW on a thread of the tool's);
    // true when it loaded. The probes in tests/e2e/probe work this way.
    bool LoadProbe(const std::wstring& dllPath) const;
    // Starts recording the tool's Shell_NotifyIconW calls (probe/TrayProbe.cpp:
    // every call still reaches the shell); true once the recorder is in
    // place. While the sandbox holds the file "trayprobe-refuse-add", the
    // tool's NIM_ADD calls fail without reaching the shell.
    bool WatchTrayCalls() const;
    // The calls recorded so far, one line each:
    // "<ADD|MODIFY|DELETE> <result 0/1> id=<uID> icon=<width>x<height>".
    std::vector<std::string> TrayCalls() const;
    // What the recorded calls that set the icon or the tip gave the shell,
    // one line each (probe/TrayProbe.cpp):
    // "<ADD|MODIFY> icon=<resource id, 0 for none of the program's> tip=<UTF-8, a line break as \n>".
    std::vector<std::string> TrayStates() const;
    // The rows of the tool's open shortcut menu (the notification area's),
    // read inside its process (probe/PopupMenuProbe.cpp); empty when none
    // is open or it cannot be read.
    struct MenuRow {
        UINT id = 0;  // 0: a separator
        std::wstring text;
        bool enabled = true;
        bool isDefault = false;
    };
    std::vector<MenuRow> OpenMenuRows() const;
    // The tool's open shortcut menu window ("#32768"), or null.
    HWND OpenMenuWindow() const;
    // The login dialog measured inside the tool's process (probe/LayoutProbe.cpp
    // describes the lines); empty when it cannot be read.
    std::vector<std::string> DialogLayout() const;

private:
    // Starts the program (again); false when CreateProcess keeps failing.
    bool Launch();

    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
    HWND m_dialog = nullptr;
    std::wstring m_commandLine;
    std::wstring m_dir;
    std::wstring m_exePath;
    std::wstring m_environment;
    bool m_canRestart = false;  // started here (not adopted), so it can be started again
    ULONGLONG m_launchedAt = 0;
    int m_restarts = 0;
};

// The environment block a tool in this sandbox is started with: the test's
// own environment without WLANSIM_*, plus the sandbox's scenario and journal.
std::wstring EnvironmentFor(const Sandbox& sandbox);

// Starts the tool in a sandbox under a debugger thread of the test and keeps
// every debugger output string it writes (OUTPUT_DEBUG_STRING_EVENT), so a
// test can look at what a debugger attached to the tool would see. Hand
// Pid() to App(sandbox, pid) for the usual driving; destroy the App first
// (it kills a tool that still runs), then this object (it waits for the
// debugger thread, which ends with the process).
class DebuggedStart {
public:
    DebuggedStart(const Sandbox& sandbox, const std::wstring& arguments = kChineseSwitch);
    ~DebuggedStart();
    DebuggedStart(const DebuggedStart&) = delete;
    DebuggedStart& operator=(const DebuggedStart&) = delete;

    DWORD Pid() const { return m_pid; }  // 0 when the start failed
    // The strings received so far, one per OutputDebugString call.
    std::vector<std::wstring> Strings() const;

private:
    static DWORD WINAPI Loop(void* self);
    void Run();

    std::wstring m_exe, m_commandLine, m_dir, m_environment;
    HANDLE m_thread = nullptr;
    HANDLE m_started = nullptr;  // set once m_pid is known (or the start failed)
    DWORD m_pid = 0;
    mutable CRITICAL_SECTION m_lock;
    std::vector<std::wstring> m_strings;
};

// The visible text of the console of process pid, row by row (trailing
// blanks cut). The test process leaves its own console to attach to that
// one for the read and does not come back to it (a test run by CTest writes
// through pipes, which stay). Empty when the console cannot be attached.
std::vector<std::wstring> ReadConsoleOf(DWORD pid);

MessageBoxInfo ReadMessageBox(HWND box);
// Presses the box's OK (posted); true when the box is gone within the timeout.
bool CloseMessageBox(HWND box, DWORD timeoutMs = kWaitMs);
// Presses a button of the box (IDYES, IDNO, ...), posted; true when the box
// is gone within the timeout.
bool AnswerMessageBox(HWND box, int buttonId, DWORD timeoutMs = kWaitMs);

// ---------------------------------------------------------------------------
// Reading the dialog. id is a control id of the dialog (-1 for the unnamed
// static, found in template order by ControlsInOrder).

HWND Control(HWND dialog, int id);
// Children of the dialog in z-order, which is template order.
std::vector<HWND> ControlsInOrder(HWND dialog);
std::wstring ClassOf(HWND hwnd);
// WM_GETTEXT through SendMessageTimeout (works across processes).
std::wstring TextOf(HWND hwnd);
std::wstring ControlText(HWND dialog, int id);
LONG StyleOf(HWND hwnd);
LONG ExStyleOf(HWND hwnd);
bool IsVisible(HWND dialog, int id);  // the control's own WS_VISIBLE
bool IsEnabled(HWND dialog, int id);
// BST_CHECKED / BST_UNCHECKED / BST_INDETERMINATE.
int CheckState(HWND dialog, int id);

std::vector<std::wstring> ComboRows(HWND dialog, int id);
int ComboSelection(HWND dialog, int id);  // CB_ERR (-1) when none

// Position and size in dialog units, from the control's pixel rectangle in
// the dialog's client area scaled by the dialog's client size in dialog units
// (clientDlu: the template's width and height). Rounded to the nearest unit;
// compare with a tolerance of 1. (MapDialogRect needs the dialog's own
// process, so the scale is taken from the client size instead.)
struct DluRect {
    int x, y, cx, cy;
};
DluRect RectInDlu(HWND dialog, HWND control, SIZE clientDlu);

// Ids met when tabbing from the first tab stop until it comes round again
// (GetNextDlgTabItem: visible, enabled tab stops only).
std::vector<int> TabOrder(HWND dialog);
// The control that has the keyboard focus in the dialog's thread.
HWND FocusOf(HWND dialog);


// ---------------------------------------------------------------------------
// Working the dialog (all posted; use WaitUntil for the effect).

void Click(HWND dialog, int id);                  // WM_COMMAND BN_CLICKED from control id
void SendCommand(HWND dialog, int id, int code);  // WM_COMMAND (id, code) from the control
// WM_KEYDOWN + WM_KEYUP to the focused control (or the dialog when nothing
// has the focus), so the dialog's own IsDialogMessage sees the key.
void PressKey(HWND dialog, UINT virtualKey);
// Selects row of combo id (CB_SETCURSEL, which calls no handler) and posts
// CBN_SELCHANGE, as a pick with the mouse does.
void PickComboRow(HWND dialog, int id, int row);
// Types text into a control as WM_CHAR messages (posted to the control).
void TypeText(HWND control, const std::wstring& text);
// Replaces a control's text (WM_SETTEXT: no notification handler of the tool
// runs), for filling the password or the account name.
void SetText(HWND control, const std::wstring& text);
void SysCommand(HWND dialog, UINT command);         // posted WM_SYSCOMMAND
void TrayNotify(HWND dialog, LPARAM mouseMessage);  // posted 0x500 (id 128, mouse message)

}  // namespace e2e
