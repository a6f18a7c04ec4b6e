// Flexible vertex format (FVF) words: validity, the vertex size used to count
// vertices, and the layout of one vertex (sizes and offsets of its fields).
//
// Terminology: bits 0-2 position kind (0 float xyz, 1 fixed xyz, 2 fixed
// xyzw pretransformed, 3 float xyzw pretransformed), bits 3-5 normal kind
// (0x08 float, 0x10 fixed), 0x40 diffuse, 0x80 specular, bits 8-10 the number
// of texture-coordinate sets, bits 16 + 2i the coordinate-count code of set i
// (0 two, 1 three, 3 one) and bits 24 + 2i its value type.
#pragma once

#include <stdint.h>

namespace polydriver {

bool IsValidFvf(uint32_t fvf);
// Bytes per vertex for counting vertices; 0 for an invalid FVF.
uint32_t FvfVertexSize(uint32_t fvf);

// The layout of one FVF, as strides and offsets into a vertex.
class VertexLayout {
 public:
  explicit VertexLayout(uint32_t fvf) : fvf_(fvf) {}

  uint32_t Fvf() const { return fvf_; }
  uint32_t PositionKind() const { return fvf_ & 7; }
  uint32_t NormalKind() const { return (fvf_ >> 3) & 7; }
  bool HasDiffuse() const { return (fvf_ & 0x40) != 0; }
  bool HasSpecular() const { return (fvf_ & 0x80) != 0; }
  uint32_t TexCoordSetCount() const { return (fvf_ >> 8) & 7; }

  uint32_t PositionSize() const;
  uint32_t NormalEndOffset() const;
  uint32_t DiffuseEndOffset() const;
  uint32_t VertexSize() const;
  // Number of coordinates of set i: 1, 2 or 3.
  uint32_t TexCoordFormat(uint32_t set) const;
  uint32_t TexCoordFormatIfPresent(uint32_t set) const;
  // Byte offset of set 0 or 1 in the vertex; 0 for a set the format lacks.
  uint32_t TexCoordOffset(uint32_t set) const;

 private:
  uint32_t NormalSize() const;
  uint32_t fvf_;
};

}  // namespace polydriver
