// Texel uploads in the 3-D driver's byte order. In the driver's API mode (glSetAPIMode 1)
// texels come as the driver keeps them: colour bytes in the order B, G, R (, A), and
// 16- and 32-bit texel words with alpha, red, green and blue from the top bits down,
// named by the reversed packed types (1-5-5-5, 4-4-4-4 and 8-8-8-8 "REV"). GL ES reads
// colour bytes as R, G, B, A and has no reversed packed types, so such an upload is
// handed to GL as texels it takes: bytes with red and blue exchanged, 1-5-5-5 words as
// GL's 5-5-5-1, 4-4-4-4 words as GL's 4-4-4-4 and 8-8-8-8 words as R, G, B, A bytes. The
// driver's rows are tightly packed; so are the converted ones.
//
// Use: D3DTexelUpload upload(internalFormat, width, height, format, type, pixels); then
// call GL with upload's fields (unchanged outside the driver's mode or for other types).
#pragma once

#include <stdint.h>

#include "mesa.h"

namespace rc {

class D3DTexelUpload {
 public:
  D3DTexelUpload(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                 const void* pixels);
  ~D3DTexelUpload();

  GLint internalFormat;
  GLenum format;
  GLenum type;
  const void* pixels;
  // Whether the fields describe converted texels (uploaded with rows of alignment 1).
  bool converted = false;

  D3DTexelUpload(const D3DTexelUpload&) = delete;
  D3DTexelUpload& operator=(const D3DTexelUpload&) = delete;

 private:
  uint8_t* buffer_ = nullptr;
};

}  // namespace rc
