// A test seam: a processor fault raised inside the layer's own code on request, so that tests can
// drive what a fault in a system function does to its caller.
#pragma once

namespace winlayer {

// Raises a real access violation (a read through a null pointer) when a test asked for one with
// WlFaultInNextImageLoad; returns at once otherwise.
void FaultIfAsked();

}  // namespace winlayer
