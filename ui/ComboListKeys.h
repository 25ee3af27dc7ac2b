#pragma once

// The Delete key on a combo box's open list, which the combo box itself
// takes as an edit of its field: while the list is down, the key is taken
// away from the field and posted to a window instead, with the row the list
// has selected.

#include <windows.h>

// From now on a Delete pressed while combo's list is down posts message to
// target: wParam the list's selected row (CB_ERR when none), lParam the
// combo box. The keys work as before while the list is up. False when the
// combo box could not be watched.
bool PostDeleteOnOpenList(HWND combo, HWND target, UINT message);
