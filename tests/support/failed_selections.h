// Makes selections into a device context fail, for tests of what a failed selection leaves: the
// n-th of a kind of object (OBJ_BITMAP: SelectObject of a bitmap gives null; OBJ_REGION:
// SelectClipRgn gives ERROR, a clip's removal included), counted from the call, as GDI fails them.
// Linux: the layer's seam. Windows: the test program's own imports of SelectObject and
// SelectClipRgn are pointed at stand-ins that fail those calls and pass every other on, so only
// the test program's copy of the plug-in's code (and its own calls) meet them.
#pragma once

#include "platform/win32.h"

namespace failed_selections {

// From the `first` selection of `kind` on (1 for the next), `count` of them fail; a count of 0
// cancels. False where the failures cannot be arranged.
bool Fail(DWORD kind, int first, int count);

}  // namespace failed_selections
