// Paint and image textures of the GL route seen from outside: vg calls on a
// configuration-4 pbuffer, pixels read back with vgReadPixels. A drawing's
// pixels never depend on what was drawn before, sizes follow what the surface
// shows, and colours follow the pixel pipe's formulas.
#include <math.h>

#include <functional>
#include <string>

#include "glapitest.h"
#include "rastercore/testing.h"

using namespace glapitest;

namespace {

class GLTextureApi : public GLApiTest {
 public:
  void FillRect(float x, float y, float w, float h) { vgDrawPath(Rect(x, y, w, h), VG_FILL_PATH); }

  // Widths and heights of the textures uploaded while `draw` ran.
  std::vector<std::pair<int, int>> UploadedSizes(const std::function<void()>& draw) {
    StartLog();
    draw();
    vgFinish();
    rcCallLogEnable(0);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < rcCallLogCount(); ++i)
      if (std::string(rcCallLogName(i)) == "glTexImage2D")
        sizes.push_back({int(rcCallLogArg(i, 3)), int(rcCallLogArg(i, 4))});
    return sizes;
  }
};

// One drawing after another with the same objects, against the second drawn
// alone with fresh objects: the pixels are the same, and the named pixel
// holds the value the blend formula gives.
struct Sequence {
  const char* what;
  std::function<void(GLTextureApi&)> setup;               // makes the objects
  std::function<void(GLTextureApi&, bool earlier)> draw;  // one drawing
  VGBlendMode blendBefore, blend;
  VGImageMode modeBefore, mode;
  int x, y;  // the pixel checked
  int red5;  // its red channel, within one step
};

void HalfRedRadial(GLTextureApi& t) {
  t.GradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, {16, 16, 16, 16, 16},
                  {0, 1, 0, 0, 0.5f, 1, 1, 0, 0, 0.5f});
}

// A 1 x 1 image of half-transparent red (0.5 alpha, not premultiplied).
VGImage HalfRedImage(GLTextureApi& t) {
  return t.NewImage(1, 1, {0xFF000080u});
}

void DrawImageScaled(GLTextureApi& t, float scale) {
  t.SetMatrix(VG_MATRIX_IMAGE_USER_TO_SURFACE, {scale, 0, 0, 0, scale, 0, 0, 0, 1});
  vgDrawImage(t.images.back());
}

// Opaque red texels, then blue ones, in a row.
VGImage RedThenBlueImage(GLTextureApi& t, int reds, int blues) {
  std::vector<uint32_t> words(reds, 0xFF0000FFu);
  words.resize(reds + blues, 0x0000FFFFu);
  return t.NewImage(reds + blues, 1, words);
}

// The last image at eight times its size at the quality.
void DrawQualityImageAt8(GLTextureApi& t, VGImageQuality quality) {
  vgSeti(VG_IMAGE_QUALITY, quality);
  DrawImageScaled(t, 8);
}

void FillSquare(GLTextureApi& t, bool) {
  t.FillRect(0, 0, 32, 32);
}
void DrawImageAt8(GLTextureApi& t, bool) {
  DrawImageScaled(t, 8);
}

TEST_F(GLTextureApi, DrawingsDoNotDependOnWhatWasDrawnBefore) {
  const VGImageMode normal = VG_DRAW_IMAGE_NORMAL;
  const Sequence cases[] = {
      // A radial gradient centred on the first rectangle: at the second one's
      // centre it is past its radius, white.
      {"radial at another place",
       [](GLTextureApi& t) {
         t.GradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, {16, 16, 16, 16, 16}, {});
       },
       [](GLTextureApi& t, bool earlier) { t.FillRect(earlier ? 0 : 64, 0, 32, 32); },
       VG_BLEND_SRC_OVER, VG_BLEND_SRC_OVER, normal, normal, 80, 16, 31},
      // Half-transparent red over black: SRC writes the colour as it is,
      // SRC_OVER blends half of it.
      {"radial SRC_OVER after SRC", HalfRedRadial, FillSquare, VG_BLEND_SRC, VG_BLEND_SRC_OVER,
       normal, normal, 16, 16, 15},
      {"radial SRC after SRC_OVER", HalfRedRadial, FillSquare, VG_BLEND_SRC_OVER, VG_BLEND_SRC,
       normal, normal, 16, 16, 31},
      {"image SRC_OVER after SRC", [](GLTextureApi& t) { HalfRedImage(t); }, DrawImageAt8,
       VG_BLEND_SRC, VG_BLEND_SRC_OVER, normal, normal, 4, 4, 16},
      // Stencil mode under ADDITIVE: paint red 0.5 times the image's
      // premultiplied red 0.5 added to black.
      {"image STENCIL after NORMAL",
       [](GLTextureApi& t) {
         HalfRedImage(t);
         t.ColorPaint(0.5f, 1, 1, 1);
       },
       DrawImageAt8, VG_BLEND_ADDITIVE, VG_BLEND_ADDITIVE, normal, VG_DRAW_IMAGE_STENCIL, 4, 4, 8},
      // Normal mode pads a 1 x 1 image's texture to 2 x 2; multiply mode
      // under a white paint shows the image itself.
      {"image MULTIPLY after NORMAL",
       [](GLTextureApi& t) {
         t.NewImage(1, 1, {0xFF0000FFu});
         t.ColorPaint(1, 1, 1, 1);
       },
       DrawImageAt8, VG_BLEND_SRC_OVER, VG_BLEND_SRC_OVER, normal, VG_DRAW_IMAGE_MULTIPLY, 6, 6,
       31},
      // The best quality lays its texels on the surface pixels: drawn first
      // mirrored over the same number of pixels further right, its texture
      // holds red where the next drawing has blue. At x = 28.5 (image x 3.56)
      // the filter meets blue texels only.
      {"better image at another place", [](GLTextureApi& t) { RedThenBlueImage(t, 2, 2); },
       [](GLTextureApi& t, bool earlier) {
         vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_BETTER);
         const float mirror = earlier ? -1 : 1, x0 = earlier ? 96 : 0;
         t.SetMatrix(VG_MATRIX_IMAGE_USER_TO_SURFACE, {8 * mirror, 0, 0, 0, 8, 0, x0, 0, 1});
         vgDrawImage(t.images.back());
       },
       VG_BLEND_SRC_OVER, VG_BLEND_SRC_OVER, normal, normal, 28, 4, 0},
      // One red and one blue texel: at x = 7.5 (image x 0.9375) the bilinear
      // weight of red is 1 - 0.4375 (red5 17.4), the nearest texel is red.
      {"faster image after nonantialiased", [](GLTextureApi& t) { RedThenBlueImage(t, 1, 1); },
       [](GLTextureApi& t, bool earlier) {
         DrawQualityImageAt8(t,
                             earlier ? VG_IMAGE_QUALITY_NONANTIALIASED : VG_IMAGE_QUALITY_FASTER);
       },
       VG_BLEND_SRC_OVER, VG_BLEND_SRC_OVER, normal, normal, 7, 4, 17},
      {"nonantialiased image after faster", [](GLTextureApi& t) { RedThenBlueImage(t, 1, 1); },
       [](GLTextureApi& t, bool earlier) {
         DrawQualityImageAt8(t,
                             earlier ? VG_IMAGE_QUALITY_FASTER : VG_IMAGE_QUALITY_NONANTIALIASED);
       },
       VG_BLEND_SRC_OVER, VG_BLEND_SRC_OVER, normal, normal, 7, 4, 31},
  };
  Open(96, 32);
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.what);
    const auto drawing = [&](bool earlier) {
      vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_FASTER);
      vgSeti(VG_BLEND_MODE, earlier ? c.blendBefore : c.blend);
      vgSeti(VG_IMAGE_MODE, earlier ? c.modeBefore : c.mode);
      c.draw(*this, earlier);
    };
    Clear(0, 0, 0);
    c.setup(*this);
    drawing(false);
    const std::vector<uint16_t> alone = Read();
    EXPECT_NEAR(Red5(At(alone, c.x, c.y)), c.red5, 1);
    DestroyObjects();

    c.setup(*this);
    drawing(true);
    Clear(0, 0, 0);
    drawing(false);
    EXPECT_EQ(Read(), alone);
    DestroyObjects();
  }
}

// A unit square drawn 60 times larger: its gradients are as fine as the
// pixels. The linear gradient runs from black at x = 0 to white at x = 60;
// the radial one (centre and radius 0.5) is white beyond its circle.
TEST_F(GLTextureApi, GradientsOfAScaledShapeFollowTheSurfacePixels) {
  Open(64, 64);
  SetMatrix(VG_MATRIX_PATH_USER_TO_SURFACE, {60, 0, 0, 0, 60, 0, 0, 0, 1});
  const struct {
    VGPaintType type;
    std::initializer_list<float> geometry;
  } cases[] = {{VG_PAINT_TYPE_LINEAR_GRADIENT, {0, 0, 1, 0}},
               {VG_PAINT_TYPE_RADIAL_GRADIENT, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Clear(0, 0, 1);
    GradientPaint(c.type, c.geometry, {});
    vgDrawPath(Rect(0, 0, 1, 1), VG_FILL_PATH);
    const std::vector<uint16_t> px = Read();
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const double u = (x + 0.5) / 60, v = (y + 0.5) / 60;
        double g = c.type == VG_PAINT_TYPE_LINEAR_GRADIENT ? u : hypot(u - 0.5, v - 0.5) / 0.5;
        g = g > 1 ? 1 : g;
        ASSERT_NEAR(Red5(At(px, x, y)), g * 31, 1.01) << x << "," << y;
      }
  }
}

// The colour transform acts on a colour's own values whichever paint gives
// it: scale 0.5 on white gives 0.5, drawn SRC_OVER over black; with alpha
// scaled by 0.5 as well, a quarter.
TEST_F(GLTextureApi, ColorTransformScalesEveryPaintAlike) {
  Open(16, 16);
  const std::function<void(GLTextureApi&)> paints[] = {
      [](GLTextureApi& t) { t.ColorPaint(1, 1, 1, 1); },
      [](GLTextureApi& t) {
        t.GradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, {0, 0, 16, 0},
                        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1});
      },
      [](GLTextureApi& t) {
        t.GradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, {8, 8, 8, 8, 8},
                        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1});
      },
  };
  const struct {
    float alphaScale;
    double red5;
  } scales[] = {{1, 15.5}, {0.5f, 7.75}};
  vgSeti(VG_COLOR_TRANSFORM, VG_TRUE);
  for (size_t i = 0; i < 3; ++i)
    for (const auto& scale : scales) {
      SCOPED_TRACE(testing::Message() << "paint " << i << " alpha scale " << scale.alphaScale);
      const VGfloat transform[] = {0.5f, 0.5f, 0.5f, scale.alphaScale, 0, 0, 0, 0};
      vgSetfv(VG_COLOR_TRANSFORM_VALUES, 8, transform);
      Clear(0, 0, 0);
      paints[i](*this);
      FillRect(0, 0, 16, 16);
      EXPECT_NEAR(Red5(Pixel(8, 8)), scale.red5, 1);
    }
}

// A gradient vector longer than the number range: from x = -30000 to 30000
// the surface sits in the middle, mid-grey.
TEST_F(GLTextureApi, LinearGradientWithFarEndPoints) {
  Open(64, 8);
  GradientPaint(VG_PAINT_TYPE_LINEAR_GRADIENT, {-30000, 0, 30000, 0}, {});
  FillRect(-8, -8, 80, 24);
  const std::vector<uint16_t> px = Read();
  for (int x = 0; x < 64; ++x)
    EXPECT_NEAR(Red5(At(px, x, 4)), 15.5, 1) << x;
}

// DARKEN of a 4096 x 4096 image shrunk onto a 64 x 64 surface: the composed
// texture covers the surface pixels it shows, not the image's texels.
TEST_F(GLTextureApi, ComposedTextureFollowsTheVisibleFootprint) {
  Open(64, 64, 1, 1, 1);
  const VGfloat grey[] = {0.5f, 0.5f, 0.5f, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, grey);
  VGImage image = vgCreateImage(VG_sRGBA_8888, 4096, 4096, VG_IMAGE_QUALITY_FASTER);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  images.push_back(image);
  vgClearImage(image, 0, 0, 4096, 4096);
  vgSeti(VG_BLEND_MODE, VG_BLEND_DARKEN);
  const auto sizes = UploadedSizes([&] { DrawImageScaled(*this, 1.0f / 64); });
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_LE(sizes[0].first, 64);
  EXPECT_LE(sizes[0].second, 64);
  for (uint16_t p : Read())
    ASSERT_NEAR(Red5(p), 15.5, 1);
}

// A stencil image drawn SRC_OVER (blended on the CPU) at scale 8 over a
// checker of blue and black pixels: the paint is red, the image grey 0.5, so
// every pixel takes red 0.5 and keeps half of its blue.
TEST_F(GLTextureApi, StencilImageUnderScaleKeepsTheDestination) {
  Open(32, 32);
  std::vector<uint16_t> checker(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      checker[y * 32 + x] = (x + y) % 2 ? 31 : 0;
  vgWritePixels(checker.data(), 64, VG_sRGB_565, 0, 0, 32, 32);
  NewImage(4, 4, std::vector<uint32_t>(16, 0x808080FFu));
  ColorPaint(1, 0, 0, 1);
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_STENCIL);
  DrawImageScaled(*this, 8);
  const std::vector<uint16_t> px = Read();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint16_t p = At(px, x, y);
      ASSERT_NEAR(Red5(p), 16, 1) << x << "," << y;
      ASSERT_EQ(Green6(p), 0) << x << "," << y;
      ASSERT_NEAR(Blue5(p), (x + y) % 2 ? 15.5 : 0, 1) << x << "," << y;
    }
}

// A stencil image of the grey levels 0, 1/3, 2/3 and 1 at scale 4 without
// filtering: four blocks of four pixels under a white paint.
TEST_F(GLTextureApi, StencilImageIsComposedAtSurfaceResolution) {
  Open(16, 4);
  vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED);
  NewImage(4, 1, {0x000000FFu, 0x555555FFu, 0xAAAAAAFFu, 0xFFFFFFFFu});
  ColorPaint(1, 1, 1, 1);
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_STENCIL);
  DrawImageScaled(*this, 4);
  const std::vector<uint16_t> px = Read();
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(At(px, x, 2), At(px, x / 4 * 4, 2)) << x;
    EXPECT_NEAR(Red5(At(px, x, 2)), x / 4 * 31 / 3.0, 1) << x;
  }
}

// The stencil-mode branches GL blends itself, for a half-transparent red
// image under a white paint over grey: the source is paint x image,
// premultiplied (red 0.5, alpha 0.5), with per-channel alphas (0.5, 0, 0);
// the result is written unpremultiplied into the opaque surface.
TEST_F(GLTextureApi, TranslucentStencilImagesBlendPremultiplied) {
  Open(8, 8, 0.5f, 0.5f, 0.5f);
  const uint16_t grey = Pixel(0, 0);
  const double d = Red5(grey) / 31.0, dg = Green6(grey) / 63.0;
  const struct {
    VGBlendMode mode;
    double red, green;  // 0..1
  } cases[] = {
      {VG_BLEND_SRC, 1, 0},                  // unpremultiplied source
      {VG_BLEND_ADDITIVE, d + 0.5, dg},      // d + s
      {VG_BLEND_SCREEN, 0.5 + d * 0.5, dg},  // s + d (1 - s)
      {VG_BLEND_DST_IN, d, 0},  // d x channel alpha, over the alpha 0.5 on this opaque surface
  };
  NewImage(1, 1, {0xFF000080u});
  ColorPaint(1, 1, 1, 1);
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_STENCIL);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Clear(0.5f, 0.5f, 0.5f);
    vgSeti(VG_BLEND_MODE, c.mode);
    DrawImageScaled(*this, 8);
    const uint16_t p = Pixel(4, 4);
    EXPECT_NEAR(Red5(p), c.red * 31, 1);
    EXPECT_NEAR(Green6(p), c.green * 63, 1);
  }
}

// The colour of a four-stop ramp (opaque sRGB stops) at g, after the spread.
struct Stop {
  double offset, r, g, b;
};
const Stop kFourStops[] = {{0, 1, 0, 0}, {0.3, 0, 1, 0}, {0.7, 0, 0, 1}, {1, 1, 1, 1}};

double Spread(double g, VGColorRampSpreadMode spread) {
  switch (spread) {
    case VG_COLOR_RAMP_SPREAD_REPEAT:
      return g - floor(g);
    case VG_COLOR_RAMP_SPREAD_REFLECT: {
      const double h = fmod(g, 2);
      return h < 1 ? h : 2 - h;
    }
    default:
      return g < 0 ? 0 : (g > 1 ? 1 : g);
  }
}

Stop RampAt(double g) {
  for (int i = 0; i < 3; ++i) {
    const Stop& a = kFourStops[i];
    const Stop& b = kFourStops[i + 1];
    if (g <= b.offset) {
      const double t = (g - a.offset) / (b.offset - a.offset);
      return {g, a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    }
  }
  return kFourStops[3];
}

// A radial gradient (focus at the centre (224.2, 224.7), radius 90.4) over
// vguRect(20, 20, 400, 400), against the gradient worked in double at each
// pixel centre: g = distance / radius. Away from the seams of a repeated ramp
// every pixel is within 2 steps of 5-6-5 and nearly all within one; next to
// a seam, GL's filtering between the texels on either side of it may blend
// them over at most the two pixels next to it.
TEST_F(GLTextureApi, RadialGradientFollowsItsFormula) {
  Open(440, 440);
  const double cx = 224.2, cy = 224.7, radius = 90.4;
  for (VGColorRampSpreadMode spread :
       {VG_COLOR_RAMP_SPREAD_PAD, VG_COLOR_RAMP_SPREAD_REPEAT, VG_COLOR_RAMP_SPREAD_REFLECT}) {
    SCOPED_TRACE(spread);
    Clear(0, 0, 0);
    VGPaint paint =
        GradientPaint(VG_PAINT_TYPE_RADIAL_GRADIENT, {224.2f, 224.7f, 224.2f, 224.7f, 90.4f},
                      {0, 1, 0, 0, 1, 0.3f, 0, 1, 0, 1, 0.7f, 0, 0, 1, 1, 1, 1, 1, 1, 1});
    vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_SPREAD_MODE, spread);
    vgDrawPath(Rect(20, 20, 400, 400), VG_FILL_PATH);
    const std::vector<uint16_t> px = Read();
    int pixels = 0, offByMore = 0, worst = 0;
    // The colours inside the rectangle, a few pixels in from its edges.
    for (int y = 24; y < 416; ++y)
      for (int x = 24; x < 416; ++x) {
        const double g = hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        if (spread == VG_COLOR_RAMP_SPREAD_REPEAT && fabs(g - floor(g + 0.5)) * radius < 2.5)
          continue;  // beside a seam
        const Stop c = RampAt(Spread(g, spread));
        const uint16_t p = At(px, x, y);
        const double errors[] = {fabs(Red5(p) - c.r * 31), fabs(Green6(p) - c.g * 63) / 2,
                                 fabs(Blue5(p) - c.b * 31)};
        double error = 0;
        for (double e : errors)
          error = e > error ? e : error;
        ++pixels;
        offByMore += error > 1;
        worst = error > worst ? static_cast<int>(ceil(error)) : worst;
      }
    EXPECT_LE(worst, 2);
    EXPECT_LT(offByMore, pixels / 100);
  }
}

// Images in the surface's own colour space on a linear surface: stencil mode
// multiplies the image's linear values by the paint colour in the surface's
// (linear) space, multiply mode by the paint colour's own sRGB values, both
// written as they come (SRC). A linear grey 0.5 image under a red paint of
// sRGB 0.5 (linear 0.214) or 1.
TEST_F(GLTextureApi, ImageModesOnALinearSurface) {
  const EGLint attributes[] = {
      EGL_WIDTH, 8, EGL_HEIGHT, 8, EGL_VG_COLORSPACE, EGL_VG_COLORSPACE_LINEAR, EGL_NONE};
  EGLSurface linear = eglCreatePbufferSurface(display_, config_, attributes);
  ASSERT_NE(linear, EGL_NO_SURFACE);
  surfaces_.push_back(linear);
  MakeCurrent(linear);
  width = height = 8;
  VGImage image = vgCreateImage(VG_lRGBA_8888, 1, 1, VG_IMAGE_QUALITY_NONANTIALIASED);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  images.push_back(image);
  const uint32_t grey = 0x808080FFu;
  vgImageSubData(image, &grey, 4, VG_lRGBA_8888, 0, 0, 1, 1);
  vgSeti(VG_BLEND_MODE, VG_BLEND_SRC);
  const struct {
    VGImageMode mode;
    float paintRed;
    double red;  // linear
  } cases[] = {{VG_DRAW_IMAGE_STENCIL, 1, 128 / 255.0},
               {VG_DRAW_IMAGE_STENCIL, 0.5f, 0.214 * 128 / 255},
               {VG_DRAW_IMAGE_MULTIPLY, 0.5f, 0.5 * 128 / 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " paint red " << c.paintRed);
    Clear(0, 0, 0);
    ColorPaint(c.paintRed, 0, 0, 1);
    vgSeti(VG_IMAGE_MODE, c.mode);
    DrawImageScaled(*this, 8);
    uint32_t word = 0;
    vgReadPixels(&word, 4, VG_lRGBX_8888, 4, 4, 1, 1);
    EXPECT_NEAR((word >> 24) / 255.0 * 31, c.red * 31, 1);
    EXPECT_EQ((word >> 16) & 0xFF, 0u);
  }
}

}  // namespace

// A pattern paint follows its image's pixels whether or not the paint is in
// use when they change: the image turns from red to blue while another paint
// is set, and the pattern then draws blue.
TEST_F(GLTextureApi, PatternFollowsItsImagesPixels) {
  Open(16, 16);
  const VGImage image = NewImage(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
  const VGPaint pattern = NewPaint();
  vgSetParameteri(pattern, VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN);
  vgSetParameteri(pattern, VG_PAINT_PATTERN_TILING_MODE, VG_TILE_REPEAT);
  vgPaintPattern(pattern, image);
  vgSetPaint(pattern, VG_FILL_PATH);
  FillRect(0, 0, 16, 16);
  EXPECT_EQ(Red5(Pixel(8, 8)), 31);

  ColorPaint(0, 1, 0, 1);  // sets itself as the fill paint
  const VGfloat blue[] = {0, 0, 1, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, blue);
  vgClearImage(image, 0, 0, 4, 4);
  vgSetPaint(pattern, VG_FILL_PATH);
  Clear(0, 0, 0);
  FillRect(0, 0, 16, 16);
  const uint16_t p = Pixel(8, 8);
  EXPECT_EQ(Red5(p), 0);
  EXPECT_EQ(p & 31, 31) << std::hex << p;
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}
