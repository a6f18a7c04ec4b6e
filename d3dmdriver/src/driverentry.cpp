/*
 * Connects the runtime to the driver: loader notifications build and tear down process-wide state,
 * and D3DM_Initialize sets up the adapter and hands out a table of entries. Each entry takes a
 * parameter block, writes its outcome into the block's result and returns 1, so failure shows only
 * in the block. Most entries forward to the process's adapter through RunOnAdapter, while command
 * processing and device validation go to the context named in the block.
 */
#include "driverentry.h"

#include "adapter.h"
#include "devicecontext.h"
#include "driverobject.h"
#include "sharedheap.h"

namespace polydriver {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(static_cast<HMODULE>(instance));
      TheObjectRegistry().Init();  // a failure here is made good by the first Add
      if (!TheSharedHeap().Init(SharedHeap::kDefaultSize)) {
        TheObjectRegistry().Destroy();  // a failed load leaves nothing behind
        return FALSE;
      }
      return TRUE;
    case DLL_PROCESS_DETACH:
      if (Adapter* adapter = TheAdapter())
        adapter->ReleaseResources();
      // Objects go before the registry is destroyed because DeleteAll walks its slots and each
      // destructor calls Remove on it. With the array freed first, used_ would be 0 and nothing
      // would be deleted.
      TheObjectRegistry().DeleteAll();
      TheSharedHeap().Release();
      TheObjectRegistry().Destroy();
      return TRUE;
    default:
      return TRUE;
  }
}

BOOL FillDriverFunctionTable(DriverFunctionTable* table) {
  table->getAdapterInfo = DdiGetAdapterInfo;
  table->createContext = DdiCreateContext;
  table->destroyContext = DdiDestroyContext;
  table->createSurface = DdiCreateSurface;
  table->destroySurface = DdiDestroySurface;
  table->lockSurface = DdiLockSurface;
  table->unlockSurface = DdiUnlockSurface;
  table->processCommands = DdiProcessCommands;
  table->validateDevice = DdiValidateDevice;
  table->unsupported = DdiUnsupported;
  table->manageResource = DdiManageResource;
  return TRUE;
}

namespace {

// Stores an entry's result; every entry answers 1 to the runtime.
template <typename Block>
DWORD Answer(Block* block, HRESULT result) {
  // A null block has nowhere to put a result, so the call is still answered with 1.
  if (block)
    block->result = result;
  return 1;
}

}  // namespace

// Runs one adapter entry on the process's adapter.
template <typename Block>
DWORD RunOnAdapter(Block* block, HRESULT (Adapter::*work)(Block*)) {
  Adapter* adapter = TheAdapter();
  if (!block)
    return 1;
  // Without an adapter the member call is skipped and the block reports E_FAIL.
  block->result = adapter ? (adapter->*work)(block) : E_FAIL;
  return 1;
}

DWORD DdiGetAdapterInfo(PdAdapterInfoBlock* block) {
  return RunOnAdapter(block, &Adapter::GetAdapterInfo);
}
DWORD DdiCreateContext(PdCreateContextBlock* block) {
  return RunOnAdapter(block, &Adapter::CreateContext);
}
DWORD DdiDestroyContext(PdDestroyContextBlock* block) {
  return RunOnAdapter(block, &Adapter::DestroyContext);
}
DWORD DdiCreateSurface(PdCreateSurfaceBlock* block) {
  return RunOnAdapter(block, &Adapter::CreateSurface);
}
DWORD DdiDestroySurface(PdResourceBlock* block) {
  return RunOnAdapter(block, &Adapter::DestroySurface);
}
DWORD DdiLockSurface(PdLockSurfaceBlock* block) {
  return RunOnAdapter(block, &Adapter::LockSurface);
}
DWORD DdiUnlockSurface(PdResourceBlock* block) {
  return RunOnAdapter(block, &Adapter::UnlockSurface);
}
DWORD DdiProcessCommands(PdProcessCommandsBlock* block) {
  if (!block)
    return 1;
  // The block must carry the address of a live DeviceContext; only null is caught here, and it
  // becomes E_FAIL.
  DeviceContext* context = static_cast<DeviceContext*>(block->context);
  block->result = context ? context->ProcessCommands(static_cast<const uint8_t*>(block->commands),
                                                     block->startOffset, block->endOffset)
                          : E_FAIL;
  return 1;
}
DWORD DdiValidateDevice(PdValidateDeviceBlock* block) {
  if (!block)
    return 1;
  const DeviceContext* context = static_cast<const DeviceContext*>(block->context);
  // The context gets the address of the block's own passes field; with a null context that field
  // keeps the value the caller left in it.
  block->result = context ? context->ValidateDevice(&block->passes) : E_FAIL;
  return 1;
}
DWORD DdiUnsupported(PdUnsupportedBlock* block) {
  return Answer(block, RESULT_UNSUPPORTED);
}
DWORD DdiManageResource(PdManageResourceBlock* block) {
  return RunOnAdapter(block, &Adapter::ManageResource);
}

}  // namespace polydriver

extern "C" POLYDRIVER_API BOOL D3DM_Initialize(DriverFunctionTable* table, PdWord a, PdWord b) {
  polydriver::Adapter* adapter = polydriver::TheAdapter();
  if (!table || !adapter)
    return FALSE;
  // The table is filled only after Init succeeds, so on a FALSE return its entries are as the
  // caller left them.
  if (FAILED(adapter->Init(a, b)))
    return FALSE;
  return polydriver::FillDriverFunctionTable(table);
}
