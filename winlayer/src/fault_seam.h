// Test seams: failures raised inside the layer's own code on request, so that tests can drive
// what a fault, a full memory or a failing disk does to the layer's callers.
#pragma once

namespace winlayer {

// Raises a real access violation (a read through a null pointer) when a test asked for one with
// WlFaultInNextImageLoad; returns at once otherwise.
void FaultIfAsked();

// Throws std::bad_alloc when a test asked, with WlFailNextAllocations, for this allocation to
// fail. Called just before each of the layer's allocations of an object or of pixels, inside the
// handler that turns running out of memory into a failed call.
void FailAllocationIfAsked();

// True when a test asked, with WlFailNextFileReads, for this read of a file to fail.
bool FailReadIfAsked();

}  // namespace winlayer
