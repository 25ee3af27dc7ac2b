#pragma once

// Where a top-level window opens.

#include <windows.h>

// Moves the window (keeping its size) to the centre of the work area of the
// monitor that holds the mouse cursor, the nearest one when the cursor is
// on none; a window larger than the work area keeps its top-left corner in
// it.
void CentreOnCursorMonitor(HWND window);
