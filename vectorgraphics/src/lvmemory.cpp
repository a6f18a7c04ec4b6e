// Memory routines over the platform runtime's allocator and memory routines.
#include "lvmemory.h"

#include <string.h>
#include <wincore/runtime.h>

namespace {

thread_local unsigned long failedAllocations = 0;

void* Counted(void* block) {
  if (!block)
    ++failedAllocations;
  return block;
}

}  // namespace

unsigned long lvAllocationFailures() {
  return failedAllocations;
}

void* lvMemAlloc(size_t bytes) {
  return Counted(wcMalloc(bytes));
}

void lvMemFree(void* block) {
  wcFree(block);
}

void* lvMemRealloc(void* block, size_t bytes) {
  return Counted(wcRealloc(block, bytes));
}

// Zero-length copies may come with NULL pointers, which the C routines do not allow.
void lvMemCopy(void* destination, const void* source, size_t bytes) {
  if (bytes)
    memcpy(destination, source, bytes);
}

void lvMemMove(void* destination, const void* source, size_t bytes) {
  if (bytes)
    memmove(destination, source, bytes);
}

void lvMemSet(void* destination, int value, size_t bytes) {
  if (bytes)
    memset(destination, value, bytes);
}

void* lvMalloc(size_t bytes) {
  return lvMemAlloc(bytes);
}

void* lvRealloc(void* block, size_t bytes) {
  return lvMemRealloc(block, bytes);
}

void lvFree(void* block) {
  if (block)
    lvMemFree(block);
}

void* operator new(size_t bytes, lvHeapTag) noexcept {
  return lvMemAlloc(bytes);
}

void* operator new[](size_t bytes, lvHeapTag) noexcept {
  return lvMemAlloc(bytes);
}

void operator delete(void* block, lvHeapTag) noexcept {
  lvFree(block);
}

void operator delete[](void* block, lvHeapTag) noexcept {
  lvFree(block);
}
