// The library's entry point for loader notifications.
#include "faults/fault_trap.h"
#include "faults/structured_exception.h"
#include "platform/win32.h"
#include "watermark_preview_plugin.h"

// The translator is put in force on the loading thread at attach and taken off again at detach.
// Its slot and the trap both live in this library, and the trap, the only reader of the slot, is
// removed at detach: after unload nothing of the translator is in force on any thread.
extern "C" PVW_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            faults::InstallFaultTrap();
            faults::InstallFaultTranslator();
            DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH:
            faults::_set_se_translator(nullptr);
            faults::RemoveFaultTrap();
            break;
        default:
            break;
    }
    return TRUE;
}
