#pragma once

#include "tools/bench/BenchOptions.h"

namespace bench {

// Start-up of Orvane.exe against its floor for numbers of networks in range
// and saved accounts; prints one ratio per cell and the growth per axis.
// False when a figure could not be taken.
bool RunStartupBench(const BenchOptions& options);

}  // namespace bench
