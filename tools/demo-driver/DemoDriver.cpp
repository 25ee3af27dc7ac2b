// Demo run for the README's pictures: starts Orvane.exe against the demo
// scenario and logs on to "eduroam" with the demo account, pausing at each
// view until the caller has taken its picture.
//
//   orvane_demo_driver.exe <folder> [/lang:en|/lang:zh]
//
// The tool runs in the language the switch names (Chinese without one).
// Hand-shake through files in <folder> (a Unix path is taken in its Z: form):
// at each stage the driver writes "<stage>.ready" holding the screen
// rectangle worth showing ("left top right bottom", virtual-desktop pixels)
// and waits for the caller to create "<stage>.go". Stages in order: login,
// success (the worker's message box over the dialog), connected. Any failure
// ends the run with "failed" holding the reason, and exit code 1; the tool is
// never left running.

#include <windows.h>

#include <string>

#include "Driver.h"
#include "resources/resource.h"
#include "tests/common/DialogTexts.h"

using namespace e2e;

namespace {

constexpr DWORD kGoTimeoutMs = 120000;      // the caller's picture taking
constexpr DWORD kOutcomeTimeoutMs = 30000;  // a login against the simulator takes about a second
constexpr DWORD kSettleMs = 700;            // repainting after a change, before a picture

std::wstring g_folder;
std::wstring g_language = kChineseSwitch;

std::wstring MarkerPath(const std::wstring& name)
{
    return g_folder + L"\\" + name;
}

bool WriteText(const std::wstring& path, const std::string& text)
{
    return e2e::WriteFileBytes(path, text);
}

// Written under a temporary name and renamed, so the caller never reads half a line.
bool WriteMarker(const std::wstring& name, const std::string& text)
{
    const std::wstring temp = MarkerPath(name + L".tmp");
    return WriteText(temp, text) &&
           ::MoveFileExW(temp.c_str(), MarkerPath(name).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadWholeFile(const std::wstring& path)
{
    return e2e::ReadFileBytes(path);
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The account the scenario's "eduroam" accepts, so the demo follows the
// scenario file instead of a second copy of its secrets.
struct Account {
    std::string user;
    std::string password;
};

Account EduroamAccount(const std::string& scenario)
{
    Account account;
    bool inEduroam = false;
    size_t pos = 0;
    while (pos < scenario.size()) {
        size_t end = scenario.find('\n', pos);
        if (end == std::string::npos) {
            end = scenario.size();
        }
        const std::string line = Trim(scenario.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line[0] == '[') {
            inEduroam = false;
            continue;
        }
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "ssid") {
            inEduroam = value == "eduroam";
        } else if (inEduroam && key == "accept_user") {
            account.user = value;
        } else if (inEduroam && key == "accept_password") {
            account.password = value;
        }
    }
    return account;
}

std::string RectText(RECT r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom) + "\n";
}

// Announces a stage and waits for the caller's go-ahead.
bool Pause(const std::wstring& stage, RECT shown, std::string& error)
{
    ::Sleep(kSettleMs);
    if (!WriteMarker(stage + L".ready", RectText(shown))) {
        error = "cannot write the marker of stage " + WideToUtf8(stage);
        return false;
    }
    const std::wstring go = MarkerPath(stage + L".go");
    if (!WaitUntil([&] { return Exists(go); }, kGoTimeoutMs)) {
        error = "no go-ahead for stage " + WideToUtf8(stage);
        return false;
    }
    return true;
}

RECT WindowRect(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

// A window started by another process does not always come up active, and
// an inactive caption would make a dull picture.
void BringToFront(HWND dialog)
{
    WaitUntil(
        [&] {
            ::SetForegroundWindow(dialog);
            return ::GetForegroundWindow() == dialog;
        },
        3000);
}

bool ConnectedViewShown(HWND dialog)
{
    return IsVisible(dialog, IDC_BUTTON_LOGOUT) && !IsVisible(dialog, IDOK);
}

bool Run(std::string& error)
{
    const std::string scenario = ReadWholeFile(NativePath(Utf8ToWide(ORVANE_DEMO_SCENARIO)));
    const Account account = EduroamAccount(scenario);
    if (account.user.empty() || account.password.empty()) {
        error = "no eduroam account in the demo scenario";
        return false;
    }
    Sandbox box(L"demo");
    if (!box.Ready() || !box.WriteScenario(scenario)) {
        error = "cannot prepare the sandbox " + WideToUtf8(box.Dir());
        return false;
    }
    App app(box, g_language);  // killed on every early return
    HWND dialog = app.WaitForDialog(30000);
    if (dialog == nullptr) {
        error = "no login dialog";
        return false;
    }
    BringToFront(dialog);
    if (!Pause(L"login", WindowRect(dialog), error)) {
        return false;
    }

    const std::vector<std::wstring> networks = ComboRows(dialog, IDC_COMBO_WIFI);
    int row = -1;
    for (size_t i = 0; i < networks.size(); ++i) {
        if (networks[i] == L"eduroam") {
            row = static_cast<int>(i);
        }
    }
    if (row < 0) {
        error = "eduroam is not in the network list";
        return false;
    }
    PickComboRow(dialog, IDC_COMBO_WIFI, row);
    if (!WaitUntil([&] { return ComboSelection(dialog, IDC_COMBO_WIFI) == row; })) {
        error = "eduroam could not be picked";
        return false;
    }
    HWND accountField = ::GetWindow(Control(dialog, IDC_COMBO_ACCOUNT), GW_CHILD);
    SetText(accountField, Utf8ToWide(account.user));
    SetText(Control(dialog, IDC_EDIT_PASSWORD), Utf8ToWide(account.password));
    Click(dialog, IDOK);

    const MessageBoxInfo outcome = app.WaitForMessageBox(kOutcomeTimeoutMs);
    if (outcome.hwnd == nullptr) {
        error = "no outcome of the login";
        return false;
    }
    if (outcome.text != (g_language == kChineseSwitch ? kSuccessText : kSuccessTextEnglish)) {
        error = "the login failed: " + WideToUtf8(outcome.text);
        return false;
    }
    RECT both = WindowRect(dialog);
    const RECT boxRect = WindowRect(outcome.hwnd);
    ::UnionRect(&both, &both, &boxRect);
    if (!Pause(L"success", both, error)) {
        return false;
    }
    if (!CloseMessageBox(outcome.hwnd)) {
        error = "the success message did not close";
        return false;
    }
    if (!WaitUntil([&] { return ConnectedViewShown(dialog); })) {
        error = "no connected view";
        return false;
    }
    BringToFront(dialog);
    if (!Pause(L"connected", WindowRect(dialog), error)) {
        return false;
    }

    Click(dialog, IDCANCEL);
    // Closing while connected may still bring a message; answer it so the
    // tool ends on its own rather than being killed.
    const bool ended = WaitUntil(
        [&] {
            for (HWND other : app.MessageBoxes()) {
                CloseMessageBox(other, 2000);
            }
            return !app.IsRunning();
        },
        15000);
    if (!ended) {
        error = "the tool did not end";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        return 2;
    }
    g_folder = NativePath(Utf8ToWide(argv[1]));
    if (argc == 3) g_language = Utf8ToWide(argv[2]);
    std::string error;
    if (!Run(error)) {
        WriteMarker(L"failed", error + "\n");
        return 1;
    }
    WriteMarker(L"done", "\n");
    return 0;
}
