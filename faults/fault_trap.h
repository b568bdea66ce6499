// The platform half of fault containment: one module per target behind this interface.
#pragma once

namespace faults {

// Whether the calling thread is inside one of the plug-in's exported functions (see EntryScope).
bool InsidePluginEntry() noexcept;

}  // namespace faults
