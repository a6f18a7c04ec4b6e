// An independent model of image drawing for the tests: each pixel centre is
// mapped back through the inverse of the image matrix (in doubles), the
// nearest texel taken, combined with a flat paint colour under the image mode
// and blended source-over onto an opaque destination. Colours are 8-bit
// channels in one colour space, opaque images and paints only.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

#include <cmath>
#include <vector>

namespace drawimagetest {

struct Rgba {
  int r, g, b, a;
};

// A row-major 3x3 matrix of doubles: m[0..2] the first row.
struct Mat {
  double m[9];
};

inline Mat Affine(double sx, double shx, double tx, double shy, double sy, double ty) {
  return Mat{{sx, shx, tx, shy, sy, ty, 0, 0, 1}};
}

// Inverse by the adjugate; false when the determinant is 0.
inline bool Invert(const Mat& a, Mat* out) {
  const double* m = a.m;
  const double c00 = m[4] * m[8] - m[5] * m[7];
  const double c01 = m[5] * m[6] - m[3] * m[8];
  const double c02 = m[3] * m[7] - m[4] * m[6];
  const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  if (det == 0)
    return false;
  const double inv[9] = {c00, m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                         c01, m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                         c02, m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
  for (int i = 0; i < 9; ++i)
    out->m[i] = inv[i] / det;
  return true;
}

struct Image {
  int width, height;
  std::vector<Rgba> texels;  // row 0 at the bottom
  const Rgba& At(int x, int y) const { return texels[static_cast<size_t>(y) * width + x]; }
};

inline int Mul255(int a, int b) {
  return static_cast<int>(std::lround(a * b / 255.0));
}

// The colour written at a covered pixel whose texel is t, over destination d.
inline Rgba Shade(const Rgba& t, const Rgba& paint, const Rgba& d, int mode) {
  switch (mode) {
    case VG_DRAW_IMAGE_MULTIPLY:
      return Rgba{Mul255(t.r, paint.r), Mul255(t.g, paint.g), Mul255(t.b, paint.b), 255};
    case VG_DRAW_IMAGE_STENCIL:
      // The image's channels are the paint's per-channel alpha.
      return Rgba{Mul255(paint.r, t.r) + Mul255(d.r, 255 - t.r),
                  Mul255(paint.g, t.g) + Mul255(d.g, 255 - t.g),
                  Mul255(paint.b, t.b) + Mul255(d.b, 255 - t.b), 255};
    default:
      return t;
  }
}

// The expected target after drawing `image` through `m` over a target of
// width x height filled with `background`.
// Pixels whose centre maps within `margin` texels of a texel boundary are
// marked in `unsure` (when given): 16.16 arithmetic may put them either side.
inline bool NearInteger(double v, double margin) {
  return std::fabs(v - std::floor(v + 0.5)) < margin;
}

inline std::vector<Rgba> ExpectedTarget(const Image& image, const Mat& m, int width, int height,
                                        const Rgba& background, const Rgba& paint, int mode,
                                        std::vector<bool>* unsure = nullptr) {
  std::vector<Rgba> out(static_cast<size_t>(width) * height, background);
  if (unsure)
    unsure->assign(out.size(), false);
  Mat inv;
  if (!Invert(m, &inv))
    return out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double w = inv.m[6] * px + inv.m[7] * py + inv.m[8];
      const double u = (inv.m[0] * px + inv.m[1] * py + inv.m[2]) / w;
      const double v = (inv.m[3] * px + inv.m[4] * py + inv.m[5]) / w;
      if (unsure && (NearInteger(u, 1e-3) || NearInteger(v, 1e-3)))
        (*unsure)[static_cast<size_t>(y) * width + x] = true;
      if (!(u >= 0 && u < image.width && v >= 0 && v < image.height))
        continue;
      const Rgba& t = image.At(static_cast<int>(u), static_cast<int>(v));
      out[static_cast<size_t>(y) * width + x] = Shade(t, paint, background, mode);
    }
  }
  return out;
}

// An image of opaque colours whose channels 5-6-5 holds exactly (0 and 255
// only), neighbours distinct.
inline Image TestImage(int width = 4, int height = 3) {
  Image img{width, height, {}};
  const Rgba palette[] = {{255, 0, 0, 255},     {0, 255, 0, 255},   {0, 0, 255, 255},
                          {255, 255, 0, 255},   {0, 255, 255, 255}, {255, 0, 255, 255},
                          {255, 255, 255, 255}, {0, 0, 0, 255}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.texels.push_back(palette[(x + 3 * y) % 8]);
  return img;
}

}  // namespace drawimagetest
