// Puts the fault trap of the test program's own copy of the plug-in code in place, with the
// translator on the calling thread, as the loader entry point does for the loaded library; the
// thread's earlier translator comes back at the end.
#pragma once

#include "faults/fault_trap.h"
#include "faults/structured_exception.h"

class FaultTrapScope {
  public:
    FaultTrapScope() : previous_(faults::CurrentTranslator()) {
        faults::InstallFaultTrap();
        faults::InstallFaultTranslator();
    }
    ~FaultTrapScope() {
        faults::_set_se_translator(previous_);
        faults::RemoveFaultTrap();
    }
    FaultTrapScope(const FaultTrapScope&) = delete;
    FaultTrapScope& operator=(const FaultTrapScope&) = delete;

  private:
    faults::se_translator_function previous_;
};
