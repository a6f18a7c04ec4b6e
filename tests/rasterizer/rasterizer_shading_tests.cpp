// The software route's pixel write: covered pixels reach the pixel pipe and
// land in the drawable's pixels, under the drawable's mask; others stay.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "rastertestcontext.h"

using namespace rastertest;

namespace {

TEST_F(RasterTest, FillShadesCoveredPixelsThroughThePipeUnderTheMask) {
  const int w = 16, h = 8;
  lvImage* image = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), w, h, 7);
  ASSERT_NE(image, nullptr);
  lvDrawable* drawable = lvDrawable::WrapImage(image, 8);
  ASSERT_NE(drawable, nullptr);
  // Bound before vgMask below, which takes no drawable argument and works on the current one.
  context->SetDrawDrawable(drawable);
  const lvColor white(lvNumber::One, lvNumber::One, lvNumber::One, lvNumber::One,
                      LV_COLOR_NONLINEAR);
  // White everywhere, so that the opaque black paint shows exactly which pixels were written.
  image->ClearSoftware(white, 0, 0, w, h);
  // The mask is cleared over the left half: nothing may be painted there.
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, 0, 0, w / 2, h);
  ASSERT_EQ(vgGetError(), VG_NO_ERROR);

  lvPixelPipe& pipe = context->pathPixelPipe;
  lvMatrix3 identity;
  identity.SetIdentity();
  pipe.SetDrawable(drawable);
  pipe.SetMasking(true);
  pipe.SetBlendMode(VG_BLEND_SRC);
  pipe.SetImageQuality(VG_IMAGE_QUALITY_FASTER);
  pipe.SetColorTransform(false, context->colorTransformValues);
  pipe.SetTileFillColor(white);
  pipe.SetPaint(nullptr);  // opaque black
  pipe.SetSurfaceToPaintMatrix(identity);

  lvRasterizer r;
  // One sample at the pixel centre makes coverage all or nothing: column 13 (centre 13.5) is
  // inside the right edge at 14, column 14 is not.
  r.SetupSamples(VG_RENDERING_QUALITY_NONANTIALIASED, 1);
  // The two horizontal edges are dropped by AddEdge; the verticals at x = 14 and x = 2 bound the
  // fill.
  r.AddEdge(Point(2, 1), Point(14, 1));
  r.AddEdge(Point(14, 1), Point(14, 6));
  r.AddEdge(Point(14, 6), Point(2, 6));
  r.AddEdge(Point(2, 6), Point(2, 1));
  r.Setup(0, 0, w, h, VG_EVEN_ODD, &pipe, nullptr);
  r.Fill();

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      lvColor c;
      image->ReadPixel(x, y, c);
      // The shape covers columns 2 to 13, but the cleared mask holds back those below 8: pixel (7,
      // 3) stays white, (8, 3) turns black.
      const bool painted = x >= 8 && x < 14 && y >= 1 && y < 6;
      const int32_t level = painted ? 0 : 0x10000;
      EXPECT_EQ(c.r.Raw(), level) << x << "," << y;
      EXPECT_EQ(c.g.Raw(), level) << x << "," << y;
      EXPECT_EQ(c.a.Raw(), 0x10000) << x << "," << y;
    }
  }
  int minX, minY, maxX, maxY;
  r.GetDirtyRect(minX, minY, maxX, maxY);
  // The mask does not shrink the dirty rectangle: it starts at column 2 although painting starts
  // at 8, and its maxima lie one past the edges' 14 and 6.
  EXPECT_EQ(minX, 2);
  EXPECT_EQ(minY, 1);
  EXPECT_EQ(maxX, 15);
  EXPECT_EQ(maxY, 7);
  context->SetDrawDrawable(nullptr);
}

}  // namespace
