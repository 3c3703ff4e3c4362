// The harness's two clocks, in seconds from an arbitrary start.
#pragma once

namespace benchmark::internal {

// Wall time (a steady clock).
double WallSeconds();
// CPU time used by the calling thread.
double ThreadCpuSeconds();

}  // namespace benchmark::internal
