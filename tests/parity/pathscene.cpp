/*
 * Draws test paths through OpenVG and derives exact shapes for the same paths, so the two routes
 * can be compared with each other and with a reference. Check goes through a scene's paths first
 * with Exact, collecting shapes and edge allowances, and then has Draw render them inside the
 * route comparison. Both passes use the scene's matrix, which keeps the geometry aligned.
 */
#include "pathscene.h"

#include <math.h>

namespace parity {

double Numbers::Between(double lo, double hi) {
  state_ = state_ * 1664525u + 1013904223u;
  const double u = (state_ >> 8) / double(1 << 24);
  // Rounds down to a multiple of 1/256: lo 0, hi 10 and u 0.123 give 1.23, then 314 / 256 =
  // 1.2265625. If lo is not such a multiple, the result can fall just below it.
  return floor((lo + (hi - lo) * u) * 256) / 256;
}

exact::PathData Polygon(Numbers& n, int corners, double lo, double hi) {
  exact::PathData p;
  // Braced lists evaluate left to right, so x is drawn before y and the same starting state
  // repeats the same polygon.
  for (int i = 0; i < corners; ++i)
    p.Add(i == 0 ? M : L, {float(n.Between(lo, hi)), float(n.Between(lo, hi))});
  p.Add(Z, {});
  return p;
}

exact::PathData Rectangle(double x0, double y0, double x1, double y1) {
  exact::PathData p;
  p.Add(M, {float(x0), float(y0)})
      .Add(L, {float(x1), float(y0)})
      .Add(L, {float(x1), float(y1)})
      .Add(L, {float(x0), float(y1)})
      .Add(Z, {});
  return p;
}

DrawnPath DrawnPath::Fill(const exact::PathData& data, VGFillRule rule) {
  DrawnPath d;
  d.path = data;
  d.rule = rule;
  return d;
}

DrawnPath DrawnPath::Stroke(const exact::PathData& data, const exact::StrokeStyle& style) {
  DrawnPath d;
  d.path = data;
  d.mode = VG_STROKE_PATH;
  d.stroke = style;
  return d;
}

exact::ShapePtr DrawnPath::Exact(const exact::Matrix& m) const {
  if (shape)
    return shape(m);
  if (mode == VG_STROKE_PATH)
    return exact::StrokeShape(path, m, stroke);
  return exact::FillShape(path, m, rule);
}

void DrawnPath::Draw() const {
  VGPath p;
  // A path made by build bypasses the path data, so shape has to describe the same geometry for
  // Exact to match what is drawn.
  if (build) {
    p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0, 0,
                     VG_PATH_CAPABILITY_ALL);
    build(p);
  } else {
    p = MakePath(path);
  }
  vgSeti(VG_FILL_RULE, rule);
  if (mode == VG_STROKE_PATH)
    SetStroke(stroke);
  vgDrawPath(p, mode);
  vgDestroyPath(p);
}

void PathScene::Draw() const {
  SetColorPaint(1, 1, 1);
  vgSeti(VG_BLEND_MODE, blend);
  LoadMatrix(matrix);
  for (const DrawnPath& p : paths)
    p.Draw();
}

PathScene MakeScene(const std::string& name, int width, int height, std::vector<DrawnPath> paths,
                    const exact::Matrix& matrix, VGBlendMode blend) {
  PathScene s;
  s.name = name;
  s.width = width;
  s.height = height;
  s.paths = std::move(paths);
  s.matrix = matrix;
  s.reference = true;
  s.blend = blend;
  return s;
}

Pictures PathParityTest::Check(const PathScene& scene) {
  SCOPED_TRACE(scene.name);
  std::vector<exact::ShapePtr> shapes;
  Allowance allowance(scene.width, scene.height);
  for (const DrawnPath& p : scene.paths) {
    shapes.push_back(p.Exact(scene.matrix));
    allowance.Allow(*shapes.back());
  }
  const Pictures both = ExpectRoutesAgree(
      scene.width, scene.height, [&scene]() { scene.Draw(); }, allowance);
  // The scene draws something.
  EXPECT_GT(both.software.CountNot(kBlack), 0);
  // Reference receives only the size and the shapes in drawing order; the scene's blend mode does
  // not reach it.
  if (scene.reference) {
    const Picture reference = Reference(scene.width, scene.height, shapes);
    ExpectMatches(both.gl, reference, allowance, "GL route against the reference");
    ExpectMatches(both.software, reference, allowance, "software route against the reference");
  }
  return both;
}

}  // namespace parity
