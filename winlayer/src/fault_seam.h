// Test seams: failures raised inside the layer's own code on request, so that tests can drive
// what a fault, a full memory or a failing disk does to the layer's callers.
#pragma once

namespace winlayer {

// Raises a real access violation (a read through a null pointer) when a test asked for one with
// WlFaultInNextImageLoad; returns at once otherwise.
void FaultIfAsked();

// Raises a real access violation when a test asked, with WlFaultInCall, for this call of the
// function to fault; returns at once otherwise. Called first thing in the functions it names.
void FaultInCallIfAsked(const char* function);

// Throws std::bad_alloc when a test asked, with WlFailNextAllocations, for this allocation to
// fail. Called just before each of the layer's allocations of an object or of pixels, inside the
// handler that turns running out of memory into a failed call.
void FailAllocationIfAsked();

// True when a test asked, with WlFailNextFileReads, for this read of a file to fail.
bool FailReadIfAsked();

}  // namespace winlayer
