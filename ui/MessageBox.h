#pragma once

// The application message box: OK button, exclamation icon, caption = the
// application's title. On the user-interface thread it is owned by the main
// window (which stays disabled until it closes); on any other thread it has
// no owner, so the dialog stays usable and only the calling thread waits.
//
// Boxes opened by other threads are tracked so that a closing dialog can end
// them (CloseWorkerMessageBoxes) instead of waiting for the user.

#include <windows.h>

// Returns the box's result, or 0 when no box was shown (refused because the
// main window is closing).
int ShowMessage(const wchar_t* text);

// A Yes/No question on the user-interface thread, owned by the main window
// (caption = the application's title). IDYES or IDNO (0 when no box could
// be shown).
int AskYesNo(const wchar_t* text);

// Called by the closing main window on its thread: from now on, boxes of
// other threads are refused; the open ones are closed (as if OK was pressed),
// repeating until none is left or timeoutMs has passed. Messages sent to this
// thread are handled while it waits. True when none is left.
bool CloseWorkerMessageBoxes(DWORD timeoutMs);

// Lets other threads open boxes again (a new main window).
void AllowWorkerMessageBoxes();

// Number of boxes that other threads have open or are opening.
int PendingWorkerMessageBoxes();
