// Fills on both routes: polygons, rectangles, small and whole-surface shapes,
// under transforms and at coordinates near the number range. Pixels may
// differ only where a pixel centre lies within 1/16 pixel of a true edge;
// some cases are also checked against point sampling of the exact shape.
#include <math.h>

#include "pathscene.h"

namespace parity {
namespace {

using exact::Matrix;
using exact::PathData;

// Scenes of filled paths under one rule.
PathScene Filled(const std::string& name, int width, int height, const std::vector<PathData>& paths,
                 const Matrix& matrix, VGFillRule rule, bool reference) {
  std::vector<DrawnPath> drawn;
  for (const PathData& p : paths)
    drawn.push_back(DrawnPath::Fill(p, rule));
  PathScene s = MakeScene(name, width, height, std::move(drawn), matrix);
  s.reference = reference;
  return s;
}

class FillParityTest : public PathParityTest {};

// Random polygons, self-intersecting, under both fill rules and with a
// transform of each kind.
TEST_F(FillParityTest, RandomPolygonsUnderBothRulesAndTransforms) {
  struct Transform {
    const char* name;
    Matrix m;
  } const transforms[] = {
      {"identity", Matrix()},
      {"rotation", Matrix::Translate(48, 48) * Matrix::Rotate(33) * Matrix::Translate(-48, -48)},
      {"scale", Matrix::Scale(1.75, 0.625)},
      {"shear", Matrix::Translate(-20, 0) * Matrix::Shear(0.4, 0.15)},
      {"mirror", Matrix::Translate(96, 0) * Matrix::Scale(-1, 1)},
  };
  Numbers n(2024);
  int k = 0;  // every third also against the reference
  for (const Transform& t : transforms)
    for (VGFillRule rule : {VG_EVEN_ODD, VG_NON_ZERO})
      for (int corners : {5, 9, 14}) {
        const std::string name = std::string(t.name) +
                                 (rule == VG_EVEN_ODD ? " even-odd " : " non-zero ") +
                                 std::to_string(corners);
        Check(Filled(name, 96, 96, {Polygon(n, corners, 2, 94)}, t.m, rule, ++k % 3 == 0));
      }
}

// Rectangles at fractional positions, some edges exactly on pixel centres,
// and 2-pixel shapes scattered over the surface in one path.
TEST_F(FillParityTest, FractionalRectanglesAndTinyShapes) {
  Numbers n(77);
  std::vector<PathData> rects;
  for (int i = 0; i < 12; ++i) {
    const double x = n.Between(0, 56), y = n.Between(0, 40);
    rects.push_back(Rectangle(x, y, x + n.Between(0.25, 8), y + n.Between(0.25, 8)));
  }
  rects.push_back(Rectangle(3.5, 40.5, 9.5, 44.5));  // edges on pixel centres
  Check(Filled("fractional rectangles", 64, 48, rects, Matrix(), VG_NON_ZERO, true));

  PathData tiny;
  for (int i = 0; i < 10; ++i) {
    const double x = n.Between(0, 62), y = n.Between(0, 46);
    tiny.Add(M, {float(x), float(y)})
        .Add(L, {float(x + 2), float(y)})
        .Add(L, {float(x + 1), float(y + 2)})
        .Add(Z, {});
  }
  for (double x : {0.0, 30.0, 62.0})
    tiny.Append(Rectangle(x, 0, x + 2, 2)).Append(Rectangle(x, 46, x + 2, 48));
  Check(Filled("2-pixel shapes in one path", 64, 48, {tiny}, Matrix(), VG_NON_ZERO, true));
}

// Shapes covering the whole surface: exactly, beyond it, and a triangle
// whose corners lie far outside; a full-surface square with a fractional
// hole.
TEST_F(FillParityTest, WholeSurfaceShapes) {
  PathData holed = Rectangle(0, 0, 240, 320);
  holed.Append(Rectangle(100.25, 150.75, 140.5, 170.125));
  PathData triangle;
  triangle.Add(M, {-500, -500}).Add(L, {900, -400}).Add(L, {120.5f, 1000.25f}).Add(Z, {});
  const PathScene cases[] = {
      Filled("exactly the surface", 240, 320, {Rectangle(0, 0, 240, 320)}, Matrix(), VG_NON_ZERO,
             true),
      Filled("beyond the surface", 240, 320, {Rectangle(-3.5, -7.25, 250, 333)}, Matrix(),
             VG_NON_ZERO, false),
      Filled("far triangle", 240, 320, {triangle}, Matrix(), VG_NON_ZERO, true),
      Filled("surface with a hole", 240, 320, {holed}, Matrix(), VG_EVEN_ODD, true),
  };
  for (const PathScene& c : cases)
    Check(c);
}

// Coordinates near the end of the number range, brought onto the surface by
// the matrix; shapes spanning the whole range, of which the surface shows a
// corner with fractional edges.
TEST_F(FillParityTest, CoordinatesNearTheNumberRange) {
  Numbers n(31);
  PathData notched;
  notched.Add(M, {-32500, -32500})
      .Add(L, {32500, -32500})
      .Add(L, {32500, 20.75f})
      .Add(L, {30.25f, 20.75f})
      .Add(L, {44.5f, 50.25f})
      .Add(L, {-32500, 32500})
      .Add(Z, {});
  const PathScene cases[] = {
      Filled("near 30000", 64, 64, {Polygon(n, 9, 30000, 30062)}, Matrix::Translate(-30000, -30000),
             VG_EVEN_ODD, true),
      Filled("near -32000 scaled", 64, 64, {Polygon(n, 7, -32000, -31900)},
             Matrix::Translate(16002, 16002) * Matrix::Scale(0.5, 0.5), VG_NON_ZERO, true),
      Filled("spanning the range", 64, 64, {notched}, Matrix(), VG_NON_ZERO, true),
      Filled("spanning the range, rotated", 64, 64, {notched},
             Matrix::Translate(32, 32) * Matrix::Rotate(10) * Matrix::Translate(-32, -32),
             VG_NON_ZERO, true),
  };
  for (const PathScene& c : cases)
    Check(c);
}

}  // namespace
}  // namespace parity
