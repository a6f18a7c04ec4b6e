// The runtime's command buffer, built record by record for the driver's tests.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace drivertest {

// Builds the runtime's command buffer: records of {u8 opcode, u8 reserved,
// u16 count} followed by the items, laid out field by field (handles as
// machine words).
class CommandBuffer {
 public:
  CommandBuffer& Record(uint8_t opcode, uint16_t count) {
    bytes_.push_back(opcode);
    bytes_.push_back(0);
    bytes_.push_back(static_cast<uint8_t>(count));
    bytes_.push_back(static_cast<uint8_t>(count >> 8));
    return *this;
  }
  CommandBuffer& U32(uint32_t value) { return Raw(&value, 4); }
  CommandBuffer& U16(uint16_t value) { return Raw(&value, 2); }
  CommandBuffer& F32(float value) { return Raw(&value, 4); }
  CommandBuffer& Handle(const void* handle) { return Raw(&handle, sizeof handle); }
  CommandBuffer& Word(uintptr_t value) { return Raw(&value, sizeof value); }
  CommandBuffer& Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return U32(left).U32(top).U32(right).U32(bottom);
  }
  CommandBuffer& Append(const CommandBuffer& other) { return Raw(other.Data(), other.Size()); }
  CommandBuffer& Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }

  // Common single-item records.
  CommandBuffer& BeginScene() { return Record(0, 0); }
  CommandBuffer& EndScene() { return Record(1, 0); }
  CommandBuffer& RenderState(uint32_t state, uint32_t value) {
    return Record(6, 1).U32(state).U32(value);
  }
  CommandBuffer& RenderStateFloat(uint32_t state, float value) {
    return Record(6, 1).U32(state).F32(value);
  }
  CommandBuffer& StageState(uint16_t stage, uint16_t state, uintptr_t value) {
    return Record(12, 1).U16(stage).U16(state).Word(value);
  }
  CommandBuffer& RenderTarget(const void* target, const void* depthStencil) {
    return Record(5, 1).Handle(target).Handle(depthStencil);
  }
  CommandBuffer& StreamSource(uint32_t stream, const void* buffer) {
    return Record(18, 1).U32(stream).Handle(buffer).U32(0);
  }
  CommandBuffer& Indices(const void* buffer) { return Record(19, 1).Handle(buffer).U32(0); }
  // A transform item: type, 16 values (GL order), value format 30.
  CommandBuffer& Transform(uint32_t type, const float* m) {
    Record(7, 1).U32(type);
    for (int i = 0; i < 16; ++i)
      F32(m[i]);
    return U32(30);
  }

  // Clears the colour of one rectangle.
  CommandBuffer& ClearRect(uint32_t argb, int32_t l, int32_t t, int32_t r, int32_t b) {
    return Record(4, 1).U32(1).U32(argb).F32(1.0f).U32(0).U32(1).Rect(l, t, r, b);
  }
  CommandBuffer& DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) {
    return Record(16, 1).U32(type).U32(start).U32(count);
  }
  CommandBuffer& DrawIndexed(uint32_t type, uint32_t vertices, uint32_t startIndex,
                             uint32_t count) {
    return Record(17, 1).U32(type).U32(0).U32(vertices).U32(startIndex).U32(count).U32(0);
  }
  // Presents the whole of `source` at (x, y) on the screen, clipped to the screen.
  CommandBuffer& Present(const void* source, int32_t w, int32_t h, int32_t x, int32_t y) {
    return Record(2, 1)
        .Handle(source)
        .Rect(0, 0, w, h)
        .Rect(x, y, x + w, y + h)
        .U32(1)
        .Rect(0, 0, 4096, 4096);
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace drivertest
