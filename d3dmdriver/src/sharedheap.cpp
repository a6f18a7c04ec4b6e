/*
 * Hands out blocks rounded up to 4 bytes from one mapped view, keeping a used and a free list
 * threaded through headers inside the view itself. Alloc takes the first free block that fits,
 * splits off what it can and files the block as used; Free finds it again in the used list, moves
 * it back and merges its neighbours. Init must succeed before the list helpers run, because they
 * dereference the view unchecked. Merging relies on both lists staying in ascending offset order.
 */
#include "sharedheap.h"

#include <string.h>

namespace polydriver {

SharedHeap& TheSharedHeap() {
  static SharedHeap heap;
  return heap;
}

BOOL SharedHeap::Init(uint32_t size) {
  // A second Init is refused while the view is mapped. The smallest size accepted is 24 bytes: 8
  // for the list heads, 12 for one header and 4 of payload.
  if (view_ || size < kListBytes + kHeaderBytes + 4)
    return FALSE;
  mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, size, NULL);
  if (!mapping_)
    return FALSE;
  view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0));
  if (!view_) {
    CloseHandle(mapping_);
    mapping_ = nullptr;
    return FALSE;
  }
  size_ = size;
  FreeHead() = kListBytes;
  UsedHead() = 0;
  BlockHeader* first = At(kListBytes);
  first->next = 0;
  first->previous = 0;
  first->size = size - kListBytes - kHeaderBytes;
  return TRUE;
}

void SharedHeap::Release() {
  if (view_)
    UnmapViewOfFile(view_);
  if (mapping_)
    CloseHandle(mapping_);
  view_ = nullptr;
  mapping_ = nullptr;
  size_ = 0;
}

uint32_t& SharedHeap::FreeHead() const {
  return *reinterpret_cast<uint32_t*>(view_);
}
uint32_t& SharedHeap::UsedHead() const {
  return *reinterpret_cast<uint32_t*>(view_ + 4);
}

SharedHeap::BlockHeader* SharedHeap::At(uint32_t offset) const {
  return offset ? reinterpret_cast<BlockHeader*>(view_ + offset) : nullptr;
}

uint32_t SharedHeap::OffsetOf(const BlockHeader* block) const {
  return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(block) - view_);
}

uint32_t SharedHeap::PayloadEnd(uint32_t offset) const {
  return offset + kHeaderBytes + At(offset)->size;
}

void SharedHeap::Unlink(uint32_t& head, uint32_t offset) {
  BlockHeader* block = At(offset);
  if (block->previous)
    At(block->previous)->next = block->next;
  else
    head = block->next;
  if (block->next)
    At(block->next)->previous = block->previous;
  block->next = 0;
  block->previous = 0;
}

void SharedHeap::InsertSorted(uint32_t& head, uint32_t offset) {
  BlockHeader* block = At(offset);
  uint32_t previous = 0;
  uint32_t next = head;
  while (next && next < offset) {
    previous = next;
    next = At(next)->next;
  }
  block->previous = previous;
  block->next = next;
  if (previous)
    At(previous)->next = offset;
  else
    head = offset;
  if (next)
    At(next)->previous = offset;
}

// Keeps the list sorted only if the new offset lies between the old block's two neighbours, as the
// tail of a split block does.
void SharedHeap::ReplaceInList(uint32_t& head, uint32_t oldOffset, uint32_t newOffset) {
  BlockHeader* oldBlock = At(oldOffset);
  BlockHeader* newBlock = At(newOffset);
  newBlock->previous = oldBlock->previous;
  newBlock->next = oldBlock->next;
  if (newBlock->previous)
    At(newBlock->previous)->next = newOffset;
  else
    head = newOffset;
  if (newBlock->next)
    At(newBlock->next)->previous = newOffset;
  oldBlock->next = 0;
  oldBlock->previous = 0;
}

void* SharedHeap::Alloc(size_t bytes) {
  // Refuse impossible sizes before rounding, which could otherwise wrap.
  if (!view_ || bytes == 0 || bytes > size_)
    return nullptr;
  uint32_t n = (static_cast<uint32_t>(bytes) + 3u) & ~3u;
  uint32_t offset = FreeHead();
  while (offset && At(offset)->size < n)
    offset = At(offset)->next;
  if (!offset)
    return nullptr;
  BlockHeader* block = At(offset);
  // The split needs room for a header and some payload. Alloc(10) on a 100-byte block at offset 8
  // rounds to 12 and leaves a free block at offset 32 with 76 bytes. A 24-byte block is handed out
  // whole for the same request, spare bytes included.
  if (n + kHeaderBytes < block->size) {
    uint32_t rest = offset + kHeaderBytes + n;
    At(rest)->size = block->size - n - kHeaderBytes;
    ReplaceInList(FreeHead(), offset, rest);
    block->size = n;
  } else {
    Unlink(FreeHead(), offset);
  }
  InsertSorted(UsedHead(), offset);
  return view_ + offset + kHeaderBytes;
}

uint32_t SharedHeap::FindUsed(const void* payload) const {
  for (uint32_t offset = UsedHead(); offset; offset = At(offset)->next)
    if (view_ + offset + kHeaderBytes == payload)
      return offset;
  return 0;
}

void SharedHeap::MergeWithNext(uint32_t offset) {
  BlockHeader* block = At(offset);
  if (block->next && PayloadEnd(offset) == block->next) {
    uint32_t next = block->next;
    block->size += kHeaderBytes + At(next)->size;
    Unlink(FreeHead(), next);
  }
}

void SharedHeap::Free(void* payload) {
  if (!view_ || !payload)
    return;
  uint32_t offset = FindUsed(payload);
  if (!offset)
    return;  // not handed out by this heap, or already freed
  Unlink(UsedHead(), offset);
  InsertSorted(FreeHead(), offset);
  // The following block is absorbed first, so that when the preceding block then absorbs this one,
  // three adjacent free blocks end as one.
  MergeWithNext(offset);
  uint32_t previous = At(offset)->previous;
  if (previous)
    MergeWithNext(previous);
}

}  // namespace polydriver
