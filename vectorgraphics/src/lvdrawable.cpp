// lvDrawable: construction, counts and the mask buffer made on first use.
#include "lvdrawable.h"

#include <VG/openvg.h>

#include "lvcolor.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvsamplebuffer.h"

lvDrawable::lvDrawable(lvSampleBuffer* color, int bits)
    : refCount(0),
      colorBuffer(color),
      maskBuffer(NULL),
      maskBits(bits),
      width(color->GetWidth()),
      height(color->GetHeight()),
      samples(color->GetSamples()),
      stencilStep(0) {
  colorBuffer->AddRef();
}

bool lvDrawable::IsValidMaskBits(int bits) {
  return bits == 0 || bits == 1 || bits == 4 || bits == 8;
}

lvDrawable* lvDrawable::Adopt(lvSampleBuffer* color, int bits) {
  if (color == NULL)
    return NULL;
  lvDrawable* drawable = new lvDrawable(color, bits);
  if (drawable == NULL) {
    delete color;
    return NULL;
  }
  return drawable;
}

lvDrawable* lvDrawable::Create(const lvPixelFormat& format, int w, int h, int s, int bits) {
  DEBUGCHK(w >= 1 && h >= 1 && s >= 1 && s <= LV_MAX_BUFFER_SAMPLES);
  DEBUGCHK(IsValidMaskBits(bits));
  return Adopt(lvSampleBuffer::CreateSurfaceBuffer(format, w, h, s, false), bits);
}

lvDrawable* lvDrawable::WrapImage(lvImage* image, int bits) {
  DEBUGCHK(IsValidMaskBits(bits));
  DEBUGCHK(image != NULL);
  if (image == NULL)
    return NULL;
  return Adopt(lvSampleBuffer::WrapImage(image), bits);
}

lvDrawable::~lvDrawable() {
  DEBUGCHK(refCount == 0);
  if (colorBuffer->Release() == 0)
    delete colorBuffer;
  if (maskBuffer != NULL && maskBuffer->Release() == 0)
    delete maskBuffer;
}

int lvDrawable::Release() {
  --refCount;
  DEBUGCHK(refCount >= 0);
  return refCount;
}

int lvDrawable::GetWidth() const {
  return colorBuffer->GetWidth();
}

int lvDrawable::GetHeight() const {
  return colorBuffer->GetHeight();
}

int lvDrawable::GetSamples() const {
  return colorBuffer->GetSamples();
}

const lvPixelFormat& lvDrawable::GetFormat() const {
  return colorBuffer->GetFormat();
}

lvSampleBuffer* lvDrawable::GetMaskBuffer() {
  if (maskBuffer != NULL || maskBits == 0)
    return maskBuffer;
  const int format = maskBits == 4 ? VG_A_4 : (maskBits == 8 ? VG_A_8 : VG_A_1);
  lvSampleBuffer* mask =
      lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(format), width, height, samples);
  if (mask == NULL)
    return NULL;
  mask->AddRef();
  // Full coverage in every sample of every pixel.
  const lvColor full(lvNumber::One, lvNumber::One, lvNumber::One, lvNumber::One,
                     LV_COLOR_NONLINEAR);
  lvImage* image = mask->GetImage();
  image->ClearSoftware(full, 0, 0, image->GetWidth(), image->GetHeight());
  maskBuffer = mask;
  return maskBuffer;
}
