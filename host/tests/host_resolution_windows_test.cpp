// On Windows a process that is not DPI-aware is told 96 whatever the display's scaling (Wine
// reports the display's resolution either way, so the pictures alone cannot show it): the host
// makes itself DPI-aware before it paints.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/system.h"

namespace {

TEST(HostResolutionWindows, TheHostIsDpiAwareOnceItHasChosenTheResolution) {
    EXPECT_FALSE(ChooseDisplayResolution(0)) << "on Windows the display's setting decides";
    EXPECT_TRUE(IsProcessDPIAware());
}

}  // namespace
