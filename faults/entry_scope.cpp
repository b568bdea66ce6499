#include "faults/entry_scope.h"

#include "faults/fault_trap.h"

namespace faults {

namespace {
thread_local int entryDepth = 0;
}  // namespace

EntryScope::EntryScope() noexcept {
    TakeBackThreadRegisters();
    ++entryDepth;
}
EntryScope::~EntryScope() { --entryDepth; }

bool InsideExportedFunction() noexcept { return entryDepth > 0; }

}  // namespace faults
