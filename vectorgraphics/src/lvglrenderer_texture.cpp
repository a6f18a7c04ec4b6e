// The GL renderer's paint textures built on the CPU: the colour-ramp texture
// of a linear gradient (one row, mapped by a texture matrix) and the texture
// of paint colours evaluated over the surface pixels a shape covers (radial
// gradients, patterns), cached in the paint under their keys. Image textures
// are in lvglrenderer_image.cpp.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvglrenderer.h"
#include "lvimage.h"
#include "lvimageresidency.h"
#include "lvmemory.h"
#include "lvpaint.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"

namespace {

const int kMaxRampTexels = 1024;
const int kMaxAreaSide = 256;

// lvIntSqrt64 of w^2 + h^2 as an int (sides beyond the int range are capped).
int Diagonal(int w, int h) {
  const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(w) * w) +
                       static_cast<uint64_t>(static_cast<int64_t>(h) * h);
  const uint64_t root = lvIntSqrt64(sum);
  return root > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(root);
}

// When the colour transform only scales within [0, 1], GL applies it as the
// current colour with GL_MODULATE and the texels are built without it. The
// scales act on the colour's own values, as the pixel pipe's transform does:
// they are taken in the target's colour space, then premultiplied with the
// texels when GL blends.
bool HandTransformToGL(lvGLDraw& draw) {
  const lvPixelPipe* pipe = draw.pipe;
  if (!pipe->colorTransformEnabled || !lvGLTransformOnlyScales(*pipe))
    return false;
  draw.rasterizer->textureEnvModulate = true;
  lvColor c(pipe->colorTransform[0], pipe->colorTransform[1], pipe->colorTransform[2],
            pipe->colorTransform[3], draw.targetFlags & LV_COLOR_NONLINEAR);
  c.Convert(draw.targetFlags);
  glColor4x(c.r.Raw(), c.g.Raw(), c.b.Raw(), c.a.Raw());
  return true;
}

lvPaintTextureKey PaintKey(const lvGLDraw& draw, lvPaintTextureBranch branch, int size) {
  lvPaintTextureKey key;
  key.tileColor = draw.pipe->GetTileFillColor();
  key.matrix = draw.pipe->GetSurfaceToPaintMatrix();
  key.size = size;
  key.modulate = draw.rasterizer->textureEnvModulate ? 1 : 0;
  key.colorTransformEnabled = draw.pipe->colorTransformEnabled;
  key.colorTransform = draw.pipe->colorTransform;
  key.branch = branch;
  key.targetFlags = draw.targetFlags;
  return key;
}

// A paint colour as a texel: transformed unless GL does it, then in the
// target flags.
uint32_t PaintTexel(const lvGLDraw& draw, lvColor c, bool transformByGL) {
  if (!transformByGL)
    draw.pipe->ColorTransform(c);
  c.Convert(draw.targetFlags);
  return lvGLPackTexel32(draw, c);
}

// Gradient parameter of the ramp texel i of n (reflect: forwards, then back),
// taken at the texel's centre: GL's linear filter reproduces a texel's value at
// its centre, so the parameter there is what the texture coordinate says and a
// pad spread reaches its end colours.
lvNumber RampParameter(int i, int n, bool reflect) {
  const lvNumber centre = lvNumber::FromInt(2 * i + 1) / lvNumber::FromInt(2 * n);
  if (!reflect)
    return centre;
  const lvNumber g = centre * lvNumber::Two;
  return g <= lvNumber::One ? g : lvNumber::Two - g;
}

// The texture matrix that makes a x + b y + c, over q, the gradient parameter
// of a vertex (0 at the start point, 1 at the end): the parameter's plane in
// the strip's space, as the pixel pipe has it.
bool RampTextureMatrix(const lvGLDraw& draw, bool reflect, GLfixed words[16]) {
  int64_t a, b, c;
  if (!draw.pipe->LinearGradientPlane(&a, &b, &c))
    return false;
  for (int i = 0; i < 16; ++i)
    words[i] = 0;
  words[0] = lvSatFromWide(a).Raw();
  words[4] = lvSatFromWide(b).Raw();
  words[12] = lvSatFromWide(c).Raw();
  words[15] = reflect ? 2 * 0x10000 : 0x10000;
  return true;
}

// Builds (or reuses) the ramp texture of n texels; false when it cannot be had.
bool BindRampTexture(lvGLDraw& draw, int n, bool reflect, bool transformByGL) {
  lvPaint* paint = draw.paint;
  const lvPaintTextureKey key = PaintKey(draw, LV_PAINT_TEXTURE_RAMP, n);
  const int quality = draw.pipe->GetImageQuality();
  if (!paint->IsTextureCacheValid(quality, draw.blendMode, key)) {
    uint32_t* texels = lvNewArray<uint32_t>(static_cast<size_t>(n));
    DEBUGCHK_LINE(texels != NULL, reflect ? 1044 : 1200);
    if (texels == NULL)
      return false;
    for (int i = 0; i < n; ++i) {
      lvColor c = draw.pipe->ColorRamp(RampParameter(i, n, reflect), lvNumber::Zero);
      c.Premultiply();
      texels[i] = PaintTexel(draw, c, transformByGL);
    }
    const GLuint name = lvGLUploadRGBA(texels, n, 1);
    lvDeleteArray(texels);
    paint->SetTextureCache(name, quality, draw.blendMode, key);
  }
  glBindTexture(GL_TEXTURE_2D, paint->GetTextureName());
  return true;
}

}  // namespace

bool lvGLTransformOnlyScales(const lvPixelPipe& pipe) {
  if (!pipe.colorTransformEnabled)
    return true;
  for (int i = 0; i < 4; ++i) {
    if (pipe.colorTransform[i] < lvNumber::Zero || pipe.colorTransform[i] > lvNumber::One)
      return false;
    if (pipe.colorTransform[i + 4] != lvNumber::Zero)
      return false;
  }
  return true;
}

lvColor lvRasterizer::PaintColorAt(const lvPaint* paint, const lvVector2& p) const {
  lvNumber g, footprint;
  switch (paint->type) {
    case VG_PAINT_TYPE_COLOR:
      return paint->drawColor;
    case VG_PAINT_TYPE_LINEAR_GRADIENT:
    case VG_PAINT_TYPE_RADIAL_GRADIENT: {
      const bool linear = paint->type == VG_PAINT_TYPE_LINEAR_GRADIENT;
      if (linear)
        pipe->LinearGradient(p.x, p.y, g, footprint);
      else
        pipe->RadialGradient(p.x, p.y, g, footprint);
      lvColor c = pipe->ColorRamp(g, footprint);
      DEBUGCHK_LINE(c.IsPremultiplied() == (paint->rampPremultiplied != 0), linear ? 456 : 465);
      c.Premultiply();
      return c;
    }
    case VG_PAINT_TYPE_PATTERN: {
      if (paint->pattern == NULL)
        return paint->drawColor;
      lvColor c;
      // Sampled as the software route samples it, so that a pattern shows the
      // same pixels on both routes.
      lvImage::Sample(paint->pattern, c, p.x, p.y, pipe->GetSurfaceToPaintMatrix(),
                      pipe->GetImageQuality(), paint->tilingMode, pipe->GetTileFillColor());
      return c;
    }
    default:
      DEBUGCHK_LINE(false, 471);
      return paint->drawColor;
  }
}

void lvGLDrawRampTexture(lvGLDraw& draw) {
  lvRasterizer& r = *draw.rasterizer;
  // One texel per surface pixel along the footprint's diagonal.
  const lvRect area = lvGLStripFootprint(r, false);
  const int length = lvNextPowerOfTwo(Diagonal(area.width, area.height));
  int n = length < kMaxRampTexels ? length : kMaxRampTexels;
  const int spread = draw.paint->spreadMode;
  const bool reflect = spread == VG_COLOR_RAMP_SPREAD_REFLECT;
  GLfixed textureMatrix[16];
  if (!RampTextureMatrix(draw, reflect, textureMatrix) ||
      (textureMatrix[0] == 0 && textureMatrix[4] == 0)) {
    // One parameter over the whole strip: a flat colour.
    lvGLDrawFlatColor(draw);
    return;
  }
  const bool transformByGL = HandTransformToGL(draw);
  if (reflect)
    n = 2 * n < kMaxRampTexels ? 2 * n : kMaxRampTexels;
  if (!BindRampTexture(draw, n, reflect, transformByGL))
    return;

  const GLfixed wrap = spread == VG_COLOR_RAMP_SPREAD_PAD ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  const bool drawn = lvGLDrawMappedStrip(draw, textureMatrix, wrap, GL_LINEAR);
  DEBUGCHK_LINE(drawn, 1309);
}

void lvGLDrawPaintArea(lvGLDraw& draw) {
  lvRasterizer& r = *draw.rasterizer;
  // The texels cover what the surface shows of the strip, one per pixel up to
  // the side limit.
  const lvRect area = lvGLStripFootprint(r, true);
  if (area.IsEmpty())
    return;
  const lvGLSurfaceGrid grid = lvGLFitSurfaceGrid(area, kMaxAreaSide);
  const bool transformByGL = HandTransformToGL(draw);
  lvPaint* paint = draw.paint;
  lvPaintTextureKey key = PaintKey(draw, LV_PAINT_TEXTURE_AREA, grid.columns);
  key.rows = grid.rows;
  key.place = lvGLTexturePlace(r, grid);
  if (paint->pattern != NULL)
    key.patternStamp = paint->pattern->GetPixelGeneration();
  const int quality = draw.pipe->GetImageQuality();
  if (!paint->IsTextureCacheValid(quality, draw.blendMode, key)) {
    lvGLSurfaceSampler sampler(draw);
    if (!sampler.Valid())
      return;
    const size_t count = static_cast<size_t>(grid.columns) * grid.rows;
    uint32_t* texels = lvNewArray<uint32_t>(count);
    DEBUGCHK_LINE(texels != NULL, 1435);
    if (texels == NULL)
      return;
    for (int j = 0; j < grid.rows; ++j)
      for (int i = 0; i < grid.columns; ++i) {
        lvVector2 p;
        const lvColor c = sampler.PipePoint(lvGLTexelCentre(grid, i, j), &p)
                              ? r.PaintColorAt(paint, p)
                              : lvColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                                        lvNumber::Zero, LV_COLOR_PREMULTIPLIED);
        texels[static_cast<size_t>(j) * grid.columns + i] = PaintTexel(draw, c, transformByGL);
      }
    const GLuint name = lvGLUploadRGBA(texels, grid.columns, grid.rows);
    lvDeleteArray(texels);
    paint->SetTextureCache(name, quality, draw.blendMode, key);
  }
  glBindTexture(GL_TEXTURE_2D, paint->GetTextureName());
  lvGLDrawOverSurface(draw, grid);
}
