#pragma once

// What the notification-area icon shows: the state of the tool's login in
// its picture and tip, and the commands of its menu for that state.

#include <windows.h>

#include <string>
#include <vector>

#include "app/Texts.h"

enum class TrayState { NotConnected, Connecting, Connected };

// The icon resource of the state.
UINT TrayIconResource(TrayState state);

// The tip in the language of the texts: the dialog's name, then the state
// (with the network while connecting or connected), cut to what the shell
// keeps (capacity characters with the closing zero).
std::wstring TrayTipText(TrayState state, const std::wstring& dialogName, const std::wstring& network,
                         size_t capacity);

struct TrayMenuItem {
    UINT command = 0;  // 0: a separator
    TextId text = TextId::TrayShow;
    bool enabled = true;
    bool isDefault = false;  // what a double click on the icon does
};

// Show or hide (as the dialog is), log out (enabled while connected), quit.
std::vector<TrayMenuItem> TrayMenuItems(TrayState state, bool dialogShown);
