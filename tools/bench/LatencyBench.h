#pragma once

#include "tools/bench/BenchOptions.h"

namespace bench {

// Time from the simulated interface turning connected (and reachable) to the
// manager's success report, and from a refused pass phrase (the service's
// notification) to the failure report, with the product's own timing.
bool RunLatencyBench(const BenchOptions& options);

}  // namespace bench
