// Scene helpers for the parity tests of paints and images: rectangles, the
// striped background every blend mode meets, gradient and pattern paints,
// images from 32-bit words, and a fixture that draws a scene over the
// stripes on both routes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "routeparity.h"

namespace parity {

struct Stop {
  float offset, r, g, b, a;
};

// Three stops, the middle one half transparent.
extern const std::vector<Stop> kThreeStops;

void FillRect(float x0, float y0, float x1, float y1);

// Eight opaque vertical stripes of distinct colours over the surface, drawn
// with SRC: the destination every blend mode meets.
void Stripes(int width, int height);

// A gradient set as fill paint; the caller destroys it.
VGPaint GradientPaint(VGPaintType type, const std::vector<float>& geometry,
                      const std::vector<Stop>& stops, VGColorRampSpreadMode spread);

// An image of the format holding the VG_sRGBA_8888 words (red in the top
// byte), row 0 first, that allows every image quality.
VGImage MakeImage(int width, int height, const std::vector<uint32_t>& words,
                  VGImageFormat format = VG_sRGBA_8888);

// Draws a new image of the format holding the words (as MakeImage) through
// the image matrix m (vgLoadMatrix's nine values), then destroys it.
void DrawNewImage(const VGfloat m[9], int width, int height, const std::vector<uint32_t>& words,
                  VGImageFormat format = VG_sRGBA_8888);

// 4 x 4 texels of channels 0 or 255, two of them half transparent.
VGImage PatternImage();

// A pattern paint of the image set as fill paint; the caller destroys it.
VGPaint PatternPaint(VGImage image, VGTilingMode tiling);

class PaintParityTest : public RouteParityTest {
 protected:
  // Both routes of a scene on the striped background, compared colour by
  // colour within `tolerance` steps.
  void Check(const std::string& what, const Scene& scene, int tolerance,
             const Allowance* allowance = nullptr);
  static const int kSize = 64;
};

}  // namespace parity
