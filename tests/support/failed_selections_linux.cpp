#include "support/failed_selections.h"

#include "winlayer/testing.h"

namespace failed_selections {

bool Fail(DWORD kind, int first, int count) {
    WlFailSelections(kind, first, count);
    return true;
}

}  // namespace failed_selections
