#pragma once

// The application message box: OK button, exclamation icon, caption = the
// application's title, owned by the main window (which stays disabled until
// it closes). Only the user-interface thread shows boxes.

#include <windows.h>

// Returns the box's result.
int ShowMessage(const wchar_t* text);

// The same box with the information icon: news that is good, such as a
// login that succeeded.
int ShowInformation(const wchar_t* text);

// A Yes/No question on the user-interface thread, owned by the main window
// (caption = the application's title). IDYES or IDNO (0 when no box could
// be shown).
int AskYesNo(const wchar_t* text);

// Ends the message boxes the window's thread shows for owner, as if their
// Cancel (Esc) was pressed: a window that is being closed does not wait for
// the user to answer them.
void CloseOwnedMessageBoxes(HWND owner);
