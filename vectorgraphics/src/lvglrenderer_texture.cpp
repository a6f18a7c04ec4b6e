// The GL renderer's textures built on the CPU: the colour-ramp texture of a
// linear gradient (one row, mapped by a texture matrix), the texture of paint
// colours evaluated over the surface pixels a shape covers (radial gradients,
// patterns), and image textures,
// drawn as they are or multiplied by the paint colour. Paint textures are
// cached in the paint and image textures in the image, under their keys.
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
  if (!pipe->colorTransformEnabled)
    return false;
  for (int i = 0; i < 4; ++i) {
    if (pipe->colorTransform[i] < lvNumber::Zero || pipe->colorTransform[i] > lvNumber::One)
      return false;
    if (pipe->colorTransform[i + 4] != lvNumber::Zero)
      return false;
  }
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
  key.stripMatrix = r.glMatrix;
  key.originX = grid.x;
  key.originY = grid.y;
  key.cell = grid.cell;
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

namespace {

bool IsRedTopFormat(int f) {
  return f == VG_sRGBX_8888 || f == VG_sRGBA_8888 || f == VG_sRGBA_8888_PRE || f == VG_lRGBX_8888 ||
         f == VG_lRGBA_8888 || f == VG_lRGBA_8888_PRE;
}

bool IsRedLowFormat(int f) {
  return f == VG_sXBGR_8888 || f == VG_sABGR_8888 || f == VG_sABGR_8888_PRE || f == VG_lXBGR_8888 ||
         f == VG_lABGR_8888 || f == VG_lABGR_8888_PRE;
}

uint32_t ReadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The image's pixels copied without conversion. Sets *texels to the buffer to
// upload (the image's own memory when its sides already fit) and *owned when
// it was allocated here. False when a buffer was needed and not had.
bool DirectImageTexels(const lvImage* image, int tw, int th, const void** texels, void** owned) {
  const lvPixelFormat& f = image->GetFormat();
  const int w = image->GetWidth(), h = image->GetHeight();
  const bool exact = w == tw && h == th && image->GetStride() == w * (f.bitsPerPixel / 8) &&
                     image->PixelAddress(0, 1) == image->PixelAddress(0, 0) + image->GetStride();
  if (exact && !IsRedTopFormat(f.format)) {
    *texels = image->PixelAddress(0, 0);
    *owned = NULL;
    return true;
  }
  if (f.format == VG_sRGB_565) {
    uint16_t* buffer = lvNewArray<uint16_t>(static_cast<size_t>(tw) * th);
    if (buffer == NULL)
      return false;
    lvMemSet(buffer, 0, static_cast<size_t>(tw) * th * 2);
    for (int j = 0; j < h; ++j)
      lvMemCopy(buffer + static_cast<size_t>(j) * tw, image->PixelAddress(0, j),
                static_cast<size_t>(w) * 2);
    *texels = *owned = buffer;
    return true;
  }
  uint32_t* buffer = lvNewArray<uint32_t>(static_cast<size_t>(tw) * th);
  if (buffer == NULL)
    return false;
  lvMemSet(buffer, 0, static_cast<size_t>(tw) * th * 4);
  const bool redTop = IsRedTopFormat(f.format);
  for (int j = 0; j < h; ++j) {
    const uint8_t* row = image->PixelAddress(0, j);
    uint8_t* out = reinterpret_cast<uint8_t*>(buffer + static_cast<size_t>(j) * tw);
    if (!redTop) {
      lvMemCopy(out, row, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int i = 0; i < w; ++i) {
      const uint32_t word = ReadWord(row + 4 * i);
      const bool transparent = f.aBits != 0 && (word & 0xFF) == 0;
      const uint32_t texel = transparent ? 0 : word;
      out[4 * i] = static_cast<uint8_t>(texel >> 24);
      out[4 * i + 1] = static_cast<uint8_t>(texel >> 16);
      out[4 * i + 2] = static_cast<uint8_t>(texel >> 8);
      out[4 * i + 3] = static_cast<uint8_t>(texel);
    }
  }
  *texels = *owned = buffer;
  return true;
}

// The luminance step of the modulated branches: a grey sample under a colour
// paint is taken as RGB.
void DropLuminance(lvColor& sample, const lvColor& paintColor) {
  if (!paintColor.IsLuminance() && sample.IsLuminance())
    sample.Convert(sample.GetFlags() & ~LV_COLOR_LUMINANCE);
}

// One converted texel of the image branches. The modulated branches serve
// images in the target's colour space only, so a conversion to the target
// flags changes the premultiplication alone.
lvColor ImageTexel(const lvGLDraw& draw, lvGLImageBranch branch, lvColor sample) {
  switch (branch) {
    case LV_GL_IMAGE_NORMAL:
      draw.pipe->ColorTransform(sample);
      sample.Convert(draw.targetFlags);
      break;
    case LV_GL_IMAGE_MULTIPLY:
      DropLuminance(sample, draw.paint->drawColor);
      DEBUGCHK_LINE(draw.pipe->GetSurfaceToPaintMatrix().IsAffine(), 2054);
      sample.Convert(draw.targetFlags);
      break;
    case LV_GL_IMAGE_STENCIL:
      DropLuminance(sample, draw.paint->drawColor);
      DEBUGCHK_LINE(draw.pipe->GetSurfaceToPaintMatrix().IsAffine(), 2352);
      // GL multiplies the paint colour by the texel and blends the product as
      // the source, premultiplied whenever the target is. Under the opaque
      // destination-in rule the pipe's d x (paint alpha x image colour) comes
      // out unpremultiplied by paint alpha x image alpha: d x the image's
      // unpremultiplied colour.
      sample.Convert(draw.targetFlags);
      if (lvGLOpaqueDestinationIn(draw))
        sample.Unpremultiply();
      break;
  }
  return sample;
}

// The image's pixels sampled through the surface-to-image matrix and
// converted; NULL when the buffer cannot be had.
void* ConvertedImageTexels(const lvGLDraw& draw, lvGLImageBranch branch, int x, int y, int tw,
                           int th, bool sixteen) {
  lvImage* image = draw.image;
  const size_t count = static_cast<size_t>(tw) * th;
  void* buffer = sixteen ? static_cast<void*>(lvNewArray<uint16_t>(count))
                         : static_cast<void*>(lvNewArray<uint32_t>(count));
  if (buffer == NULL)
    return NULL;
  lvMemSet(buffer, 0, count * (sixteen ? 2 : 4));
  const lvColor fill(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                     image->GetFormat().flags);
  const lvNumber half = lvNumber::Half;
  const int w = image->GetWidth(), h = image->GetHeight();
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      lvColor sample;
      lvImage::Sample(image, sample, lvNumber::FromInt(x) + half + lvNumber::FromInt(i),
                      lvNumber::FromInt(y) + half + lvNumber::FromInt(j),
                      draw.pipe->GetSurfaceToImageMatrix(), draw.pipe->GetImageQuality(),
                      VG_TILE_PAD, fill);
      const lvColor c = ImageTexel(draw, branch, sample);
      const size_t at = static_cast<size_t>(j) * tw + i;
      if (sixteen)
        static_cast<uint16_t*>(buffer)[at] = lvGLPackTexel16(draw, c);
      else
        static_cast<uint32_t*>(buffer)[at] = lvGLPackTexel32(draw, c);
    }
  return buffer;
}

// The current colour of the modulated branches. Multiply mode multiplies the
// image by the paint colour's own (sRGB) values; stencil mode by the paint
// colour in the target's colour space, and under DST_IN GL takes the
// per-channel alphas (paint alpha x image colour) as the source colour.
void SetModulateColor(lvGLDraw& draw, lvGLImageBranch branch) {
  draw.rasterizer->textureEnvModulate = true;
  lvColor c = draw.paint->drawColor;
  if (branch == LV_GL_IMAGE_MULTIPLY)
    c.Convert(LV_COLOR_NONLINEAR | (draw.targetFlags & LV_COLOR_PREMULTIPLIED));
  else
    c.Convert(draw.targetFlags);
  if (lvGLOpaqueDestinationIn(draw))
    c.a = c.a > lvNumber::Zero ? lvNumber::One : lvNumber::Zero;
  if (branch == LV_GL_IMAGE_STENCIL && draw.blendMode == VG_BLEND_DST_IN)
    c.r = c.g = c.b = c.a;
  glColor4x(c.r.Raw(), c.g.Raw(), c.b.Raw(), c.a.Raw());
}

}  // namespace

void lvGLDrawImageTexture(lvGLDraw& draw, lvGLImageBranch branch) {
  lvRasterizer& r = *draw.rasterizer;
  lvImage* image = draw.image;
  int x, y, w, h;
  lvVertexBounds(r.vertexData, 2 * r.vertexCount, &x, &y, &w, &h);
  int tw = lvNextPowerOfTwo(image->GetWidth());
  int th = lvNextPowerOfTwo(image->GetHeight());
  if (branch == LV_GL_IMAGE_NORMAL) {
    tw = tw < 2 ? 2 : tw;
    th = th < 2 ? 2 : th;
  } else {
    SetModulateColor(draw, branch);
  }
  const lvPixelPipe* pipe = draw.pipe;
  const bool transform = pipe->colorTransformEnabled != 0;
  lvImageTextureKey key;
  key.quality = pipe->GetImageQuality();
  key.blendMode = draw.blendMode;
  key.colorTransform = transform;
  key.values = pipe->colorTransform;
  key.branch = branch;
  key.width = tw;
  key.height = th;
  key.targetFlags = draw.targetFlags;
  if (!image->IsTextureCacheValid(key)) {
    const lvPixelFormat& f = image->GetFormat();
    const bool sixteen = f.format == VG_sRGB_565;
    // Pixels copied as they are skip the opaque destination-in rule.
    const bool direct = f.flags == draw.targetFlags && !transform && image->HasStorage() &&
                        (sixteen || IsRedTopFormat(f.format) || IsRedLowFormat(f.format)) &&
                        !(lvGLOpaqueDestinationIn(draw) && f.aBits != 0);
    const void* texels = NULL;
    void* owned = NULL;
    if (direct) {
      if (!DirectImageTexels(image, tw, th, &texels, &owned))
        return;
    } else {
      owned = ConvertedImageTexels(draw, branch, x, y, tw, th, sixteen);
      texels = owned;
      if (owned == NULL)
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (sixteen)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    if (owned != NULL)
      lvMemFree(owned);
    image->SetTextureCache(name, key);
  }
  glBindTexture(GL_TEXTURE_2D, image->GetTextureName());
  r.DrawTexturedStrip(image->GetTextureName(), x, y, w, h, true,
                      lvNumber::FromInt(image->GetWidth()) / lvNumber::FromInt(tw),
                      lvNumber::FromInt(image->GetHeight()) / lvNumber::FromInt(th));
}
