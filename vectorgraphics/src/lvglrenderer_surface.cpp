// Textures laid over the surface: the strip's footprint in surface pixels, the
// grid of texels over it, evaluation of the pipe at surface pixel centres, and
// the draw that maps the texture onto the grid through a texture matrix.
//
// A texel that covers one surface pixel is evaluated at that pixel's centre,
// exactly where the software route evaluates the pixel, and is drawn unfiltered,
// so such a texture shows what the software route computes. Larger cells (a
// footprint beyond the side limit) hold the value at their centre, where GL's
// linear filter reproduces it.
#include <VG/openvg.h>
#include <math.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvglrenderer.h"
#include "lvimage.h"
#include "lvimageresidency.h"
#include "lvpaint.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"

namespace {

const double kCoordinateLimit = 536870912.0;  // 2^29: extents stay within an int

double Clamped(double v) {
  return v < -kCoordinateLimit ? -kCoordinateLimit : (v > kCoordinateLimit ? kCoordinateLimit : v);
}

bool IsIdentity(const lvMatrix3& m) {
  return lvMatricesEqual(m, lvMatrix3());
}

// Saturates a 64-bit raw value into a GLfixed word.
GLfixed SatFixed(int64_t raw) {
  return lvSatFromWide(raw).Raw();
}

}  // namespace

lvRect lvGLStripFootprint(const lvRasterizer& r, bool visible) {
  const lvMatrix3& m = r.glMatrix;
  double e[3][3];
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      e[row][column] = m[row][column].RawWide() / 65536.0;
  double minX = kCoordinateLimit, minY = kCoordinateLimit;
  double maxX = -kCoordinateLimit, maxY = -kCoordinateLimit;
  bool unbounded = false;
  for (int i = 0; i < r.vertexCount; ++i) {
    const double x = r.vertexData[2 * i] / 65536.0, y = r.vertexData[2 * i + 1] / 65536.0;
    const double w = e[2][0] * x + e[2][1] * y + e[2][2];
    if (!(w > 0)) {
      unbounded = true;
      break;
    }
    const double sx = (e[0][0] * x + e[0][1] * y + e[0][2]) / w;
    const double sy = (e[1][0] * x + e[1][1] * y + e[1][2]) / w;
    minX = sx < minX ? sx : minX;
    maxX = sx > maxX ? sx : maxX;
    minY = sy < minY ? sy : minY;
    maxY = sy > maxY ? sy : maxY;
  }
  lvRect area;
  if (unbounded || r.vertexCount <= 0) {
    area = lvRect(0, 0, r.viewportWidth, r.viewportHeight);
  } else {
    const int x0 = static_cast<int>(floor(Clamped(minX)));
    const int y0 = static_cast<int>(floor(Clamped(minY)));
    const int x1 = static_cast<int>(ceil(Clamped(maxX)));
    const int y1 = static_cast<int>(ceil(Clamped(maxY)));
    area = lvRect(x0, y0, x1 - x0, y1 - y0);
  }
  if (visible)
    area.Intersect(lvRect(0, 0, r.viewportWidth, r.viewportHeight));
  return area;
}

lvGLSurfaceGrid lvGLFitSurfaceGrid(const lvRect& area, int maxSide) {
  lvGLSurfaceGrid grid;
  grid.x = area.x;
  grid.y = area.y;
  grid.cell = 1;
  for (;;) {
    grid.columns = lvNextPowerOfTwo((area.width + grid.cell - 1) / grid.cell);
    grid.rows = lvNextPowerOfTwo((area.height + grid.cell - 1) / grid.cell);
    if (grid.columns <= maxSide && grid.rows <= maxSide)
      return grid;
    grid.cell *= 2;
  }
}

lvVector2 lvGLTexelCentre(const lvGLSurfaceGrid& grid, int i, int j) {
  const int64_t cell = grid.cell;
  const int64_t x = ((grid.x + i * cell) << 16) + (cell << 15);
  const int64_t y = ((grid.y + j * cell) << 16) + (cell << 15);
  return lvVector2(lvSatFromWide(x), lvSatFromWide(y));
}

lvTexturePlace lvGLTexturePlace(const lvRasterizer& r, const lvGLSurfaceGrid& grid) {
  lvTexturePlace place;
  place.stripMatrix = r.glMatrix;
  place.originX = grid.x;
  place.originY = grid.y;
  place.cell = grid.cell;
  return place;
}

lvGLSurfaceSampler::lvGLSurfaceSampler(lvGLDraw& draw)
    : pipe(draw.pipe),
      savedPaint(draw.pipe->GetSurfaceToPaintMatrix()),
      savedImage(draw.pipe->GetSurfaceToImageMatrix()),
      surfaceToStrip(draw.rasterizer->glMatrix),
      surfaceToImage(savedImage),
      valid(true),
      swapped(false) {
  if (IsIdentity(surfaceToStrip))
    return;
  valid = surfaceToStrip.Invert();
  if (!valid)
    return;
  surfaceToImage = savedImage * surfaceToStrip;
  if (!surfaceToStrip.IsAffine())
    return;
  pipe->SetSurfaceToPaintMatrix(savedPaint * surfaceToStrip);
  pipe->SetSurfaceToImageMatrix(savedImage * surfaceToStrip);
  swapped = true;
}

lvGLSurfaceSampler::~lvGLSurfaceSampler() {
  if (!swapped)
    return;
  pipe->SetSurfaceToPaintMatrix(savedPaint);
  pipe->SetSurfaceToImageMatrix(savedImage);
}

bool lvGLSurfaceSampler::PipePoint(const lvVector2& surfacePoint, lvVector2* out) const {
  if (swapped || IsIdentity(surfaceToStrip)) {
    *out = surfacePoint;
    return true;
  }
  const lvVector3 p =
      surfaceToStrip.Transform(lvVector3(surfacePoint.x, surfacePoint.y, lvNumber::One));
  if (p.z <= lvNumber::Zero)
    return false;
  *out = lvVector2(p.x / p.z, p.y / p.z);
  return true;
}

lvColor lvGLSurfaceSampler::SampleImage(lvImage* image, const lvVector2& surfacePoint) const {
  const lvNumber zero = lvNumber::Zero;
  const int flags = image->GetFormat().flags;
  const lvVector3 p =
      surfaceToImage.Transform(lvVector3(surfacePoint.x, surfacePoint.y, lvNumber::One));
  if (p.z <= zero)
    return lvColor(zero, zero, zero, zero, flags | LV_COLOR_PREMULTIPLIED);
  lvColor c;
  lvImage::Sample(image, c, surfacePoint.x, surfacePoint.y, surfaceToImage, pipe->GetImageQuality(),
                  VG_TILE_PAD, lvColor(zero, zero, zero, zero, flags));
  return c;
}

void lvGLDrawOverSurface(lvGLDraw& draw, const lvGLSurfaceGrid& grid) {
  // Texture matrix: glMatrix, then the grid's rectangle onto [0, 1]. The
  // fourth row keeps glMatrix's w, so GL divides a projective mapping itself.
  const lvMatrix3& m = draw.rasterizer->glMatrix;
  const int64_t width = static_cast<int64_t>(grid.columns) * grid.cell;
  const int64_t height = static_cast<int64_t>(grid.rows) * grid.cell;
  GLfixed words[16] = {};
  for (int c = 0; c < 3; ++c) {
    const int64_t w = m[2][c].RawWide();
    const int column = c == 2 ? 3 : c;  // the strip has no z
    words[4 * column] = SatFixed((m[0][c].RawWide() - grid.x * w) / width);
    words[4 * column + 1] = SatFixed((m[1][c].RawWide() - grid.y * w) / height);
    words[4 * column + 3] = m[2][c].Raw();
  }
  words[10] = 0x10000;
  lvGLDrawMappedStrip(draw, words, GL_CLAMP_TO_EDGE, grid.cell == 1 ? GL_NEAREST : GL_LINEAR);
}
