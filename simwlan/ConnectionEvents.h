// The ACM notifications of a connect timeline and what the interface is
// connected to (ConnectionEvents.cpp).
#pragma once

#include "simwlan/Journal.h"
#include "simwlan/SimModel.h"

#include <string>

namespace wlansim {

// Queues one ACM notification about the interface for every registered client;
// mode: the connection's WLAN_CONNECTION_MODE.
void Announce(const SimInterface& iface, DWORD code, const std::wstring& profile, const std::string& ssid, DWORD reason,
              DWORD mode);
// Announces each step of the running timeline that began since the last look.
void AnnounceEvents(SimInterface& iface, DWORD now);
// After a failed attempt: the next auto-connect profile with a network in range.
void StartFallback(SimInterface& iface, DWORD atTick, Journal& journal);
// Profile name and SSID of the connection the interface has now.
void CurrentConnection(const SimInterface& iface, DWORD now, std::wstring& profile, std::string& ssid);
// The WLAN_CONNECTION_MODE of that connection.
DWORD CurrentConnectionMode(const SimInterface& iface, DWORD now);
// Whether the timeline is still leaving the connection that was up before it.
bool InLeadSteps(const Connection& c, DWORD now);
DWORD TotalMs(const Connection& c);

}  // namespace wlansim
