// DriverResource: the base of the runtime's resources (surfaces, texture
// levels, vertex and index buffers). Lock and Unlock alternate; a resource is
// unlocked after creation.
#pragma once

#include <polydriver/d3dm.h>

#include "driverobject.h"

namespace polydriver {

class Adapter;

// What a vertex buffer reads of a texture stage when it binds its arrays.
struct TextureStageBinding {
  uint32_t texCoordIndex;
  bool cameraSpacePosition;
};

// The area of a lock: a rectangle for surfaces, a byte offset for buffers
// (the rectangle's first word).
struct LockArea {
  intptr_t left, top, right, bottom;
};

struct LockResult {
  PdWord pitchOrSize;
  void* pointer;
};

class DriverResource : public DriverObject {
 public:
  HRESULT Reserved() override { return E_FAIL; }
  virtual HRESULT Lock(const LockArea& area, PdWord flags, LockResult* out) = 0;
  virtual HRESULT Unlock() = 0;
  virtual uint32_t GetType() const = 0;
  virtual void Bind(const TextureStageBinding* stages) = 0;

  Adapter* GetAdapter() const { return adapter_; }
  uint32_t ByteSize() const { return byteSize_; }
  uint32_t Pool() const { return pool_; }
  bool IsLocked() const { return locked_ != 0; }

 protected:
  Adapter* adapter_ = nullptr;
  uint32_t byteSize_ = 0;
  uint32_t pool_ = 0;
  uint32_t locked_ = 0;
};

}  // namespace polydriver
