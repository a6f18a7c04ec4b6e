// The driver's own heap: a first-fit allocator over one 16 MB anonymous file
// mapping, holding surface shadows, 32-bit index data, present rectangles and
// temporary index lists.
//
// Layout of the mapped view (every link is a 32-bit byte offset from the view,
// 0 for none, so a block header is 12 bytes on every word size):
//   bytes 0-3   offset of the first free block
//   bytes 4-7   offset of the first used block
//   bytes 8-    blocks: {next, previous, payload size} then the payload
// Both lists are kept in ascending address order; a free block is merged with
// the free blocks right before and after it.
//
// Use:
//   1. Init(size) maps the view (0 when the mapping cannot be made).
//   2. Alloc(bytes) / Free(payload) while it is mapped.
//   3. Release() unmaps it; Alloc then answers NULL.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

namespace polydriver {

class SharedHeap {
 public:
  static constexpr uint32_t kDefaultSize = 0x1000000;
  static constexpr uint32_t kHeaderBytes = 12;
  static constexpr uint32_t kListBytes = 8;

  BOOL Init(uint32_t size);
  void Release();
  void* Alloc(size_t bytes);
  void Free(void* payload);

  bool IsMapped() const { return view_ != nullptr; }
  uint8_t* View() const { return view_; }

 private:
  struct BlockHeader {
    uint32_t next;
    uint32_t previous;
    uint32_t size;
  };
  static_assert(sizeof(BlockHeader) == kHeaderBytes, "block header");

  uint32_t& FreeHead() const;
  uint32_t& UsedHead() const;
  BlockHeader* At(uint32_t offset) const;
  uint32_t OffsetOf(const BlockHeader* block) const;
  uint32_t PayloadEnd(uint32_t offset) const;

  void Unlink(uint32_t& head, uint32_t offset);
  void InsertSorted(uint32_t& head, uint32_t offset);
  void ReplaceInList(uint32_t& head, uint32_t oldOffset, uint32_t newOffset);
  uint32_t FindUsed(const void* payload) const;
  void MergeWithNext(uint32_t offset);

  HANDLE mapping_ = nullptr;
  uint8_t* view_ = nullptr;
  uint32_t size_ = 0;
};

// The process's heap.
SharedHeap& TheSharedHeap();

}  // namespace polydriver
