// The GL renderer's work against a copy of the framebuffer: the copy itself,
// the composed texture (image modes that GL cannot express and the blend
// modes that need the destination, blended per texel on the CPU) and the
// masking composite that mixes the pixels from before and after a draw by
// the drawable's mask.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvglrenderer.h"
#include "lvimage.h"
#include "lvimageresidency.h"
#include "lvmemory.h"
#include "lvpaint.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"

namespace {

const int kMaxComposedSide = 1024;

// Reads the whole viewport into `pixels` (width x height 16-bit pixels).
void ReadViewport(const lvGLDraw& draw, uint16_t* pixels) {
  const lvGLTransferFormat t = lvChooseGLTransferFormat(draw.surface);
  glFinish();
  glReadPixels(0, 0, draw.rasterizer->viewportWidth, draw.rasterizer->viewportHeight, t.format,
               t.type, pixels);
}

int Clamp(int v, int limit) {
  return v < 0 ? 0 : (v >= limit ? limit - 1 : v);
}

// The saved destination at a surface point, premultiplied in the working
// flags. A point outside the viewport takes the nearest pixel of the copy:
// GL clips such texels, but linear filtering still mixes them into the
// pixels along the edge.
lvColor Destination(const lvGLDraw& draw, const lvVector2& p) {
  const lvRasterizer& r = *draw.rasterizer;
  if (r.viewportWidth <= 0 || r.viewportHeight <= 0)
    return lvColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                   draw.workingFlags);
  const int x = Clamp(p.x.Raw() / 0x10000, r.viewportWidth);
  const int y = Clamp(p.y.Raw() / 0x10000, r.viewportHeight);
  lvColor d;
  d.Unpack(draw.framebuffer[static_cast<size_t>(y) * r.viewportWidth + x], draw.surface);
  d.Convert(draw.workingFlags);
  return d;
}

lvNumber Min(lvNumber a, lvNumber b) {
  return a < b ? a : b;
}
lvNumber Max(lvNumber a, lvNumber b) {
  return a > b ? a : b;
}

// The source colour of a composed texel with the alpha of each colour channel.
struct Source {
  lvColor s;
  lvNumber ar, ag, ab;
};

lvColor PaintAt(const lvGLDraw& draw, const lvVector2& p) {
  const lvColor paint = draw.rasterizer->PaintColorAt(draw.paint, p);
  DEBUGCHK_LINE(!paint.IsLuminance() || (paint.r == paint.g && paint.g == paint.b), 2506);
  return paint;
}

// The source at surface point `centre`, whose point in the pipe's space is p.
Source ComposeSource(const lvGLDraw& draw, const lvGLSurfaceSampler& sampler,
                     const lvVector2& centre, const lvVector2& p) {
  Source out;
  lvColor& s = out.s;
  const bool affine = draw.pipe->GetSurfaceToPaintMatrix().IsAffine();
  if (draw.image == NULL) {
    s = draw.rasterizer->PaintColorAt(draw.paint, p);
    draw.pipe->ColorTransform(s);
    s.Convert(draw.workingFlags);
  } else if (draw.imageMode == VG_DRAW_IMAGE_NORMAL) {
    s = sampler.SampleImage(draw.image, centre);
    draw.pipe->ColorTransform(s);
    s.Convert(draw.workingFlags);
  } else if (draw.imageMode == VG_DRAW_IMAGE_MULTIPLY) {
    lvColor sample = sampler.SampleImage(draw.image, centre);
    const lvColor paint = PaintAt(draw, p);
    if (!paint.IsLuminance() && sample.IsLuminance())
      sample.Convert(sample.GetFlags() & ~LV_COLOR_LUMINANCE);
    DEBUGCHK_LINE(affine, 2516);
    // Channel by channel, the image colour as sampled: the product stays in
    // the image's colour space, as the pixel pipe has it.
    s = sample;
    s.r = paint.r * sample.r;
    s.g = paint.g * sample.g;
    s.b = paint.b * sample.b;
    s.a = paint.a * sample.a;
    draw.pipe->ColorTransform(s);
    s.Convert(draw.workingFlags);
  } else {
    lvColor sample = sampler.SampleImage(draw.image, centre);
    lvColor paint = PaintAt(draw, p);
    if ((draw.targetFlags & LV_COLOR_LUMINANCE) && !sample.IsLuminance()) {
      const lvNumber luma = sample.r * lvNumber::LumaRed + sample.g * lvNumber::LumaGreen +
                            sample.b * lvNumber::LumaBlue;
      sample.r = sample.g = sample.b = Min(luma, sample.a);
    }
    DEBUGCHK_LINE(affine, 2532);
    draw.pipe->ColorTransform(paint);
    paint.Convert(draw.workingFlags);
    out.ar = paint.a * sample.r;
    out.ag = paint.a * sample.g;
    out.ab = paint.a * sample.b;
    s = paint;
    s.r = paint.r * sample.r;
    s.g = paint.g * sample.g;
    s.b = paint.b * sample.b;
    s.a = paint.a * sample.a;
    return out;
  }
  out.ar = out.ag = out.ab = s.a;
  return out;
}

// Blends the source with the saved destination (at surface point p) where the
// blend mode needs it.
void BlendWithDestination(const lvGLDraw& draw, const lvVector2& p, Source& src) {
  lvColor& s = src.s;
  const bool stencil = draw.image != NULL && draw.imageMode == VG_DRAW_IMAGE_STENCIL;
  const int mode = draw.blendMode;
  const lvNumber one = lvNumber::One;
  if (stencil && mode == VG_BLEND_DST_IN) {
    // GL multiplies the destination by these.
    s.r = src.ar;
    s.g = src.ag;
    s.b = src.ab;
    return;
  }
  const bool needs = (stencil && mode == VG_BLEND_SRC_OVER) ||
                     (mode == VG_BLEND_MULTIPLY && draw.readBack) || mode == VG_BLEND_DARKEN ||
                     mode == VG_BLEND_LIGHTEN;
  if (!needs || draw.framebuffer == NULL)
    return;
  const lvColor d = Destination(draw, p);
  lvNumber* sc[3] = {&s.r, &s.g, &s.b};
  const lvNumber dc[3] = {d.r, d.g, d.b};
  const lvNumber ac[3] = {src.ar, src.ag, src.ab};
  for (int k = 0; k < 3; ++k) {
    const lvNumber c = *sc[k];
    switch (mode) {
      case VG_BLEND_SRC_OVER:
        *sc[k] = c + dc[k] * (one - ac[k]);
        break;
      case VG_BLEND_MULTIPLY:
        *sc[k] = c * (one - d.a + dc[k]) + dc[k] * (one - ac[k]);
        break;
      case VG_BLEND_DARKEN:
        *sc[k] = Min(c + dc[k] * (one - ac[k]), dc[k] + c * (one - d.a));
        break;
      default:  // VG_BLEND_LIGHTEN
        *sc[k] = Max(c + dc[k] * (one - ac[k]), dc[k] + c * (one - d.a));
        break;
    }
  }
  s.a = mode == VG_BLEND_LIGHTEN ? d.a + s.a * (one - d.a) : s.a + d.a * (one - s.a);
}

}  // namespace

uint16_t* lvGLSaveFramebuffer(const lvGLDraw& draw) {
  const lvRasterizer& r = *draw.rasterizer;
  uint16_t* copy = lvNewArray<uint16_t>(static_cast<size_t>(r.viewportWidth) * r.viewportHeight);
  if (copy != NULL)
    ReadViewport(draw, copy);
  return copy;
}

void lvGLDrawComposedTexture(lvGLDraw& draw) {
  lvRasterizer& r = *draw.rasterizer;
  // One texel per surface pixel that shows the strip (up to the side limit),
  // so images are composed at the resolution they are seen at and the
  // destination under them is read pixel by pixel.
  const lvRect area = lvGLStripFootprint(r, true);
  if (area.IsEmpty())
    return;
  const lvGLSurfaceGrid grid = lvGLFitSurfaceGrid(area, kMaxComposedSide);
  lvGLSurfaceSampler sampler(draw);
  if (!sampler.Valid())
    return;
  uint32_t* texels = lvNewArray<uint32_t>(static_cast<size_t>(grid.columns) * grid.rows);
  DEBUGCHK_LINE(texels != NULL, 2454);
  if (texels == NULL)
    return;
  const bool unpremultiplyDstIn = draw.image != NULL && draw.imageMode == VG_DRAW_IMAGE_STENCIL &&
                                  draw.blendMode == VG_BLEND_DST_IN && !draw.surface.HasAlpha() &&
                                  !draw.surface.IsPremultiplied();
  for (int i = 0; i < grid.columns; ++i)
    for (int j = 0; j < grid.rows; ++j) {
      const size_t at = static_cast<size_t>(j) * grid.columns + i;
      const lvVector2 centre = lvGLTexelCentre(grid, i, j);
      lvVector2 p;
      if (!sampler.PipePoint(centre, &p)) {
        texels[at] = 0;
        continue;
      }
      Source src = ComposeSource(draw, sampler, centre, p);
      BlendWithDestination(draw, centre, src);
      src.s.Convert(draw.targetFlags);
      if (unpremultiplyDstIn)
        src.s.Unpremultiply();
      texels[at] = lvGLPackTexel32(draw, src.s);
    }
  GLuint name = lvGLUploadRGBA(texels, grid.columns, grid.rows);
  lvDeleteArray(texels);
  lvGLDrawOverSurface(draw, grid);
  glDeleteTextures(1, &name);
}

void lvGLMaskingComposite(lvGLDraw& draw) {
  const lvRasterizer& r = *draw.rasterizer;
  const int w = r.viewportWidth, h = r.viewportHeight;
  const int tw = lvNextPowerOfTwo(w), th = lvNextPowerOfTwo(h);
  lvSampleBuffer* maskBuffer = draw.context->drawDrawable->GetMaskBuffer();
  if (maskBuffer == NULL)
    return;
  const lvImage* mask = maskBuffer->GetImage();
  uint16_t* after = lvNewArray<uint16_t>(static_cast<size_t>(w) * h);
  uint16_t* texels = lvNewArray<uint16_t>(static_cast<size_t>(tw) * th);
  if (after == NULL || texels == NULL) {
    lvDeleteArray(after);
    lvDeleteArray(texels);
    return;
  }
  lvMemSet(texels, 0, static_cast<size_t>(tw) * th * 2);
  ReadViewport(draw, after);
  const lvNumber one = lvNumber::One;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const size_t at = static_cast<size_t>(y) * w + x;
      lvNumber m;
      mask->ReadMaskValue(m, x, y);
      // Where the mask is 0 or 1 the pixel is taken unchanged: the round trip
      // through the mixing colour space is not exact and would alter pixels
      // the mask leaves alone.
      if (m == lvNumber::Zero || m == one) {
        texels[static_cast<size_t>(y) * tw + x] = m == one ? after[at] : draw.framebuffer[at];
        continue;
      }
      lvColor before, now;
      before.Unpack(draw.framebuffer[at], draw.surface);
      now.Unpack(after[at], draw.surface);
      const int flags = before.IsLuminance() ? 6 : 2;
      before.Convert(flags);
      now.Convert(flags);
      lvColor mixed = before * (one - m) + now * m;
      mixed.Convert(draw.surface.flags);
      texels[static_cast<size_t>(y) * tw + x] = static_cast<uint16_t>(mixed.Pack(draw.surface));
    }
  lvDeleteArray(after);
  const lvGLTransferFormat t = lvChooseGLTransferFormat(draw.surface);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, t.format, tw, th, 0, t.format, t.type, texels);
  lvDeleteArray(texels);

  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glEnable(GL_TEXTURE_2D);
  const GLfixed one16 = 0x10000;
  const GLfixed coordinates[8] = {0, one16, 0, 0, one16, one16, one16, 0};
  const GLfixed vertices[8] = {0,
                               lvGLFixedFromInt(th),
                               0,
                               0,
                               lvGLFixedFromInt(tw),
                               lvGLFixedFromInt(th),
                               lvGLFixedFromInt(tw),
                               0};
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FIXED, 0, coordinates);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FIXED, 0, vertices);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &name);
}
