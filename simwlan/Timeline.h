// How a connect attempt unfolds on a simulated interface: the states it walks
// through over time, whether it ends connected, and when the link drops.
// Nothing runs in the background; each Native Wifi call brings the interfaces
// up to the current tick first.
#pragma once

#include "simwlan/Journal.h"
#include "simwlan/SimModel.h"

namespace wlansim {

// Starts an attempt with a stored profile (decided now, against the networks
// in range, as the Windows of `windows` decides, with the PC's settings) and
// journals its plan and first state change. mode: the WLAN_CONNECTION_MODE
// its notifications carry (profile for WlanConnect). A server the user
// accepts on Windows 11 is learned into the interface's stored profile of
// that name. An attempt still running is cancelled; a connection that is up
// is left.
void StartConnection(SimInterface& iface, const StoredProfile& profile, DWORD mode, const WindowsSetting& windows,
                     Journal& journal);

// Windows connecting by itself with a profile just stored: only an auto
// profile of a network in range, while the interface is not connected and
// no attempt runs. True when it started.
bool StartSelfConnection(SimInterface& iface, const StoredProfile& profile, const WindowsSetting& windows,
                         Journal& journal);

// Brings the interface's reported state up to `now`, journalling a change.
void RefreshInterface(SimInterface& iface, DWORD now, Journal& journal);

// Leaves any attempt and puts the interface in `state` (control API, disconnect).
void ForceState(SimInterface& iface, DWORD state, DWORD now, Journal& journal);

// The tick at which the last attempt reached (or will reach) connected; false
// when none was started or it does not succeed.
bool ConnectedTick(const SimInterface& iface, DWORD& tick);

// The tick at which the last attempt's timeline ends, connected or failed;
// false when none was started.
bool TimelineEndTick(const SimInterface& iface, DWORD& tick);

}  // namespace wlansim
