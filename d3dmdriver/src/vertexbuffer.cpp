/*
 * Backs client vertex and index buffers with GL buffer objects. Init creates the GL name and its
 * data store, Lock hands out a pointer to client-writable memory, Unlock uploads the contents, and
 * Bind makes the buffer the source for drawing. locked_ ties Lock to Unlock, and mapped_ carries
 * the storage pointer from one to the other. Index buffers differ in the middle: 32-bit indices go
 * to a separate shadow and reach GL storage only at Unlock, which also records the largest index.
 */
#include "vertexbuffer.h"

#include <rastercore/private.h>

#include "adapter.h"
#include "devicecontext.h"
#include "formatinfo.h"
#include "sharedheap.h"

namespace polydriver {

namespace {

// The client-array pointer argument is a byte offset into the bound array buffer.
const void* At(uintptr_t offset) {
  return reinterpret_cast<const void*>(offset);
}

}  // namespace

VertexBuffer::~VertexBuffer() {
  // Runs before the GL name is deleted, so the name still exists while contexts let go of this
  // buffer.
  DeviceContext::UnbindEverywhere(this);
  buffer_.Delete(glDeleteBuffers);
}

HRESULT VertexBuffer::Init(PdWord byteSize, uint32_t fvf, uint32_t pool, Adapter* adapter) {
  // Vertices are counted at FvfVertexSize and read at the layout's stride; a format whose
  // two sizes differ (a set of coordinate code 2, or of value type 2 or 3) would have its
  // last vertices read past the buffer, so it is refused.
  if (!IsValidFvf(fvf) || FvfVertexSize(fvf) != VertexLayout(fvf).VertexSize() ||
      byteSize > UINT32_MAX / 2)
    return E_FAIL;
  adapter_ = adapter;
  // Init has capped the size at 0x7FFFFFFF, so the cast loses nothing.
  byteSize_ = static_cast<uint32_t>(byteSize);
  // A valid FVF has at least 12 bytes of position, so VertexCount never divides by zero.
  layout_ = VertexLayout(fvf);
  pool_ = pool;
  buffer_.Make(glGenBuffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.Get());
  glBufferData(GL_ARRAY_BUFFER, byteSize_, nullptr, GL_DYNAMIC_DRAW);
  return S_OK;
}

HRESULT VertexBuffer::Lock(const LockArea& area, PdWord, LockResult* out) {
  if (locked_)
    return RESULT_ALREADY_LOCKED;
  // Only area.left counts, as a byte offset. A negative value wraps to 0x80000000 or more, above
  // the largest size Init accepts, so the check below refuses it; an offset equal to the size
  // passes.
  const uintptr_t offset = static_cast<uintptr_t>(area.left);
  if (offset > byteSize_)
    return E_FAIL;  // past the end of the buffer
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.Get());
  void* storage = nullptr;
  glPrivateEntrypoint2KVR(GL_ARRAY_BUFFER, &storage);
  mapped_ = static_cast<uint8_t*>(storage);
  out->pitchOrSize = byteSize_;
  out->pointer = mapped_ ? mapped_ + offset : nullptr;
  // Set even when no storage was obtained: the caller must still call Unlock after E_OUTOFMEMORY,
  // or the next Lock reports the buffer as already locked.
  locked_ = 1;
  return mapped_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT VertexBuffer::Unlock() {
  if (!locked_)
    return RESULT_INVALID_CALL;
  // Another buffer may have been bound since Lock. The upload covers the whole store, since the
  // locked offset is not remembered.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.Get());
  if (mapped_)  // a failed lock has nothing to copy
    glBufferSubData(GL_ARRAY_BUFFER, 0, byteSize_, mapped_);
  locked_ = 0;
  return S_OK;
}

// The caller must have bound buffer_ already, because glTexCoordPointer records the array buffer
// bound at the time of the call. setOffset is used only if the stage's index passes the check, so
// callers may give 0 for a bad index.
void VertexBuffer::BindTexCoordUnit(uint32_t unit, const TextureStageBinding& stage,
                                    uint32_t stride, uintptr_t setOffset) {
  glClientActiveTexture(GL_TEXTURE0 + unit);
  // Only a set the format has can feed a stage; any other index would make GL
  // read past the vertex.
  const uint32_t index = stage.texCoordIndex;
  if (index > 1 || index >= layout_.TexCoordSetCount()) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return;
  }
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(static_cast<GLint>(layout_.TexCoordFormat(index)), GL_FLOAT,
                    static_cast<GLsizei>(stride), At(setOffset));
}

// Walks the vertex in field order, with `offset` moving past each field present. FVF 0x150 (float
// position, fixed normal, diffuse, one set of two) gives offsets 0, 12, 24 and 28 with stride 36.
// Arrays for absent fields are disabled, since client state enabled for an earlier buffer would
// otherwise stay on.
void VertexBuffer::Bind(const TextureStageBinding* stages) {
  // Without stages, unit 0 reads set 0 and unit 1 reads set 1.
  const TextureStageBinding kNoStages[2] = {{0, false}, {1, false}};
  if (!stages)
    stages = kNoStages;
  const uint32_t stride = layout_.VertexSize();
  const GLsizei glStride = static_cast<GLsizei>(stride);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.Get());

  // Indexed by position kind; the component counts must agree with PositionSize, 12 bytes for
  // kinds 0 and 1 and 16 for 2 and 3.
  static const struct {
    GLint size;
    GLenum type;
  } kPosition[4] = {{3, GL_FLOAT}, {3, GL_FIXED}, {4, GL_FIXED}, {4, GL_FLOAT}};
  glEnableClientState(GL_VERTEX_ARRAY);
  const uint32_t kind = layout_.PositionKind();
  glVertexPointer(kPosition[kind & 3].size, kPosition[kind & 3].type, glStride, At(0));
  uintptr_t offset = layout_.PositionSize();

  const uint32_t normal = layout_.NormalKind();
  if (normal == 1 || normal == 2) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(normal == 1 ? GL_FLOAT : GL_FIXED, glStride, At(offset));
    // Three components of four bytes, whether float or fixed.
    offset += 12;
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
  }

  if (layout_.HasDiffuse()) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, glStride, At(offset));
    offset += 4;
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }

  if (layout_.HasSpecular()) {
    glEnableClientState(RC_SECONDARY_COLOR_ARRAY);
    glSecondaryColorPointerExt(4, GL_UNSIGNED_BYTE, glStride, At(offset));
    offset += 4;
  } else {
    glDisableClientState(RC_SECONDARY_COLOR_ARRAY);
  }

  const uint32_t sets = layout_.TexCoordSetCount();
  const uintptr_t firstSet = offset;
  // Set 1 starts after set 0: with three coordinates in set 0 it lies 12 bytes further on. In a
  // format with fewer sets the value goes unused, as BindTexCoordUnit turns the unit off.
  const uintptr_t secondSet = firstSet + 4 * layout_.TexCoordFormat(0);
  const uintptr_t setOffsets[2] = {firstSet, secondSet};
  if (sets >= 1) {
    uint32_t index = stages[0].texCoordIndex;
    // The stage picks the set, so unit 0 may read set 1. The index is tested before it reaches the
    // two-entry array.
    BindTexCoordUnit(0, stages[0], stride, index <= 1 ? setOffsets[index] : 0);
  }
  if (sets >= 2) {
    uint32_t index = stages[1].texCoordIndex;
    BindTexCoordUnit(1, stages[1], stride, index <= 1 ? setOffsets[index] : 0);
  }
  // Units without a set of their own take the position as coordinates when
  // their stage asks for camera-space positions.
  for (uint32_t unit = sets; unit < 2; ++unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    if (stages[unit].cameraSpacePosition) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(3, GL_FLOAT, glStride, At(0));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
}

IndexBuffer::~IndexBuffer() {
  DeviceContext::UnbindEverywhere(this);
  buffer_.Delete(glDeleteBuffers);
  TheSharedHeap().Free(shadow_);
}

// A 32-bit buffer of 1200 bytes holds 300 indices, which take 600 bytes in GL.
uint32_t IndexBuffer::GlBufferBytes() const {
  return format_ == D3DMFMT_INDEX32 ? byteSize_ / 2 : byteSize_;
}

HRESULT IndexBuffer::Init(PdWord byteSize, uint32_t format, uint32_t pool, Adapter* adapter) {
  if (!IsIndexFormat(format) || byteSize > UINT32_MAX / 2)
    return E_FAIL;
  adapter_ = adapter;
  byteSize_ = static_cast<uint32_t>(byteSize);
  pool_ = pool;
  // GlBufferBytes reads format_ and byteSize_, so both must be set before the store is sized
  // below.
  format_ = format;
  buffer_.Make(glGenBuffers);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.Get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GlBufferBytes(), nullptr, GL_DYNAMIC_DRAW);
  return S_OK;
}

// Leaves the buffer bound, which the upload in Unlock relies on. The result is null if the entry
// point stores no pointer.
uint8_t* IndexBuffer::Map() {
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.Get());
  void* storage = nullptr;
  glPrivateEntrypoint2KVR(GL_ELEMENT_ARRAY_BUFFER, &storage);
  return static_cast<uint8_t*>(storage);
}

HRESULT IndexBuffer::Lock(const LockArea& area, PdWord, LockResult* out) {
  if (locked_)
    return RESULT_ALREADY_LOCKED;
  const uintptr_t offset = static_cast<uintptr_t>(area.left);
  if (offset > byteSize_)
    return E_FAIL;  // past the end of the buffer
  uint8_t* data;
  if (format_ == D3DMFMT_INDEX32) {
    // Allocated at the first lock and kept until destruction, so later locks see the indices
    // written before. It has the client's full 32-bit size, and the lock offset applies to it
    // unscaled.
    if (!shadow_)
      shadow_ = static_cast<uint32_t*>(TheSharedHeap().Alloc(byteSize_));
    data = reinterpret_cast<uint8_t*>(shadow_);
  } else {
    data = mapped_ = Map();
  }
  out->pitchOrSize = byteSize_;
  out->pointer = data ? data + offset : nullptr;
  locked_ = 1;
  return data ? S_OK : E_OUTOFMEMORY;
}

HRESULT IndexBuffer::Unlock() {
  if (!locked_)
    return RESULT_INVALID_CALL;
  if (format_ == D3DMFMT_INDEX32) {
    mapped_ = Map();
    if (mapped_ && shadow_) {
      uint16_t* narrow = reinterpret_cast<uint16_t*>(mapped_);
      // Narrowing keeps the low 16 bits: 65538 is stored as 2.
      for (uint32_t i = 0; i < byteSize_ / 4; ++i)
        narrow[i] = static_cast<uint16_t>(shadow_[i]);
    }
  } else {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.Get());
  }
  // Stays at "not known" if there is no storage to scan. Otherwise the scan runs after narrowing,
  // so it measures the values GL will read: 0, 5, 3 gives 5.
  largestIndex_ = UINT32_MAX;
  if (mapped_) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GlBufferBytes(), mapped_);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mapped_);
    largestIndex_ = 0;
    for (uint32_t i = 0; i < GlBufferBytes() / 2; ++i)
      largestIndex_ = indices[i] > largestIndex_ ? indices[i] : largestIndex_;
  }
  locked_ = 0;
  return S_OK;
}

void IndexBuffer::Bind(const TextureStageBinding*) {
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.Get());
}

}  // namespace polydriver
