#include "ui/WindowPlacement.h"

namespace {

// The start of a span of the given length centred in [low, high), kept at
// low when it does not fit.
LONG CentredStart(LONG low, LONG high, LONG length)
{
    const LONG start = low + (high - low - length) / 2;
    return start < low ? low : start;
}

}  // namespace

void CentreOnCursorMonitor(HWND window)
{
    POINT cursor{};
    if (!::GetCursorPos(&cursor)) return;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) return;
    RECT frame{};
    if (!::GetWindowRect(window, &frame)) return;
    const RECT& work = info.rcWork;
    const LONG x = CentredStart(work.left, work.right, frame.right - frame.left);
    const LONG y = CentredStart(work.top, work.bottom, frame.bottom - frame.top);
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
