// The display resolution that memory device contexts report (LOGPIXELSX, LOGPIXELSY), as a
// display's scaling sets it on Windows: the process's own, set by its host, 96 until then.
#pragma once

namespace winlayer {

int CurrentResolution();

}  // namespace winlayer
