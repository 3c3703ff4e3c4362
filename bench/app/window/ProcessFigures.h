// What the window benchmarks read of their own process, the same on every OS.
#pragma once

namespace window_bench {

// CPU time used so far by the calling thread, in ms.
double ThreadCpuMs();
// The process's resident memory in kB (the working set on Windows).
long ResidentKb();
// What the OS calls that memory, for the report lines.
const char* ResidentName();

}  // namespace window_bench
