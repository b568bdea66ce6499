// Bytes of heap memory live in the process, counted by the benchmark's own replacement of the
// global operator new and delete. The layer's shared library and the dlopen-ed plug-in use the
// same shared C++ runtime, so their allocations resolve to these replacements too (the benchmark
// checks that a paint's count includes the decoded picture before it reports anything).
#pragma once

#include <cstddef>

namespace bench {

// Counting is off until this turns it on: timed runs then pay no atomic operations for it. Blocks
// made while it is off are never counted, not even when they are freed.
void CountHeap(bool on);
std::size_t LiveBytes();
std::size_t PeakBytes();
// Starts a new peak at the present live count.
void ResetPeak();

}  // namespace bench
