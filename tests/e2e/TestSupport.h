#pragma once

// Shared set-up of the dialog tests: a sandbox with a scenario (and an
// optional config.ini), the running tool and its dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Driver.h"
#include "resources/resource.h"
#include "tests/common/DialogTexts.h"

namespace e2e {

struct Session {
    std::unique_ptr<Sandbox> box;
    std::unique_ptr<App> app;
    HWND dialog = nullptr;
};

// Starts the tool; config empty means no config.ini. Fails the test (and
// returns a session without dialog) when something is missing.
inline Session StartTool(const std::wstring& name, const std::wstring& scenario, const std::wstring& config = L"",
                         const std::wstring& arguments = kChineseSwitch, const std::wstring& subfolder = L"")
{
    Session s;
    s.box = std::make_unique<Sandbox>(name, subfolder);
    EXPECT_TRUE(s.box->Ready()) << "sandbox " << WideToUtf8(s.box->Dir());
    EXPECT_TRUE(s.box->UseScenario(scenario));
    if (!config.empty()) {
        EXPECT_TRUE(s.box->UseConfig(config));
    }
    s.app = std::make_unique<App>(*s.box, arguments);
    EXPECT_TRUE(s.app->Started());
    s.dialog = s.app->WaitForDialog();
    if (s.dialog == nullptr) {
        DWORD exitCode = STILL_ACTIVE;
        const bool ended = !s.app->IsRunning() && s.app->WaitForExit(0, &exitCode);
        ADD_FAILURE() << "no login dialog; the tool " << (ended ? "ended with exit code 0x" : "still runs") << std::hex
                      << (ended ? exitCode : 0);
    }
    return s;
}

// Closes the dialog with Esc and expects the process to end.
inline void CloseWithEscape(Session& s)
{
    PressKey(s.dialog, VK_ESCAPE);
    EXPECT_TRUE(s.app->WaitForExit()) << "the tool did not end";
}

}  // namespace e2e
