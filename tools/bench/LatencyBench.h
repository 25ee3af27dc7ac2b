#pragma once

#include "tools/bench/BenchOptions.h"

namespace bench {

// Time from the simulated interface turning connected (and reachable) to the
// manager's success report, with the product's own pauses and poll interval.
bool RunLatencyBench(const BenchOptions& options);

}  // namespace bench
