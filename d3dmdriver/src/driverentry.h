// The library's loader notification and the driver-table entries.
#pragma once

#include <polydriver/d3dm.h>

namespace polydriver {

// Process attach: thread notifications off, the object registry and the
// shared heap (attach fails without it). Process detach: the adapter's
// resources, every registered object, the heap and the registry, in order.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL FillDriverFunctionTable(DriverFunctionTable* table);

DWORD DdiGetAdapterInfo(PdAdapterInfoBlock* block);
DWORD DdiCreateContext(PdCreateContextBlock* block);
DWORD DdiDestroyContext(PdDestroyContextBlock* block);
DWORD DdiCreateSurface(PdCreateSurfaceBlock* block);
DWORD DdiDestroySurface(PdResourceBlock* block);
DWORD DdiLockSurface(PdLockSurfaceBlock* block);
DWORD DdiUnlockSurface(PdResourceBlock* block);
DWORD DdiProcessCommands(PdProcessCommandsBlock* block);
DWORD DdiValidateDevice(PdValidateDeviceBlock* block);
DWORD DdiUnsupported(PdUnsupportedBlock* block);
DWORD DdiManageResource(PdManageResourceBlock* block);

}  // namespace polydriver
