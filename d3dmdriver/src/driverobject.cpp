/*
 * Tracks live driver objects so that those still alive at unload can be deleted. The base
 * constructor and destructor add and remove the object, reusing empty slots before growing the
 * array.
 */
#include "driverobject.h"

#include <string.h>
#include <wincore/runtime.h>

namespace polydriver {

// Built on first call, so an object constructed during static initialisation still finds a
// registry.
ObjectRegistry& TheObjectRegistry() {
  static ObjectRegistry registry;
  return registry;
}

DriverObject::DriverObject() {
  TheObjectRegistry().Add(this);
}

DriverObject::~DriverObject() {
  TheObjectRegistry().Remove(this);
}

void* DriverObject::operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return wcMalloc(bytes);
}

void DriverObject::operator delete(void* block) noexcept {
  wcFree(block);
}

void DriverObject::operator delete(void* block, const std::nothrow_t&) noexcept {
  wcFree(block);
}

BOOL ObjectRegistry::Init() {
  return Resize(kInitialCapacity);
}

BOOL ObjectRegistry::Resize(uint32_t capacity) {
  // Refuses a size that would drop slots in use or overflow the byte count; any failure leaves the
  // old array in place.
  if (capacity < used_ || uint64_t{capacity} > SIZE_MAX / sizeof(DriverObject*))
    return FALSE;
  DriverObject** entries =
      static_cast<DriverObject**>(wcMalloc(static_cast<size_t>(capacity) * sizeof(DriverObject*)));
  if (!entries)
    return FALSE;
  if (used_)
    memcpy(entries, entries_, used_ * sizeof(DriverObject*));
  for (uint32_t i = used_; i < capacity; ++i)
    entries[i] = nullptr;
  wcFree(entries_);
  entries_ = entries;
  capacity_ = capacity;
  return TRUE;
}

void ObjectRegistry::Add(DriverObject* object) {
  uint32_t slot = 0;
  while (slot < capacity_ && entries_[slot])
    ++slot;
  if (slot == capacity_) {
    // An array that never came into being grows to its first size, not to 0.
    uint32_t grown = capacity_ ? capacity_ * 2 : kInitialCapacity;
    if (capacity_ > UINT32_MAX / 2 || !Resize(grown))
      return;  // stays unregistered; it works but is not deleted at unload
  }
  entries_[slot] = object;
  // One past the highest occupied slot; refilling a gap lower down leaves it alone.
  if (slot + 1 > used_)
    used_ = slot + 1;
}

void ObjectRegistry::Remove(DriverObject* object) {
  for (uint32_t slot = 0; slot < capacity_; ++slot) {
    if (entries_[slot] != object)
      continue;
    entries_[slot] = nullptr;
    if (slot + 1 == used_) {
      // Skips gaps below the removed slot too: with used_ at 5 and slot 3 empty, removing slot 4
      // brings it to 3.
      while (used_ > 0 && !entries_[used_ - 1])
        --used_;
    }
    return;
  }
}

void ObjectRegistry::DeleteAll() {
  // used_ is read afresh each pass because every delete may lower it through Remove.
  for (uint32_t slot = 0; slot < used_; ++slot) {
    if (entries_[slot])
      delete entries_[slot];  // its destructor empties the slot
  }
}

void ObjectRegistry::Destroy() {
  wcFree(entries_);
  entries_ = nullptr;
  used_ = 0;
  capacity_ = 0;
}

}  // namespace polydriver
