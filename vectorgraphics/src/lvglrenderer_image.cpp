// The GL renderer's image textures: an image drawn as it is, or multiplied
// by the paint colour (GL modulates by its current colour), cached in the
// image under its key.
//
// The texture lies on the image's own texels when GL's sampling of them gives
// what the software route's sampler gives: unfiltered, or bilinear when the
// texels are linear in the image's premultiplied colours (then filtering them
// equals converting the filtered colour). Texel centres are on the image's
// half-integer points and GL clamps at the texture's edges, so only the
// padding up to the power-of-two sides needs the edge texels repeated. Every
// other case (the best quality's weighted average over mipmaps, translucent
// texels stored unpremultiplied, a change of colour space, a clamping colour
// transform) lays the texture on the surface pixels the image covers, each
// sampled on the CPU as the software route samples it.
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

// Side limit of a texture laid on the surface: a surface up to this size
// gets one texel per pixel.
const int kMaxSurfaceSide = 1024;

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

// Repeats the last column of the w x h texels into the columns up to tw and
// the last row into the rows up to th, so that linear filtering at the
// image's far edges meets the edge texel itself, as the software route's
// padded edges have it.
template <typename Texel>
void RepeatEdges(Texel* texels, int w, int h, int tw, int th) {
  if (w <= 0 || h <= 0)
    return;
  for (int j = 0; j < h; ++j) {
    Texel* row = texels + static_cast<size_t>(j) * tw;
    for (int i = w; i < tw; ++i)
      row[i] = row[w - 1];
  }
  const Texel* last = texels + static_cast<size_t>(h - 1) * tw;
  for (int j = h; j < th; ++j)
    lvMemCopy(texels + static_cast<size_t>(j) * tw, last, static_cast<size_t>(tw) * sizeof(Texel));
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
    for (int j = 0; j < h; ++j)
      lvMemCopy(buffer + static_cast<size_t>(j) * tw, image->PixelAddress(0, j),
                static_cast<size_t>(w) * 2);
    RepeatEdges(buffer, w, h, tw, th);
    *texels = *owned = buffer;
    return true;
  }
  uint32_t* buffer = lvNewArray<uint32_t>(static_cast<size_t>(tw) * th);
  if (buffer == NULL)
    return false;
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
  RepeatEdges(buffer, w, h, tw, th);
  *texels = *owned = buffer;
  return true;
}

// The luminance step of the modulated branches: a grey sample under a colour
// paint is taken as RGB.
void DropLuminance(lvColor& sample, const lvColor& paintColor) {
  if (!paintColor.IsLuminance() && sample.IsLuminance())
    sample.Convert(sample.GetFlags() & ~LV_COLOR_LUMINANCE);
}

// One converted texel of the image branches, from the image's premultiplied
// colour. The modulated branches serve images in the target's colour space
// only, so a conversion to the target flags changes the premultiplication
// alone.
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

// Whether converting to the target flags maps the image's colours linearly:
// the same transfer curve, and no luminance formed from non-linear values.
bool LinearColorSpaceChange(int imageFlags, int targetFlags) {
  if ((imageFlags & LV_COLOR_NONLINEAR) != (targetFlags & LV_COLOR_NONLINEAR))
    return false;
  return !(targetFlags & LV_COLOR_LUMINANCE) || (imageFlags & LV_COLOR_LUMINANCE) ||
         !(imageFlags & LV_COLOR_NONLINEAR);
}

// Whether the branch's texels are a linear function of the image's
// premultiplied colour, so that GL's bilinear filter of the texels equals
// the texel of the software route's bilinear sample. Translucent texels must
// then stay premultiplied: GL blends them premultiplied, while an
// unpremultiplied texel (no GL blending, or the opaque destination-in rule)
// is a quotient by the alpha.
bool TexelsFilterLinearly(const lvGLDraw& draw, lvGLImageBranch branch) {
  const lvPixelFormat& f = draw.image->GetFormat();
  if (!LinearColorSpaceChange(f.flags, draw.targetFlags))
    return false;
  if (branch == LV_GL_IMAGE_NORMAL && !lvGLTransformOnlyScales(*draw.pipe))
    return false;
  if (f.aBits == 0)
    return true;  // every texel opaque
  return (draw.targetFlags & LV_COLOR_PREMULTIPLIED) && !lvGLOpaqueDestinationIn(draw);
}

// The image's texels converted for the branch into a tw x th buffer, edges
// repeated into the padding; NULL when the buffer cannot be had.
void* ConvertedImageTexels(const lvGLDraw& draw, lvGLImageBranch branch, int tw, int th,
                           bool sixteen) {
  lvImage* image = draw.image;
  const size_t count = static_cast<size_t>(tw) * th;
  uint16_t* texels16 = sixteen ? lvNewArray<uint16_t>(count) : NULL;
  uint32_t* texels32 = sixteen ? NULL : lvNewArray<uint32_t>(count);
  if (texels16 == NULL && texels32 == NULL)
    return NULL;
  const lvColor fill(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                     image->GetFormat().flags);
  const int w = image->GetWidth(), h = image->GetHeight();
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      lvColor texel;
      lvImage::FetchTexel(image, texel, i, j, 0, VG_TILE_PAD, fill);
      const lvColor c = ImageTexel(draw, branch, texel);
      const size_t at = static_cast<size_t>(j) * tw + i;
      if (sixteen)
        texels16[at] = lvGLPackTexel16(draw, c);
      else
        texels32[at] = lvGLPackTexel32(draw, c);
    }
  if (sixteen) {
    RepeatEdges(texels16, w, h, tw, th);
    return texels16;
  }
  RepeatEdges(texels32, w, h, tw, th);
  return texels32;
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

// What every image texture's key holds.
lvImageTextureKey BaseKey(const lvGLDraw& draw, lvGLImageBranch branch, lvGLImageLayout layout) {
  const lvPixelPipe* pipe = draw.pipe;
  lvImageTextureKey key;
  key.quality = pipe->GetImageQuality();
  key.blendMode = draw.blendMode;
  key.colorTransform = pipe->colorTransformEnabled != 0;
  key.values = pipe->colorTransform;
  key.branch = branch;
  key.targetFlags = draw.targetFlags;
  key.layout = layout;
  return key;
}

// Builds the texture on the image's texels (unless cached) and draws the
// strip with it, unfiltered or filtered linearly.
void DrawOnTexels(lvGLDraw& draw, lvGLImageBranch branch, bool filtered) {
  lvRasterizer& r = *draw.rasterizer;
  lvImage* image = draw.image;
  int x, y, w, h;
  lvVertexBounds(r.vertexData, 2 * r.vertexCount, &x, &y, &w, &h);
  int tw = lvNextPowerOfTwo(image->GetWidth());
  int th = lvNextPowerOfTwo(image->GetHeight());
  if (branch == LV_GL_IMAGE_NORMAL) {
    tw = tw < 2 ? 2 : tw;
    th = th < 2 ? 2 : th;
  }
  lvImageTextureKey key = BaseKey(draw, branch, LV_GL_IMAGE_ON_TEXELS);
  key.width = tw;
  key.height = th;
  if (!image->IsTextureCacheValid(key)) {
    const lvPixelFormat& f = image->GetFormat();
    const bool transform = draw.pipe->colorTransformEnabled != 0;
    // 5-6-5 texels hold what the conversion gives only while it keeps the
    // colour space and the alpha of 1.
    const bool sixteen = f.format == VG_sRGB_565 && !transform &&
                         (f.flags & LV_COLOR_NONLINEAR) == (draw.targetFlags & LV_COLOR_NONLINEAR);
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
      owned = ConvertedImageTexels(draw, branch, tw, th, sixteen);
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
  r.DrawTexturedStrip(image->GetTextureName(), x, y, w, h, !filtered,
                      lvNumber::FromInt(image->GetWidth()) / lvNumber::FromInt(tw),
                      lvNumber::FromInt(image->GetHeight()) / lvNumber::FromInt(th));
}

// Builds the texture on the surface pixels the strip covers (unless cached),
// each texel the branch's texel of the image sampled at the pixel's centre,
// and draws the strip with it.
void DrawOnSurface(lvGLDraw& draw, lvGLImageBranch branch) {
  lvRasterizer& r = *draw.rasterizer;
  lvImage* image = draw.image;
  const lvRect area = lvGLStripFootprint(r, true);
  if (area.IsEmpty())
    return;
  const lvGLSurfaceGrid grid = lvGLFitSurfaceGrid(area, kMaxSurfaceSide);
  lvImageTextureKey key = BaseKey(draw, branch, LV_GL_IMAGE_ON_SURFACE);
  key.width = grid.columns;
  key.height = grid.rows;
  key.place = lvGLTexturePlace(r, grid);
  if (!image->IsTextureCacheValid(key)) {
    lvGLSurfaceSampler sampler(draw);
    if (!sampler.Valid())
      return;
    uint32_t* texels = lvNewArray<uint32_t>(static_cast<size_t>(grid.columns) * grid.rows);
    if (texels == NULL)
      return;
    for (int j = 0; j < grid.rows; ++j)
      for (int i = 0; i < grid.columns; ++i) {
        const lvColor sample = sampler.SampleImage(image, lvGLTexelCentre(grid, i, j));
        texels[static_cast<size_t>(j) * grid.columns + i] =
            lvGLPackTexel32(draw, ImageTexel(draw, branch, sample));
      }
    const GLuint name = lvGLUploadRGBA(texels, grid.columns, grid.rows);
    lvDeleteArray(texels);
    image->SetTextureCache(name, key);
  }
  glBindTexture(GL_TEXTURE_2D, image->GetTextureName());
  lvGLDrawOverSurface(draw, grid);
}

}  // namespace

void lvGLDrawImageTexture(lvGLDraw& draw, lvGLImageBranch branch) {
  if (branch != LV_GL_IMAGE_NORMAL)
    SetModulateColor(draw, branch);
  const int quality = draw.image->GetAllowedQuality() & draw.pipe->GetImageQuality();
  const bool filtered = (quality & (VG_IMAGE_QUALITY_FASTER | VG_IMAGE_QUALITY_BETTER)) != 0;
  if ((quality & VG_IMAGE_QUALITY_BETTER) || (filtered && !TexelsFilterLinearly(draw, branch)))
    DrawOnSurface(draw, branch);
  else
    DrawOnTexels(draw, branch, filtered);
}
