#pragma once

// Closing the "-d" console window (or Ctrl+C / Ctrl+Break in it, logoff,
// shutdown) ends the tool the way closing the dialog does: the attempt is
// stopped and the log completed, instead of Windows killing the process in
// the middle of a write.

#include <windows.h>

// Routes the console's close events to this dialog (null: to nobody).
void CloseDialogOnConsoleEvents(HWND dialog);

// The tool has finished its teardown: a close event waiting for it returns.
void ConsoleTeardownDone();
