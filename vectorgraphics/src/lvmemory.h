// Memory routines of the vector library, in two thin layers over the platform
// runtime's allocator (wcMalloc, wcRealloc, wcFree) and memory routines.
//
// Inner layer (lvMem*): passes its arguments to the runtime unchanged.
// Outer layer: lvMalloc/lvRealloc/lvFree (element storage of lvArray2) and the
// non-throwing object and array allocation forms below. Nothing throws: a
// failed allocation yields NULL and the caller decides what follows.
//
// How to allocate:
//   1. Objects: derive the class from lvHeapObject, then `new T(...)` yields
//      NULL on failure (no constructor runs) and `delete p` releases it.
//   2. Buffers of plain elements: `T* p = lvNewArray<T>(n);` (NULL on failure,
//      including when n * sizeof(T) overflows), released with lvDeleteArray(p).
//      `new (lvHeap) T[n]` also works for counts that cannot overflow, but the
//      language throws for an overflowing count, so never use it with one that
//      comes from a caller.
//   3. Objects of classes that cannot derive: `new (lvHeap) T(...)`, released
//      with lvDelete(p).
// Byte counts are size_t so that no count is ever truncated on its way down.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <type_traits>

// Inner layer.
void* lvMemAlloc(size_t bytes);
void lvMemFree(void* block);
void* lvMemRealloc(void* block, size_t bytes);
void lvMemCopy(void* destination, const void* source, size_t bytes);
void lvMemMove(void* destination, const void* source, size_t bytes);
void lvMemSet(void* destination, int value, size_t bytes);
// How many allocations of this thread have failed so far. Work that builds
// something in many steps, each able to fall back or give up, compares it
// before and after to learn whether memory ran out on the way.
unsigned long lvAllocationFailures();

// Outer layer: storage of lvArray2.
void* lvMalloc(size_t bytes);
void* lvRealloc(void* block, size_t bytes);  // NULL on failure, the old block intact
void lvFree(void* block);                    // NULL does nothing

// Tag of the library's non-throwing allocation forms.
struct lvHeapTag {};
inline constexpr lvHeapTag lvHeap{};

void* operator new(size_t bytes, lvHeapTag) noexcept;
void* operator new[](size_t bytes, lvHeapTag) noexcept;
// Matching placement deallocation (only used if a constructor could throw).
void operator delete(void* block, lvHeapTag) noexcept;
void operator delete[](void* block, lvHeapTag) noexcept;

// Base of every heap-allocated class of the library: plain new and delete
// expressions then go through lvMemAlloc and lvMemFree and never throw.
struct lvHeapObject {
  static void* operator new(size_t bytes) noexcept { return lvMemAlloc(bytes); }
  static void* operator new[](size_t bytes) noexcept { return lvMemAlloc(bytes); }
  static void* operator new(size_t bytes, lvHeapTag) noexcept { return lvMemAlloc(bytes); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept {
    if (block)
      lvMemFree(block);
  }
  static void operator delete[](void* block) noexcept {
    if (block)
      lvMemFree(block);
  }
  static void operator delete(void* block, lvHeapTag) noexcept { operator delete(block); }
  static void operator delete(void*, void*) noexcept {}
};

// Destroys and releases an object made with `new (lvHeap) T(...)`.
template <class T>
void lvDelete(T* object) {
  if (!object)
    return;
  object->~T();
  lvFree(const_cast<void*>(static_cast<const volatile void*>(object)));
}

// A default-initialised buffer of count plain elements; NULL when there is no
// memory or count * sizeof(T) does not fit.
template <class T>
T* lvNewArray(size_t count) {
  static_assert(std::is_trivially_destructible<T>::value,
                "lvNewArray is for buffers of plain elements");
  if (count > SIZE_MAX / sizeof(T))
    return NULL;
  void* block = lvMemAlloc(count * sizeof(T));
  if (!block)
    return NULL;
  return ::new (block) T[count];
}

// Releases a buffer made with lvNewArray or `new (lvHeap) T[n]`. Only for element types
// without destructors, whose arrays carry no hidden count.
template <class T>
void lvDeleteArray(T* buffer) {
  static_assert(std::is_trivially_destructible<T>::value,
                "lvDeleteArray is for buffers of plain elements");
  lvFree(const_cast<void*>(static_cast<const volatile void*>(buffer)));
}
