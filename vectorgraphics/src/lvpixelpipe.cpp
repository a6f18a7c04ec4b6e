// Construction and set-up of the pixel pipe.
#include "lvpixelpipe.h"

#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvimage.h"

lvPixelPipe::lvPixelPipe()
    : colorTransformEnabled(0),
      drawable(NULL),
      image(NULL),
      paint(NULL),
      blendMode(VG_BLEND_SRC_OVER),
      imageMode(VG_DRAW_IMAGE_NORMAL),
      imageQuality(VG_IMAGE_QUALITY_FASTER),
      tileFillColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                    LV_COLOR_NONLINEAR) {
  // masking is left for the draw body: it sets it before the first pixel.
  for (int i = 0; i < 4; ++i) {
    // Scale one and bias zero make the identity transform.
    colorTransform[i] = lvNumber::One;
    colorTransform[i + 4] = lvNumber::Zero;
  }
}

void lvPixelPipe::SetDrawable(lvDrawable* target) {
  DEBUGCHK_LINE(target != NULL, 231);
  drawable = target;
}

void lvPixelPipe::SetBlendMode(int mode) {
  DEBUGCHK_LINE(mode >= VG_BLEND_SRC && mode <= VG_BLEND_ADDITIVE, 244);
  blendMode = mode;
}

// A NULL image selects drawing without one, but the mode must still be one of the three listed
// values. The pointer is only stored, so the image has to outlive its use by the pipe.
void lvPixelPipe::SetImage(lvImage* drawnImage, int mode) {
  DEBUGCHK_LINE(mode == VG_DRAW_IMAGE_NORMAL || mode == VG_DRAW_IMAGE_MULTIPLY ||
                    mode == VG_DRAW_IMAGE_STENCIL,
                269);
  image = drawnImage;
  imageMode = mode;
}

void lvPixelPipe::SetImageQuality(int quality) {
  DEBUGCHK_LINE(quality == VG_IMAGE_QUALITY_NONANTIALIASED || quality == VG_IMAGE_QUALITY_FASTER ||
                    quality == VG_IMAGE_QUALITY_BETTER,
                307);
  imageQuality = quality;
}

// The colour keeps the colour space it came in until SetPaint converts it. A call after SetPaint
// would therefore leave it outside the pattern's space.
void lvPixelPipe::SetTileFillColor(const lvColor& c) {
  tileFillColor = c;
  tileFillColor.Clamp();
}

// The conversion changes tileFillColor in place, from whatever space it is in to that of the new
// pattern. Paints without a pattern leave it alone.
void lvPixelPipe::SetPaint(lvPaint* currentPaint) {
  paint = currentPaint ? currentPaint : &defaultPaint;
  // The sampler uses the fill colour as a texel of the pattern.
  if (paint->pattern != NULL)
    tileFillColor.Convert(paint->pattern->GetFormat().flags);
}

// All eight values are copied even when the transform is disabled, so the array must always be
// complete.
void lvPixelPipe::SetColorTransform(bool enabled, const lvNumber values[8]) {
  colorTransformEnabled = enabled ? 1 : 0;
  for (int i = 0; i < 8; ++i)
    colorTransform[i] = values[i];
}
