// DriverObject: the base of every object whose address the runtime holds as a
// handle (device contexts and resources). Construction enters the object in
// the process's ObjectRegistry and destruction removes it, so whatever the
// runtime leaves alive is deleted when the library unloads.
//
// Objects are made with `new (std::nothrow)`, which goes to the platform
// runtime's allocator, and deleted through the virtual destructor.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include <new>

namespace polydriver {

class DriverObject {
 public:
  DriverObject();
  virtual ~DriverObject();
  // A slot of the runtime's object interface that nothing calls.
  virtual HRESULT Reserved() = 0;

  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;

  DriverObject(const DriverObject&) = delete;
  DriverObject& operator=(const DriverObject&) = delete;
};

// The process-wide list of live driver objects: an array of slots (NULL when
// empty) that doubles when full, and the high-water mark `used`.
//
// Use: Init() at load; objects Add/Remove themselves; DeleteAll() at unload
// deletes what is left; Destroy() frees the array.
class ObjectRegistry {
 public:
  static constexpr uint32_t kInitialCapacity = 30;

  BOOL Init();
  BOOL Resize(uint32_t capacity);
  void Add(DriverObject* object);
  void Remove(DriverObject* object);
  void DeleteAll();
  void Destroy();

  uint32_t Capacity() const { return capacity_; }
  uint32_t Used() const { return used_; }
  DriverObject* Slot(uint32_t index) const { return index < capacity_ ? entries_[index] : nullptr; }

 private:
  DriverObject** entries_ = nullptr;
  uint32_t used_ = 0;
  uint32_t capacity_ = 0;
};

ObjectRegistry& TheObjectRegistry();

}  // namespace polydriver
