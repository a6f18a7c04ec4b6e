// Client pixel memory as the image entry points see it.
#pragma once

#include "lvimage.h"
#include "lvpixelformat.h"

// Whether client data suits the format: formats of 16 or more bits per pixel
// need data aligned to their pixel size; narrower ones need no alignment.
bool lvIsPixelDataAligned(const void* data, int format);

// A temporary image over client memory, holding one reference for its life.
//
// How to use:
//   lvClientPixels client(data, stride, format, width, height);
//   if (!client.Image()) -> out of memory, nothing was made;
//   ... copy to or from client.Image() ...
// The image is released and deleted when `client` goes out of scope. Negative
// strides pass through: rows then run backwards in memory.
class lvClientPixels {
 public:
  lvClientPixels(void* data, int stride, int format, int width, int height);
  ~lvClientPixels();
  lvClientPixels(const lvClientPixels&) = delete;
  lvClientPixels& operator=(const lvClientPixels&) = delete;

  lvImage* Image() const { return image; }

 private:
  lvImage* image;
};
