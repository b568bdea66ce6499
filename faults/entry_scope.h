// Marks the calling thread as inside one of the plug-in's exported functions for the lifetime of
// the object. Only then is a processor fault at an instruction of the plug-in's own code turned
// into a C++ exception; every other fault stays the host's.
#pragma once

namespace faults {

class EntryScope {
  public:
    EntryScope() noexcept;
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;
};

}  // namespace faults
