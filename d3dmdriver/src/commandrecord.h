// The runtime's command buffers: records of a 4-byte header {u8 opcode, u8
// reserved, u16 item count} followed by that many items of little-endian
// 32-bit words and floats.
//
// A field that holds a resource handle (or, for texture-stage states, a value
// that may be one) is a machine word, so on the 32-bit handheld every item has
// the runtime's byte size and on wider builds handles keep their full width.
// The ItemLayout constants give each field's byte offset; ItemReader reads
// fields of one item without alignment requirements.
#pragma once

#include <stdint.h>
#include <string.h>

namespace polydriver {

enum CommandOpcode : uint32_t {
  kOpBeginScene = 0,
  kOpEndScene = 1,
  kOpPresent = 2,
  kOpCopyRects = 3,
  kOpClear = 4,
  kOpSetRenderTarget = 5,
  kOpSetRenderState = 6,
  kOpSetTransform = 7,
  kOpSetViewport = 8,
  kOpSetMaterial = 9,
  kOpSkipped10 = 10,
  kOpLight = 11,
  kOpSetTextureStageState = 12,
  kOpSkipped13 = 13,
  kOpSkipped14 = 14,
  kOpProcessVertices = 15,
  kOpDrawPrimitive = 16,
  kOpDrawIndexedPrimitive = 17,
  kOpSetStreamSource = 18,
  kOpSetIndices = 19,
  kOpColorFill = 20,
  kOpStretchRect = 21,
  kOpLast = 21,
};

constexpr uint32_t kCommandHeaderBytes = 4;
constexpr uint32_t kHandleBytes = sizeof(void*);
constexpr uint32_t kRectBytes = 16;

// Byte offsets of the item fields.
namespace item {
// present: source, source rectangle, destination rectangle, n, n clip rectangles
constexpr uint32_t kPresentSource = 0;
constexpr uint32_t kPresentSourceRect = kHandleBytes;
constexpr uint32_t kPresentDestRect = kHandleBytes + 16;
constexpr uint32_t kPresentCount = kHandleBytes + 32;
constexpr uint32_t kPresentClipRects = kHandleBytes + 36;
// copy rectangles: source, source rectangle, destination, x, y
constexpr uint32_t kCopySource = 0;
constexpr uint32_t kCopySourceRect = kHandleBytes;
constexpr uint32_t kCopyDest = kHandleBytes + 16;
constexpr uint32_t kCopyX = 2 * kHandleBytes + 16;
constexpr uint32_t kCopyY = 2 * kHandleBytes + 20;
constexpr uint32_t kCopyBytes = 2 * kHandleBytes + 24;
// clear: flags, colour, depth, stencil, n, n rectangles
constexpr uint32_t kClearFlags = 0;
constexpr uint32_t kClearColor = 4;
constexpr uint32_t kClearDepth = 8;
constexpr uint32_t kClearStencil = 12;
constexpr uint32_t kClearCount = 16;
constexpr uint32_t kClearRects = 20;
// set render target: render target, depth-stencil
constexpr uint32_t kTargetBytes = 2 * kHandleBytes;
// set texture-stage state: u16 stage, u16 state, value
constexpr uint32_t kStageStateValue = 4;
constexpr uint32_t kStageStateBytes = 4 + kHandleBytes;
// process vertices: start, destination index, count, destination, flags
constexpr uint32_t kProcessDest = 12;
constexpr uint32_t kProcessFlags = 12 + kHandleBytes;
constexpr uint32_t kProcessBytes = 16 + kHandleBytes;
// set stream source: stream, vertex buffer, a word not used
constexpr uint32_t kStreamBuffer = 4;
constexpr uint32_t kStreamBytes = 8 + kHandleBytes;
// set indices: index buffer, a word not used
constexpr uint32_t kIndicesBytes = kHandleBytes + 4;
// colour fill: colour, surface, rectangle
constexpr uint32_t kFillSurface = 4;
constexpr uint32_t kFillRect = 4 + kHandleBytes;
constexpr uint32_t kFillBytes = 20 + kHandleBytes;
// stretch rectangle: source, source rectangle, destination, destination rectangle, filter
constexpr uint32_t kStretchSourceRect = kHandleBytes;
constexpr uint32_t kStretchDest = kHandleBytes + 16;
constexpr uint32_t kStretchDestRect = 2 * kHandleBytes + 16;
constexpr uint32_t kStretchFilter = 2 * kHandleBytes + 32;
constexpr uint32_t kStretchBytes = 2 * kHandleBytes + 36;
// light: index, kind, then for kinds 2 and 3 the light record and its value format
constexpr uint32_t kLightShortBytes = 8;
constexpr uint32_t kLightRecord = 8;
constexpr uint32_t kLightFormat = 100;
constexpr uint32_t kLightLongBytes = 104;
}  // namespace item

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(item::kPresentClipRects == 40 && item::kCopyBytes == 32 && item::kTargetBytes == 8 &&
                  item::kStageStateBytes == 8 && item::kProcessBytes == 20 &&
                  item::kStreamBytes == 12 && item::kIndicesBytes == 8 && item::kFillBytes == 24 &&
                  item::kStretchBytes == 44,
              "the runtime's item sizes");
#endif

// One item of a record.
class ItemReader {
 public:
  ItemReader(const uint8_t* data, uintptr_t size) : data_(data), size_(size) {}

  uint32_t U32(uintptr_t offset) const {
    uint32_t value = 0;
    if (offset + 4 <= size_)
      memcpy(&value, data_ + offset, 4);
    return value;
  }
  int32_t I32(uintptr_t offset) const { return static_cast<int32_t>(U32(offset)); }
  uint16_t U16(uintptr_t offset) const {
    uint16_t value = 0;
    if (offset + 2 <= size_)
      memcpy(&value, data_ + offset, 2);
    return value;
  }
  float F32(uintptr_t offset) const {
    float value = 0.0f;
    if (offset + 4 <= size_)
      memcpy(&value, data_ + offset, 4);
    return value;
  }
  uintptr_t Word(uintptr_t offset) const {
    uintptr_t value = 0;
    if (offset + kHandleBytes <= size_)
      memcpy(&value, data_ + offset, kHandleBytes);
    return value;
  }
  template <typename T>
  T* Handle(uintptr_t offset) const {
    return reinterpret_cast<T*>(Word(offset));
  }
  // Copies `bytes` bytes at `offset` (zeros past the item).
  void Copy(uintptr_t offset, void* out, uintptr_t bytes) const {
    memset(out, 0, bytes);
    if (offset <= size_ && bytes <= size_ - offset)
      memcpy(out, data_ + offset, bytes);
  }
  uintptr_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  uintptr_t size_;
};

}  // namespace polydriver
