// Local heap and runtime allocator over the C library's allocator, with a size
// header for LocalSize and a failure counter for tests.
#include <stdlib.h>
#include <string.h>

#include "wincore/runtime.h"
#include "wincore/testhooks.h"

namespace {

long g_successesLeft = -1;
unsigned long g_allocations = 0;

// Returns false when the injected failure point has been reached.
bool AllowAllocation() {
  ++g_allocations;
  if (g_successesLeft < 0)
    return true;
  if (g_successesLeft == 0)
    return false;
  --g_successesLeft;
  return true;
}

// LocalAlloc blocks carry their size in front of the caller's bytes, which start
// 16-aligned like the header.
struct alignas(16) LocalHeader {
  SIZE_T bytes;
};

LocalHeader* HeaderOf(HLOCAL mem) {
  return static_cast<LocalHeader*>(mem) - 1;
}

// A header followed by room for the caller's bytes. malloc aligns only to 8 on
// some 32-bit targets, so the block is asked for at the header's own alignment.
LocalHeader* NewLocalBlock(SIZE_T bytes) {
  void* block = NULL;
  if (posix_memalign(&block, alignof(LocalHeader), sizeof(LocalHeader) + bytes) != 0)
    return NULL;
  LocalHeader* header = static_cast<LocalHeader*>(block);
  header->bytes = bytes;
  return header;
}

}  // namespace

extern "C" {

void wcFailAllocationsAfter(long successes) {
  g_successesLeft = successes < 0 ? -1 : successes;
}

unsigned long wcAllocationCount(void) {
  return g_allocations;
}

void* wcMalloc(SIZE_T bytes) {
  if (!AllowAllocation())
    return NULL;
  return malloc(bytes ? bytes : 1);
}

void* wcRealloc(void* block, SIZE_T bytes) {
  if (!AllowAllocation())
    return NULL;
  return realloc(block, bytes ? bytes : 1);
}

void wcFree(void* block) {
  free(block);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  if (bytes > SIZE_MAX - sizeof(LocalHeader) || !AllowAllocation())
    return NULL;
  LocalHeader* header = NewLocalBlock(bytes);
  if (!header)
    return NULL;
  if (flags & LMEM_ZEROINIT)
    memset(header + 1, 0, bytes);
  return header + 1;
}

HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) {
  if (!mem)
    return NULL;
  if (bytes > SIZE_MAX - sizeof(LocalHeader) || !AllowAllocation())
    return NULL;
  // realloc would keep only malloc's alignment: move into a new aligned block. On
  // failure the old block stays the caller's, as realloc leaves it.
  SIZE_T oldBytes = HeaderOf(mem)->bytes;
  LocalHeader* header = NewLocalBlock(bytes);
  if (!header)
    return NULL;
  memcpy(header + 1, mem, oldBytes < bytes ? oldBytes : bytes);
  free(HeaderOf(mem));
  if ((flags & LMEM_ZEROINIT) && bytes > oldBytes)
    memset(reinterpret_cast<char*>(header + 1) + oldBytes, 0, bytes - oldBytes);
  return header + 1;
}

SIZE_T LocalSize(HLOCAL mem) {
  return mem ? HeaderOf(mem)->bytes : 0;
}

HLOCAL LocalFree(HLOCAL mem) {
  if (mem)
    free(HeaderOf(mem));
  return NULL;
}

}  // extern "C"
