// The source colour of a pixel: paint, image under the image mode, colour
// transform.
#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"

namespace {

bool IsPremultipliedFlags(int flags) {
  return (flags & LV_COLOR_PREMULTIPLIED) != 0;
}

// A gradient's ramp colour, premultiplied for drawing.
lvColor GradientColor(const lvPixelPipe& pipe, lvNumber g, lvNumber f, int checkLine) {
  // f is the width of the pixel's footprint on the ramp; with f at 0, ColorRamp takes a point
  // sample instead of a box average.
  lvColor c = pipe.ColorRamp(g, f);
  const int expected = pipe.GetPaint()->rampPremultiplied
                           ? (LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED)
                           : LV_COLOR_NONLINEAR;
  DEBUGCHK_LINE(c.GetFlags() == expected, checkLine);
  // The ramp may have been interpolated without premultiplication, yet SourceColor checks at its
  // end that the colour is premultiplied.
  c.Premultiply();
  return c;
}

}  // namespace

// Entries 0 to 3 of colorTransform scale r, g, b and a, and entries 4 to 7 are added afterwards: a
// channel of 0.5 with scale 1.5 and offset 0.125 becomes 0.875. A disabled transform leaves c
// untouched, flags included.
void lvPixelPipe::ColorTransform(lvColor& c) const {
  if (!colorTransformEnabled)
    return;
  c.Unpremultiply();
  c.LuminanceToRGB();
  lvNumber* channels[4] = {&c.r, &c.g, &c.b, &c.a};
  for (int i = 0; i < 4; ++i)
    *channels[i] = *channels[i] * colorTransform[i] + colorTransform[i + 4];
  // Clamping has to come before premultiplying: a channel of 1.5 times an alpha of 0.5 gives 0.75,
  // which no longer shows that it was out of range.
  c.Clamp();
  c.Premultiply();
}

// Gradients and patterns are evaluated at the pixel centre, so pixel 3 is taken at 3.5.
lvColor lvPixelPipe::PaintColor(int x, int y) {
  const lvNumber half = lvNumber::Half;
  const lvNumber px = lvNumber::FromInt(x) + half;
  const lvNumber py = lvNumber::FromInt(y) + half;
  lvNumber g;
  lvNumber f;
  switch (paint->type) {
    case VG_PAINT_TYPE_COLOR:
      return paint->drawColor;
    case VG_PAINT_TYPE_LINEAR_GRADIENT:
      LinearGradient(px, py, g, f);
      return GradientColor(*this, g, f, 1029);
    case VG_PAINT_TYPE_RADIAL_GRADIENT:
      RadialGradient(px, py, g, f);
      return GradientColor(*this, g, f, 1039);
    default: {
      DEBUGCHK_LINE(paint->type == VG_PAINT_TYPE_PATTERN, 1045);
      if (paint->pattern == NULL)
        return paint->drawColor;
      lvColor c;
      lvImage::Sample(paint->pattern, c, px, py, surfaceToPaint, imageQuality, paint->tilingMode,
                      tileFillColor);
      return c;
    }
  }
}

// ar, ag and ab receive the alpha that applies to each colour channel. They all equal the alpha of
// s before conversion, except in stencil mode, where they can differ.
void lvPixelPipe::SourceColor(int x, int y, int destinationFlags, lvColor& s, lvNumber& ar,
                              lvNumber& ag, lvNumber& ab) {
  DEBUGCHK_LINE(paint != NULL, 1017);
  lvColor p = PaintColor(x, y);
  p.Validate();
  ar = ag = ab = lvNumber::Zero;

  if (image == NULL) {
    s = p;
    ColorTransform(s);
    ar = ag = ab = s.a;
    s.Convert(destinationFlags);
  } else {
    const lvNumber px = lvNumber::FromInt(x) + lvNumber::Half;
    const lvNumber py = lvNumber::FromInt(y) + lvNumber::Half;
    const lvNumber zero = lvNumber::Zero;
    const lvColor transparent(zero, zero, zero, zero, image->GetFormat().flags);
    lvColor in;
    lvImage::Sample(image, in, px, py, surfaceToImage, imageQuality, VG_TILE_PAD, transparent);
    in.Validate();
    if (imageMode == VG_DRAW_IMAGE_NORMAL) {
      s = in;
      ColorTransform(s);
      ar = ag = ab = s.a;
      s.Convert(destinationFlags);
    } else if (imageMode == VG_DRAW_IMAGE_MULTIPLY) {
      // The product keeps the flags of the image colour, so a luminance image must become RGB
      // first or the result of a coloured paint would still be marked as luminance.
      if (!p.IsLuminance() && in.IsLuminance())
        in.LuminanceToRGB();
      DEBUGCHK_LINE(surfaceToPaint.IsAffine(), 1095);
      in.r = in.r * p.r;
      in.g = in.g * p.g;
      in.b = in.b * p.b;
      in.a = in.a * p.a;
      s = in;
      ColorTransform(s);
      ar = ag = ab = s.a;
      s.Convert(destinationFlags);
    } else {
      DEBUGCHK_LINE(imageMode == VG_DRAW_IMAGE_STENCIL, 1113);
      if ((destinationFlags & LV_COLOR_LUMINANCE) && !in.IsLuminance()) {
        const lvNumber l =
            lvNumber::LumaRed * in.r + lvNumber::LumaGreen * in.g + lvNumber::LumaBlue * in.b;
        in.r = in.g = in.b = lvMinNumber(l, in.a);
      }
      DEBUGCHK_LINE(surfaceToPaint.IsAffine(), 1118);
      // The colour transform acts on the paint alone here; the image only weights the converted
      // result.
      s = p;
      ColorTransform(s);
      s.Convert(destinationFlags);
      // Each colour channel of the stencil image scales the paint's alpha
      // for that channel alone.
      ar = s.a * in.r;
      ag = s.a * in.g;
      ab = s.a * in.b;
      // The per-channel alphas had to be formed first, because s.a is overwritten below: paint
      // alpha 0.5 with in.r 0.5 and in.a 1 gives ar 0.25 while s.a stays 0.5.
      s.r = s.r * in.r;
      s.g = s.g * in.g;
      s.b = s.b * in.b;
      s.a = s.a * in.a;
    }
  }
  DEBUGCHK_LINE(IsPremultipliedFlags(s.GetFlags()), 1146);
  s.Validate();
}
