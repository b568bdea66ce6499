// How many GDI objects this process holds, for tests that a loop of paints leaks none.
#pragma once

// GetGuiResources where the system counts; Wine's always answers 0, so there the count is of the
// handle values whose table index names a live object of this process (see the .cpp).
int LiveGdiObjects();
