// The GL renderer's textures built on the CPU: the colour-ramp texture of a
// linear gradient (one row, mapped by a texture matrix), the square texture of
// evaluated paint colours (radial gradients, patterns), and image textures,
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
const int kMaxSquareSide = 256;

// lvIntSqrt64 of w^2 + h^2 as an int (sides beyond the int range are capped).
int Diagonal(int w, int h) {
  const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(w) * w) +
                       static_cast<uint64_t>(static_cast<int64_t>(h) * h);
  const uint64_t root = lvIntSqrt64(sum);
  return root > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(root);
}

// When the colour transform only scales within [0, 1], GL applies it as the
// current colour with GL_MODULATE and the texels are built without it.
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
            pipe->colorTransform[3], 0);
  c.Convert(draw.targetFlags);
  glColor4x(c.r.Raw(), c.g.Raw(), c.b.Raw(), c.a.Raw());
  return true;
}

lvPaintTextureKey PaintKey(const lvGLDraw& draw, int size) {
  lvPaintTextureKey key;
  key.tileColor = draw.pipe->GetTileFillColor();
  key.matrix = draw.pipe->GetSurfaceToPaintMatrix();
  key.size = size;
  key.modulate = draw.rasterizer->textureEnvModulate ? 1 : 0;
  key.colorTransformEnabled = draw.pipe->colorTransformEnabled;
  key.colorTransform = draw.pipe->colorTransform;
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

GLuint UploadRGBA(const void* texels, int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return name;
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

// The texture matrix that makes a x + b y + c the gradient parameter of a
// vertex (0 at the start point, 1 at the end), over q.
bool RampTextureMatrix(const lvGLDraw& draw, bool reflect, GLfixed words[16]) {
  lvMatrix3 paintToSurface = draw.pipe->GetSurfaceToPaintMatrix();
  const bool inverted = paintToSurface.Invert();
  DEBUGCHK_LINE(inverted, 1323);
  const lvVector2 p0 = lvTransformPoint(paintToSurface, draw.paint->linearStart);
  const lvVector2 p1 = lvTransformPoint(paintToSurface, draw.paint->linearEnd);
  const int64_t dx = p1.x.RawWide() - p0.x.RawWide();
  const int64_t dy = p1.y.RawWide() - p0.y.RawWide();
  const int64_t d = ((dx * dx) >> 16) + ((dy * dy) >> 16);
  if (d == 0)
    return false;
  const int64_t nx = p0.x.Negate().RawWide(), ny = p0.y.Negate().RawWide();
  const int64_t c = lvfixed::WrapShl64(((nx * dx) >> 16) + ((ny * dy) >> 16), 16) / d;
  for (int i = 0; i < 16; ++i)
    words[i] = 0;
  words[0] = lvfixed::Low32(lvfixed::WrapShl64(dx, 16) / d);
  words[4] = lvfixed::Low32(lvfixed::WrapShl64(dy, 16) / d);
  words[12] = lvfixed::Low32(c);
  words[15] = reflect ? 2 * 0x10000 : 0x10000;
  return true;
}

// Builds (or reuses) the ramp texture of n texels; false when it cannot be had.
bool BindRampTexture(lvGLDraw& draw, int n, bool reflect, bool transformByGL) {
  lvPaint* paint = draw.paint;
  const lvPaintTextureKey key = PaintKey(draw, n);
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
    const GLuint name = UploadRGBA(texels, n, 1);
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
      lvImage::Sample(paint->pattern, c, p.x, p.y, pipe->GetSurfaceToPaintMatrix(),
                      VG_IMAGE_QUALITY_NONANTIALIASED, paint->tilingMode, pipe->GetTileFillColor());
      return c;
    }
    default:
      DEBUGCHK_LINE(false, 471);
      return paint->drawColor;
  }
}

void lvGLDrawRampTexture(lvGLDraw& draw) {
  lvRasterizer& r = *draw.rasterizer;
  int x, y, w, h;
  lvVertexBounds(r.vertexData, 2 * r.vertexCount, &x, &y, &w, &h);
  const int length = lvNextPowerOfTwo(Diagonal(w, h));
  int n = length < kMaxRampTexels ? length : kMaxRampTexels;
  const int spread = draw.paint->spreadMode;
  const bool reflect = spread == VG_COLOR_RAMP_SPREAD_REFLECT;
  GLfixed textureMatrix[16];
  if (!RampTextureMatrix(draw, reflect, textureMatrix)) {
    // End points that meet in the strip's space: the flat end colour.
    lvGLDrawFlatColor(draw);
    return;
  }
  const bool transformByGL = HandTransformToGL(draw);
  if (reflect)
    n = 2 * n < kMaxRampTexels ? 2 * n : kMaxRampTexels;
  if (!BindRampTexture(draw, n, reflect, transformByGL))
    return;

  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, r.textureEnvModulate ? GL_MODULATE : GL_REPLACE);
  const GLfixed wrap = spread == VG_COLOR_RAMP_SPREAD_PAD ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // The texture coordinates are the vertices themselves.
  GLfixed* coordinates = lvNewArray<GLfixed>(2 * static_cast<size_t>(r.vertexCount));
  DEBUGCHK_LINE(coordinates != NULL, 1309);
  if (coordinates != NULL) {
    for (int i = 0; i < 2 * r.vertexCount; ++i)
      coordinates[i] = r.vertexData[i];
    glTexCoordPointer(2, GL_FIXED, 0, coordinates);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FIXED, 0, r.vertexData);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixx(textureMatrix);
    lvLoadGLModelview(draw.context, r.glMatrix);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, r.vertexCount);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  lvDeleteArray(coordinates);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void lvGLDrawSquareTexture(lvGLDraw& draw) {
  lvRasterizer& r = *draw.rasterizer;
  int x, y, w, h;
  lvVertexBounds(r.vertexData, 2 * r.vertexCount, &x, &y, &w, &h);
  int n = lvNextPowerOfTwo(Diagonal(w, h));
  int cell = 1;
  if (n > kMaxSquareSide) {
    cell = n / kMaxSquareSide;
    n = kMaxSquareSide;
  }
  const bool transformByGL = HandTransformToGL(draw);
  lvPaint* paint = draw.paint;
  const lvPaintTextureKey key = PaintKey(draw, n);
  const int quality = draw.pipe->GetImageQuality();
  if (!paint->IsTextureCacheValid(quality, draw.blendMode, key)) {
    uint32_t* texels = lvNewArray<uint32_t>(static_cast<size_t>(n) * n);
    DEBUGCHK_LINE(texels != NULL, 1435);
    if (texels == NULL)
      return;
    const lvNumber half = lvNumber::Half;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const lvVector2 p(lvNumber::FromInt(x) + half + lvNumber::FromInt(i * cell),
                          lvNumber::FromInt(y) + half + lvNumber::FromInt(j * cell));
        texels[j * n + i] = PaintTexel(draw, r.PaintColorAt(paint, p), transformByGL);
      }
    const GLuint name = UploadRGBA(texels, n, n);
    lvDeleteArray(texels);
    paint->SetTextureCache(name, quality, draw.blendMode, key);
  }
  glBindTexture(GL_TEXTURE_2D, paint->GetTextureName());
  r.DrawTexturedStrip(paint->GetTextureName(), x, y, n * cell, n * cell, false, lvNumber::One,
                      lvNumber::One);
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

// One converted texel of the image branches.
lvColor ImageTexel(const lvGLDraw& draw, lvGLImageBranch branch, lvColor sample) {
  const int surfaceFlags = draw.surface.flags;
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
      sample.Convert(draw.targetFlags);
      if (sample.IsPremultiplied())
        sample.Unpremultiply();
      if (!(surfaceFlags & LV_COLOR_NONLINEAR)) {
        sample.r = lvLinearToSRGB(sample.r);
        sample.g = lvLinearToSRGB(sample.g);
        sample.b = lvLinearToSRGB(sample.b);
      }
      if (surfaceFlags & LV_COLOR_PREMULTIPLIED)
        sample.Premultiply();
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

// The current colour of the modulated branches: the paint colour in the
// target flags, its colour encoding matched to the image's.
void SetModulateColor(lvGLDraw& draw, lvGLImageBranch branch) {
  draw.rasterizer->textureEnvModulate = true;
  lvColor c = draw.paint->drawColor;
  c.Convert(draw.targetFlags);
  const bool surfacePremultiplied = draw.surface.IsPremultiplied();
  if (surfacePremultiplied)
    c.Unpremultiply();
  if (!draw.image->GetFormat().IsNonLinear()) {
    c.r = lvLinearToSRGB(c.r);
    c.g = lvLinearToSRGB(c.g);
    c.b = lvLinearToSRGB(c.b);
  }
  if (surfacePremultiplied)
    c.Premultiply();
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
  const int quality = pipe->GetImageQuality();
  const bool transform = pipe->colorTransformEnabled != 0;
  if (!image->IsTextureCacheValid(quality, draw.blendMode, transform, pipe->colorTransform)) {
    const lvPixelFormat& f = image->GetFormat();
    const bool sixteen = f.format == VG_sRGB_565;
    const bool direct = f.flags == draw.targetFlags && !transform && image->HasStorage() &&
                        (sixteen || IsRedTopFormat(f.format) || IsRedLowFormat(f.format));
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
    image->SetTextureCache(name, quality, draw.blendMode, transform, pipe->colorTransform);
  }
  glBindTexture(GL_TEXTURE_2D, image->GetTextureName());
  r.DrawTexturedStrip(image->GetTextureName(), x, y, w, h, true,
                      lvNumber::FromInt(image->GetWidth()) / lvNumber::FromInt(tw),
                      lvNumber::FromInt(image->GetHeight()) / lvNumber::FromInt(th));
}
