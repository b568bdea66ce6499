/*
 * Stamps come from one shared atomic counter, whose atomicity alone keeps them distinct.
 */
#include "pixel_stamp.h"

#include <atomic>

namespace winlayer {

namespace {

std::atomic<PixelStamp> nextStamp{kUnstampedPixels + 1};

}  // namespace

PixelStamp NewPixelStamp() { return nextStamp.fetch_add(1, std::memory_order_relaxed); }

}  // namespace winlayer
