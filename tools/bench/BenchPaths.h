#pragma once

// Where the bench's programs lie: the bench and its floor dialog sit beside
// the simulated wireless service in the build's tests folder.

#include <string>

namespace bench {

std::wstring BenchDir();
std::wstring FloorExePath();

}  // namespace bench
