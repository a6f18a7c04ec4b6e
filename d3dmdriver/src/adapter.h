// The driver's one process-wide adapter: capabilities and the lists reported
// to the runtime, and the adapter-level entries of the driver table.
//
// A static Adapter is constructed when the library loads and publishes itself
// in the process-wide adapter pointer; D3DM_Initialize runs Init; DllMain's
// process detach calls ReleaseResources before the static is destroyed.
#pragma once

#include <polydriver/d3dm.h>

namespace polydriver {

class Adapter {
 public:
  Adapter();
  virtual ~Adapter();

  virtual HRESULT Init(PdWord a, PdWord b);
  virtual HRESULT SetDefaultCaps(PdWord a, PdWord b);

  void ReleaseResources();

  const PdAdapterCaps& Caps() const { return caps_; }

  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

 private:
  PdAdapterCaps caps_ = {};
};

// The adapter the driver-table entries use; NULL once its resources are released.
Adapter* TheAdapter();

}  // namespace polydriver
