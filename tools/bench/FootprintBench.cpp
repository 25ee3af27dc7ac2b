#include "tools/bench/FootprintBench.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Driver.h"
#include "resources/resource.h"
#include "tests/common/DialogTexts.h"
#include "tools/bench/BenchPaths.h"
#include "tools/bench/DialogLaunch.h"
#include "tools/bench/Fixtures.h"
#include "tools/bench/MemorySampler.h"

namespace bench {

namespace {

long long FileBytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

double Mb(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Works the dialog through a login to eduroam up to the connected view.
bool DriveLogin(e2e::App& app, HWND dialog)
{
    const std::vector<std::wstring> rows = e2e::ComboRows(dialog, IDC_COMBO_WIFI);
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == L"eduroam") row = static_cast<int>(i);
    }
    if (row < 0) return false;
    e2e::PickComboRow(dialog, IDC_COMBO_WIFI, row);
    e2e::SetText(GetWindow(e2e::Control(dialog, IDC_COMBO_ACCOUNT), GW_CHILD), kFootprintAccount);
    e2e::SetText(e2e::Control(dialog, IDC_EDIT_PASSWORD), kFootprintPassword);
    if (!e2e::WaitUntil([&] { return e2e::ControlText(dialog, IDC_EDIT_PASSWORD) == kFootprintPassword; })) {
        return false;
    }
    e2e::Click(dialog, IDOK);
    const e2e::MessageBoxInfo box = app.WaitForMessageBox(20000);
    if (box.hwnd == nullptr) return false;
    const bool success = box.text == kSuccessText;
    e2e::CloseMessageBox(box.hwnd);
    return success && e2e::WaitUntil([&] { return e2e::IsVisible(dialog, IDC_BUTTON_LOGOUT); });
}

// Private bytes of a process: PrivateUsage where the system fills it in,
// else PagefileUsage, which Windows documents as the same count (Wine 8
// leaves PrivateUsage at 0 for another process).
SIZE_T PrivateBytes(const MemoryFigures& m)
{
    return m.maxPrivate != 0 ? m.maxPrivate : m.maxPagefile;
}

void PrintMemory(const char* what, const MemoryFigures& m)
{
    std::printf("footprint %s peak_private_bytes=%llu (%.1f MB; PrivateUsage=%llu PagefileUsage=%llu) "
                "peak_pagefile_bytes=%llu max_working_set_bytes=%llu samples=%d\n",
                what, static_cast<unsigned long long>(PrivateBytes(m)), Mb(PrivateBytes(m)),
                static_cast<unsigned long long>(m.maxPrivate), static_cast<unsigned long long>(m.maxPagefile),
                static_cast<unsigned long long>(m.peakPagefile), static_cast<unsigned long long>(m.maxWorkingSet),
                m.samples);
}

// Wine's figures are believable when they are non-zero and the peak is no
// lower than any sample.
bool Plausible(const MemoryFigures& m)
{
    return m.samples > 0 && PrivateBytes(m) > 0 && m.peakPagefile >= m.maxPagefile && m.maxWorkingSet > 0;
}

}  // namespace

bool RunFootprintBench()
{
    const long long exeBytes = FileBytes(e2e::BuiltExePath());
    std::printf("footprint exe_bytes=%lld (goal < 1048576) ratio_to_goal=%.2f\n", exeBytes,
                static_cast<double>(exeBytes) / 1048576.0);

    MemoryFigures tool;
    bool loggedIn = false;
    {
        e2e::Sandbox box(L"bench-footprint");
        if (box.Ready() && box.WriteScenario(FootprintScenario())) {
            e2e::App app(box);
            HWND dialog = app.WaitForDialog(20000);
            if (dialog != nullptr) {
                CMemorySampler sampler(app.Pid());
                loggedIn = sampler.Ok() && DriveLogin(app, dialog);
                tool = sampler.Stop();
                e2e::Click(dialog, IDCANCEL);
                app.WaitForExit();
            }
        }
    }
    if (!loggedIn) {
        std::printf("footprint login not measured (the login did not go through)\n");
        return false;
    }
    PrintMemory("tool_login", tool);
    std::printf("footprint tool_login ratio_to_goal=%.2f (goal < 10 MB private)\n", Mb(PrivateBytes(tool)) / 10.0);

    MemoryFigures floor;
    {
        CDialogLaunch launch(FloorExePath(), L"1 1", BenchDir(), nullptr);
        if (launch.StartAndWaitFilled(1, 1, 30000)) {
            CMemorySampler sampler(GetProcessId(launch.Process()));
            Sleep(500);
            floor = sampler.Stop();
        }
    }
    PrintMemory("floor_idle", floor);
    const bool plausible = Plausible(tool) && Plausible(floor);
    std::printf("footprint wine_counters_plausible=%d tool_over_floor_private=%.2f\n", plausible ? 1 : 0,
                PrivateBytes(floor) > 0 ? static_cast<double>(PrivateBytes(tool)) / PrivateBytes(floor) : 0.0);
    if (!plausible) {
        // Wine's counters are not always consistent (a peak read lower than
        // a sample, seen on a loaded machine): said, but no figure is missing.
        std::printf("footprint note: Wine's memory counters look inconsistent; the figures above are as read\n");
    }
    return exeBytes > 0 && PrivateBytes(tool) > 0 && PrivateBytes(floor) > 0;
}

}  // namespace bench
