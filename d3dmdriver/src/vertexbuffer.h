// Vertex and index buffers on GL buffer objects.
//
// A VertexBuffer holds vertices laid out by its FVF and binds them as GL
// client arrays. An IndexBuffer always holds 16-bit indices in GL; 32-bit
// indices are written into a SharedHeap shadow and narrowed at unlock.
#pragma once

#include "driverresource.h"
#include "glname.h"
#include "vertexformat.h"

namespace polydriver {

class VertexBuffer : public DriverResource {
 public:
  VertexBuffer() : layout_(0) {}
  ~VertexBuffer() override;
  HRESULT Lock(const LockArea& area, PdWord flags, LockResult* out) override;
  HRESULT Unlock() override;
  uint32_t GetType() const override { return 6; }
  // Client-array state for this buffer and the two texture stages.
  void Bind(const TextureStageBinding* stages) override;
  virtual HRESULT Init(PdWord byteSize, uint32_t fvf, uint32_t pool, Adapter* adapter);

  const VertexLayout& Layout() const { return layout_; }
  uint32_t PositionSize() const { return layout_.PositionSize(); }
  uint32_t NormalEndOffset() const { return layout_.NormalEndOffset(); }
  uint32_t DiffuseEndOffset() const { return layout_.DiffuseEndOffset(); }
  uint32_t VertexSize() const { return layout_.VertexSize(); }
  // The vertices the buffer holds (its formats count at their stride: see Init).
  uint32_t VertexCount() const { return byteSize_ / layout_.VertexSize(); }
  uint32_t TexCoordFormat(uint32_t set) const { return layout_.TexCoordFormat(set); }
  uint32_t TexCoordFormatIfPresent(uint32_t set) const {
    return layout_.TexCoordFormatIfPresent(set);
  }
  uint32_t TexCoordOffset(uint32_t set) const { return layout_.TexCoordOffset(set); }
  uint32_t BufferName() const { return buffer_.Get(); }

 private:
  void BindTexCoordUnit(uint32_t unit, const TextureStageBinding& stage, uint32_t stride,
                        uintptr_t setOffset);

  uint8_t* mapped_ = nullptr;
  VertexLayout layout_;
  GlName buffer_;
};

class IndexBuffer : public DriverResource {
 public:
  ~IndexBuffer() override;
  HRESULT Lock(const LockArea& area, PdWord flags, LockResult* out) override;
  HRESULT Unlock() override;
  uint32_t GetType() const override { return 7; }
  void Bind(const TextureStageBinding* stages) override;
  virtual HRESULT Init(PdWord byteSize, uint32_t format, uint32_t pool, Adapter* adapter);

  uint32_t BufferName() const { return buffer_.Get(); }
  uint32_t Format() const { return format_; }
  // The largest 16-bit index in GL after the last unlock (UINT32_MAX when not known).
  uint32_t LargestIndex() const { return largestIndex_; }
  // Bytes of the 16-bit GL buffer.
  uint32_t GlBufferBytes() const;

 private:
  uint8_t* Map();

  GlName buffer_;
  uint8_t* mapped_ = nullptr;
  uint32_t* shadow_ = nullptr;
  uint32_t format_ = 0;
  uint32_t largestIndex_ = 0;  // a new data store holds zeros
};

}  // namespace polydriver
