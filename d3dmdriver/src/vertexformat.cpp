/*
 * Decodes FVF words with shifts and masks. Sizes are worked out twice: FvfVertexSize validates the
 * word and counts bytes from it, while VertexLayout trusts its word and adds fields up in the
 * order position, normal, diffuse, specular, coordinate sets. The two can disagree on unusual
 * coordinate codes or value types, and VertexBuffer::Init compares them.
 */
#include "vertexformat.h"

namespace polydriver {

bool IsValidFvf(uint32_t fvf) {
  if (fvf & 4)
    return false;
  if (((fvf >> 3) & 7) > 2)
    return false;
  if (((fvf >> 8) & 7) > 4)
    return false;
  // Bits 11 to 15 must be clear. The coordinate codes and value types above them are not checked
  // here.
  return (fvf & 0xFFFF) < 2048;
}

uint32_t FvfVertexSize(uint32_t fvf) {
  if (!IsValidFvf(fvf))
    return 0;
  uint32_t size = (fvf & 7) <= 1 ? 12 : 16;
  if (fvf & 0x38)
    size += 12;
  if (fvf & 0x40)
    size += 4;
  if (fvf & 0x80)
    size += 4;
  uint32_t sets = (fvf >> 8) & 7;
  for (uint32_t i = 0; i < sets; ++i) {
    uint32_t valueType = (fvf >> (24 + 2 * i)) & 3;
    // Value types 2 and 3 add nothing here, though VertexLayout::VertexSize still counts such a
    // set.
    if (valueType > 1)
      continue;
    static const uint32_t kSetBytes[4] = {8, 12, 0, 4};
    size += kSetBytes[(fvf >> (16 + 2 * i)) & 3];
  }
  return size;
}

uint32_t VertexLayout::PositionSize() const {
  uint32_t kind = PositionKind();
  if (kind <= 1)
    return 12;
  if (kind >= 4)
    return 0;
  return 16;
}

uint32_t VertexLayout::NormalSize() const {
  uint32_t bits = fvf_ & 0x38;
  return bits == 0x08 || bits == 0x10 ? 12 : 0;
}

uint32_t VertexLayout::NormalEndOffset() const {
  return PositionSize() + NormalSize();
}

uint32_t VertexLayout::DiffuseEndOffset() const {
  return NormalEndOffset() + (HasDiffuse() ? 4 : 0);
}

// Code 2 falls through to two coordinates, like code 0.
uint32_t VertexLayout::TexCoordFormat(uint32_t set) const {
  uint32_t code = (fvf_ >> (16 + 2 * set)) & 3;
  if (code == 3)
    return 1;
  if (code == 1)
    return 3;
  return 2;
}

uint32_t VertexLayout::TexCoordFormatIfPresent(uint32_t set) const {
  return set < TexCoordSetCount() ? TexCoordFormat(set) : 0;
}

uint32_t VertexLayout::VertexSize() const {
  uint32_t size = DiffuseEndOffset() + (HasSpecular() ? 4 : 0);
  uint32_t sets = TexCoordSetCount();
  // Stops at four sets because the code of a fifth would be read from bit 24, where the value
  // types begin.
  for (uint32_t i = 0; i < sets && i < 4; ++i)
    size += 4 * TexCoordFormat(i);
  return size;
}

uint32_t VertexLayout::TexCoordOffset(uint32_t set) const {
  if (set >= TexCoordSetCount())
    return 0;
  uint32_t offset = DiffuseEndOffset() + (HasSpecular() ? 4 : 0);
  if (set == 1)
    offset += 4 * TexCoordFormat(0);
  return offset;
}

}  // namespace polydriver
