// Client pixel memory: alignment rule and the temporary image over it.
#include "lvapi_pixeldata.h"

#include "lvapiframe.h"
#include "lvdebug.h"

// Tests client memory against the alignment its pixel format needs, and wraps that memory in an
// lvImage whose reference is held from constructor to destructor.
bool lvIsPixelDataAligned(const void* data, int format) {
  DEBUGCHK(lvIsValidImageFormat(format));
  if (!lvIsValidImageFormat(format))
    return false;
  int bitsPerPixel = lvPixelFormat::FromImageFormat(format).bitsPerPixel;
  if (bitsPerPixel < 16)
    return true;
  return lvIsAligned(data, bitsPerPixel / 8);
}

lvClientPixels::lvClientPixels(void* data, int stride, int format, int width, int height)
    : image(lvImage::WrapMemory(lvPixelFormat::FromImageFormat(format), width, height, stride,
                                data)) {
  if (image)
    image->AddRef();
}

lvClientPixels::~lvClientPixels() {
  // Only dropping the last reference deletes the wrapper; a null image is skipped.
  if (image && image->Release() == 0)
    delete image;
}
