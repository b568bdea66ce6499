// The display resolution a test paints at. The Linux layer takes it from its host, so one process
// can paint at several in turn; under Windows it is the display's (under Wine the prefix's
// LogPixels), fixed for the whole process.
#pragma once

#include <optional>

namespace display {

// Makes every device context report `dotsPerInch` from now on, where this process may choose
// (the Linux layer); false, and nothing changes, where the display decides (Windows).
bool ChooseResolution(int dotsPerInch);

// Whether ChooseResolution can succeed in this process.
bool CanChooseResolution();

// Puts back the resolution in force before the first ChooseResolution; nothing when none was
// made.
void RestoreResolution();

struct ScreenResolution {
    int x = 0;  // LOGPIXELSX
    int y = 0;  // LOGPIXELSY
};

// The screen's resolution, where the target has a screen device context (Windows); none on the
// Linux layer, which has no screen.
std::optional<ScreenResolution> Screen();

// Restores on every way out of a test.
class ResolutionRestorer {
  public:
    ResolutionRestorer() = default;
    ResolutionRestorer(const ResolutionRestorer&) = delete;
    ResolutionRestorer& operator=(const ResolutionRestorer&) = delete;
    ~ResolutionRestorer() { RestoreResolution(); }
};

}  // namespace display
