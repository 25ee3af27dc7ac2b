#pragma once

#include "tools/bench/BenchOptions.h"

namespace bench {

// CPU used by a watch that never sees a reachable network (connected, never
// alive), as a share of one core, and the client handles opened per poll.
bool RunWatchBench(const BenchOptions& options);

}  // namespace bench
