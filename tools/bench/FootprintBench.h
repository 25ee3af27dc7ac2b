#pragma once

namespace bench {

// Size of Orvane.exe, and the private memory of the real tool during a login
// (with the floor dialog's figures beside them as a check of what Wine reports).
bool RunFootprintBench();

}  // namespace bench
