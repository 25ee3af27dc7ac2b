#pragma once

// The scenarios and config.ini files the bench runs against.

#include <windows.h>

#include <string>

namespace bench {

// The one simulated adapter of every bench scenario.
extern const GUID kBenchInterfaceGuid;
extern const wchar_t kBenchInterface[];

// `networks` open networks in range, named Net-0000, Net-0001, ...
std::string StartupScenario(int networks);
// config.ini with `accounts` saved accounts user0000, ... (no stored
// password), the last of them used last.
std::string StartupConfig(int accounts);
// One open network "Bench-Open" that comes up `connectAfterMs` after the
// connect request and is reachable.
std::string LatencyScenario(int connectAfterMs);
// One WPA2-Personal network "Bench-PSK" that refuses the bench's pass phrase
// `failAfterMs` after the connect request.
std::string RefusalScenario(int failAfterMs);
// One WPA2-Enterprise network "Bench-Enterprise" whose 802.1X authentication
// ends as onexResult says (a scenario's onex_result) failAfterMs after the
// request.
std::string EnterpriseRefusalScenario(int failAfterMs, const char* onexResult);
// One open network "Bench-Unreachable" that connects at once but on which
// no network is ever reachable.
std::string WatchScenario();
// "eduroam" (WPA2-Enterprise) accepting kFootprintAccount / kFootprintPassword.
std::string FootprintScenario();
extern const wchar_t kFootprintAccount[];
extern const wchar_t kFootprintPassword[];

}  // namespace bench
