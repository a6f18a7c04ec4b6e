#include "lvdrawimage.h"

#include <VG/openvg.h>
#include <stdint.h>

#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvglrenderer.h"
#include "lvimage.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"
#include "lvvecmat.h"

namespace {

// The image's rectangle as homogeneous points, in the order the software
// route walks its sides: (0, 0), (0, h), (w, h), (w, 0).
void ImageCorners(const lvImage* image, lvVector3 corners[4]) {
  const lvNumber w = lvNumber::FromInt(image->GetWidth());
  const lvNumber h = lvNumber::FromInt(image->GetHeight());
  corners[0].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  corners[1].Set(lvNumber::Zero, h, lvNumber::One);
  corners[2].Set(w, h, lvNumber::One);
  corners[3].Set(w, lvNumber::Zero, lvNumber::One);
}

// Maps the corners through m and divides by the third coordinate. False when
// a corner lands on or behind the eye (third coordinate <= 0).
bool ProjectCorners(const lvMatrix3& m, lvVector3 corners[4]) {
  for (int i = 0; i < 4; ++i) {
    corners[i] = m.Transform(corners[i]);
    if (corners[i].z <= lvNumber::Zero)
      return false;
  }
  for (int i = 0; i < 4; ++i)
    corners[i] *= lvNumber::One / corners[i].z;
  return true;
}

// The corners mapped through m in double, as raw 16.16 values held in 64
// bits (far beyond the surface they are only clamped). False when a corner
// lands on or behind the eye. *fits tells whether every corner, and every
// term that forms it, stays in the 16.16 range, where ProjectCorners gives
// them exactly.
bool WideCorners(const lvMatrix3& m, const lvVector3 corners[4], int64_t out[4][2], bool* fits) {
  const double kLimit = 1.0e15;  // raw; far outside any surface, safe to clamp to
  auto clamp = [&](double v) { return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v); };
  *fits = true;
  for (int i = 0; i < 4; ++i) {
    double h[3];
    for (int row = 0; row < 3; ++row) {
      h[row] = (m[row][0].RawWide() * static_cast<double>(corners[i].x.Raw()) +
                m[row][1].RawWide() * static_cast<double>(corners[i].y.Raw())) /
                   65536.0 +
               m[row][2].RawWide();
      if (!(h[row] > INT32_MIN && h[row] < INT32_MAX))
        *fits = false;
    }
    if (!(h[2] > 0))
      return false;
    for (int axis = 0; axis < 2; ++axis) {
      const double raw = clamp(h[axis] / h[2] * 65536.0);
      if (!(raw > INT32_MIN && raw < INT32_MAX))
        *fits = false;
      out[i][axis] = static_cast<int64_t>(raw);
    }
  }
  return true;
}

// The target's pixels and textures on the side the route draws on.
void PrepareStorage(lvImage* image, lvImage* target, bool useGL) {
  image->SyncStorage(LV_IMAGE_IN_MEMORY, false);
  if (useGL) {
    target->SyncStorage(LV_IMAGE_IN_GL, false);
    return;
  }
  target->SyncStorage(LV_IMAGE_IN_MEMORY, false);
  target->ReleaseTexture();
}

void LoadPipeState(VGContext* context, lvDrawable* drawable) {
  lvPixelPipe& pipe = context->imagePixelPipe;
  pipe.SetTileFillColor(context->tileFillColor);
  pipe.SetPaint(context->fillPaint);
  pipe.SetImageQuality(context->imageQuality);
  pipe.SetBlendMode(context->blendMode);
  pipe.SetDrawable(drawable);
  pipe.SetMasking(context->masking != 0);
  pipe.SetColorTransform(context->colorTransformEnabled != 0, context->colorTransformValues);
}

// Loads the pipe's image and matrices. surfaceToImage and surfaceToPaint come
// in uninverted; false when either is singular.
bool LoadPipeImage(VGContext* context, lvImage* image, lvMatrix3 surfaceToImage,
                   lvMatrix3 surfaceToPaint) {
  if (!surfaceToImage.Invert() || !surfaceToPaint.Invert())
    return false;
  // Paints are evaluated through affine matrices only, so a projective paint
  // matrix leaves the image to be drawn on its own.
  int mode = context->imageMode;
  if (!surfaceToPaint.IsAffine())
    mode = VG_DRAW_IMAGE_NORMAL;
  surfaceToPaint[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  lvPixelPipe& pipe = context->imagePixelPipe;
  pipe.SetImage(image, mode);
  pipe.SetSurfaceToPaintMatrix(surfaceToPaint);
  pipe.SetSurfaceToImageMatrix(surfaceToImage);
  return true;
}

// The GL route: the quad as one strip (0, h), (0, 0), (w, h), (w, 0), which
// GL maps through `matrix`.
void FillStrip(lvRasterizer& rasterizer, const lvVector3 corners[4], const lvMatrix3& matrix,
               VGContext* context, int width, int height) {
  int32_t* vertices = lvNewArray<int32_t>(8);
  if (!vertices)
    return;
  static const int kStripOrder[4] = {1, 0, 2, 3};
  for (int i = 0; i < 4; ++i) {
    vertices[2 * i] = corners[kStripOrder[i]].x.Raw();
    vertices[2 * i + 1] = corners[kStripOrder[i]].y.Raw();
  }
  rasterizer.SetGeometry(vertices, 4, matrix);
  rasterizer.Setup(0, 0, width, height, VG_EVEN_ODD, &context->imagePixelPipe, NULL);
  rasterizer.Fill();
  lvDeleteArray(vertices);
}

// The software route: the quad's four sides as edges.
void FillEdges(lvRasterizer& rasterizer, const lvVector3 corners[4], VGContext* context, int width,
               int height) {
  for (int i = 0; i < 4; ++i) {
    const lvVector3& a = corners[i];
    const lvVector3& b = corners[(i + 1) % 4];
    rasterizer.AddEdge(lvVector2(a.x, a.y), lvVector2(b.x, b.y));
  }
  rasterizer.Setup(0, 0, width, height, VG_EVEN_ODD, &context->imagePixelPipe, NULL);
  rasterizer.Fill();
}

// A quad whose corners lie beyond the number range, pressed onto the edge box
// around the target: as four wide sides on the software route, and as the
// strip tessellated from them where the GL renderer wants surface geometry.
void FillWideQuad(lvRasterizer& rasterizer, const int64_t corners[4][2], VGContext* context,
                  int width, int height) {
  rasterizer.SetEdgeBox(width, height);
  for (int i = 0; i < 4; ++i)
    rasterizer.AddEdgeWide(corners[i], corners[(i + 1) % 4]);
  int32_t* strip = NULL;
  int count = 0;
  if (context->useGL) {
    rasterizer.BuildGeometry(&strip, &count, false, VG_EVEN_ODD);
    rasterizer.SetGeometry(strip, count, lvMatrix3());
  }
  rasterizer.Setup(0, 0, width, height, VG_EVEN_ODD, &context->imagePixelPipe, NULL);
  if (!context->useGL || count != 0)
    rasterizer.Fill();
  if (count != 0)
    lvDeleteArray(strip);
}

}  // namespace

bool lvDrawImageInternal(VGContext* context, lvImage* image, const lvMatrix3& m) {
  lvDrawable* drawable = context->GetDrawDrawable();
  if (!drawable)
    return false;
  lvImage* target = drawable->GetColorBuffer()->GetImage();
  const bool useGL = context->glEnabled && target->GetEGLSurface() != NULL;
  context->useGL = useGL;
  // When the GL renderer blends on the CPU it wants the quad in surface
  // coordinates.
  const bool cpuGeometry =
      useGL && lvGLNeedsReadBack(context->blendMode, target->GetFormat().aBits != 0,
                                 context->imageMode == VG_DRAW_IMAGE_STENCIL);
  const bool surfaceSpace = !useGL || cpuGeometry;

  PrepareStorage(image, target, useGL);

  lvVector3 corners[4];
  ImageCorners(image, corners);
  int64_t wide[4][2];
  bool fits = true;
  if (surfaceSpace && !WideCorners(m, corners, wide, &fits))
    return false;
  if (surfaceSpace && fits && !ProjectCorners(m, corners))
    return false;

  lvRasterizer rasterizer;
  if (context->scissoring)
    rasterizer.SetScissor(context->scissorRects);
  rasterizer.SetupSamples(context->renderingQuality, drawable->GetSamples());

  LoadPipeState(context, drawable);
  // On the software route and with CPU geometry the pipe works in surface
  // space; otherwise GL applies m and the pipe works in image-user space.
  const lvMatrix3 identity;
  const lvMatrix3 surfaceToImage = surfaceSpace ? m : identity;
  const lvMatrix3 surfaceToPaint =
      surfaceSpace ? m * context->fillPaintToUser : context->fillPaintToUser;
  if (!LoadPipeImage(context, image, surfaceToImage, surfaceToPaint))
    return true;

  const int width = drawable->GetWidth();
  const int height = drawable->GetHeight();
  if (!fits)
    FillWideQuad(rasterizer, wide, context, width, height);
  else if (useGL)
    FillStrip(rasterizer, corners, cpuGeometry ? identity : m, context, width, height);
  else
    FillEdges(rasterizer, corners, context, width, height);
  return true;
}
