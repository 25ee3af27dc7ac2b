#include "app/TrayState.h"

#include "resources/resource.h"

UINT TrayIconResource(TrayState state)
{
    switch (state) {
    case TrayState::Connecting: return IDI_TRAY_CONNECTING;
    case TrayState::Connected: return IDI_TRAY_CONNECTED;
    case TrayState::NotConnected: break;
    }
    return IDI_TRAY_DISCONNECTED;
}

std::wstring TrayTipText(TrayState state, const std::wstring& dialogName, const std::wstring& network,
                         size_t capacity)
{
    std::wstring line;
    switch (state) {
    case TrayState::NotConnected: line = Text(TextId::TrayNotConnected); break;
    case TrayState::Connecting: line = Text(TextId::TrayConnecting, {network}); break;
    case TrayState::Connected: line = Text(TextId::TrayConnected, {network}); break;
    }
    std::wstring tip = Text(TextId::TrayTip, {dialogName, line});
    if (capacity == 0) return std::wstring();
    if (tip.size() < capacity) return tip;
    tip.resize(capacity - 1);
    // Never half of a character outside the basic plane.
    if (!tip.empty() && IS_HIGH_SURROGATE(tip.back())) tip.pop_back();
    return tip;
}

std::vector<TrayMenuItem> TrayMenuItems(TrayState state, bool dialogShown)
{
    TrayMenuItem toggle;
    toggle.command = ID_TRAY_TOGGLE;
    toggle.text = dialogShown ? TextId::TrayHide : TextId::TrayShow;
    toggle.isDefault = true;
    TrayMenuItem logout;
    logout.command = ID_TRAY_LOGOUT;
    logout.text = TextId::TrayLogout;
    logout.enabled = state == TrayState::Connected;
    TrayMenuItem quit;
    quit.command = ID_TRAY_QUIT;
    quit.text = TextId::TrayQuit;
    return {toggle, logout, TrayMenuItem{0}, quit};
}
