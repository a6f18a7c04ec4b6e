// Scenes of paths for the parity tests: each path filled or stroked in white
// on black, described once so that the scene's vg calls, its allowance and
// its reference come from the same description.
//
// How to use:
//   1. Fill a PathScene: surface size, matrix, and DrawnPath entries (path
//      data with a fill rule or a stroke style; or a vgu builder with the
//      exact shape it builds).
//   2. PathParityTest::Check(scene) draws it on both routes and expects them
//      to agree outside the bands of the exact shapes, and with the
//      reference too when the scene asks for it; it returns both pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "routeparity.h"

namespace parity {

const VGubyte M = VG_MOVE_TO_ABS, L = VG_LINE_TO_ABS, Z = VG_CLOSE_PATH;

// Seeded numbers that float and 16.16 hold exactly (multiples of 1/256).
class Numbers {
 public:
  explicit Numbers(uint32_t seed) : state_(seed) {}
  double Between(double lo, double hi);

 private:
  uint32_t state_;
};

exact::PathData Polygon(Numbers& n, int corners, double lo, double hi);
exact::PathData Rectangle(double x0, double y0, double x1, double y1);

struct DrawnPath {
  exact::PathData path;
  VGbitfield mode = VG_FILL_PATH;  // or VG_STROKE_PATH
  VGFillRule rule = VG_NON_ZERO;
  exact::StrokeStyle stroke;
  // A path built by vgu calls instead of `path`, with its exact shape
  // (filled) in user space given for the matrix.
  std::function<void(VGPath)> build;
  std::function<exact::ShapePtr(const exact::Matrix&)> shape;

  static DrawnPath Fill(const exact::PathData& data, VGFillRule rule = VG_NON_ZERO);
  static DrawnPath Stroke(const exact::PathData& data, const exact::StrokeStyle& style);
  exact::ShapePtr Exact(const exact::Matrix& m) const;
  void Draw() const;
};

struct PathScene {
  std::string name;
  int width = 64, height = 64;
  std::vector<DrawnPath> paths;
  exact::Matrix matrix;
  bool reference = false;  // also against point sampling of the exact shapes
  VGBlendMode blend = VG_BLEND_SRC_OVER;
  void Draw() const;
};

// A scene checked against the reference too.
PathScene MakeScene(const std::string& name, int width, int height, std::vector<DrawnPath> paths,
                    const exact::Matrix& matrix, VGBlendMode blend = VG_BLEND_SRC_OVER);

class PathParityTest : public RouteParityTest {
 protected:
  Pictures Check(const PathScene& scene);
};

}  // namespace parity
