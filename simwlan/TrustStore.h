// The roots the simulated PC trusts: the scenario's Trusted Root stores of
// the user and the machine, and the certificates the Wine prefix's own ROOT
// stores hold (a root a program adds there counts, as it does on Windows).
#pragma once

#include "simwlan/SimModel.h"

#include <string>

namespace wlansim {

// Whether a root with this SHA-1 thumbprint is in a Trusted Root store of
// the user or the machine. An empty or malformed thumbprint is in none.
bool RootOnPc(const WindowsSetting& windows, const std::wstring& thumbprint);

}  // namespace wlansim
