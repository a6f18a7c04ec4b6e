// Exact geometry in double, written apart from the library: the shapes a
// scene draws, against which both drawing routes are judged.
//
// Terminology:
//   user, surface  the spaces of the library; a Matrix takes user space to
//                  surface space (pixel (x, y) has its centre at x + 0.5,
//                  y + 0.5, row 0 at the bottom).
//   trace          a path's subpaths as dense polylines in user space: curves
//                  and arcs are sampled so finely (well under 1/1000 pixel)
//                  that the polyline counts as the exact curve.
//   tolerance      per traced edge, in surface pixels: how far the routes may
//                  place that part of the outline from the exact one. It is
//                  the larger of the two routes' flattening errors (the GL
//                  route's adaptive tests against flatness and arcTolerance,
//                  its round caps and joins within the flatness, the software
//                  route's 256 pieces and 5-degree round steps; see
//                  Flattening) plus the step of the 16.16 numbers the
//                  coordinates and the matrix go through.
//   band           the points within an edge's tolerance plus kEdgeSlack (1/16
//                  pixel) of the outline: where a pixel centre may be lit on
//                  one route (or in the reference) and not on the other.
//
// How to use:
//   1. Describe the path as the scene appends it: PathData (segments and
//      float coordinates, any VG segment command, absolute or relative).
//   2. FillShape(path, matrix, rule) or StrokeShape(path, matrix, style) give
//      a Shape; EllipseShape and RoundRectShape give the shapes the vgu
//      functions of those names build, from their own arguments.
//   3. shape.Contains(x, y) is the reference at a surface point;
//      shape.InBand(x, y) tells whether the point lies in the band.
#pragma once

#include <VG/openvg.h>

#include <memory>
#include <vector>

namespace exact {

// The routes' common slack for straight edges: a pixel centre within 1/16
// pixel of an edge may fall either way (rounding of 16.16 vertices, the GL
// driver's rule for centres on an edge).
constexpr double kEdgeSlack = 1.0 / 16;

struct Point {
  double x, y;
};

// x' = a x + c y + e, y' = b x + d y + f: the VG matrix sx, shy, shx, sy, tx, ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Point ApplyVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Matrix Inverse() const;
  // The largest factor by which the matrix stretches a vector.
  double MaxStretch() const;
  // The nine floats of vgLoadMatrix, column-major.
  void ToVG(VGfloat out[9]) const;
  static Matrix Translate(double x, double y);
  static Matrix Scale(double sx, double sy);
  static Matrix Rotate(double degrees);
  static Matrix Shear(double shx, double shy);
};
Matrix operator*(const Matrix& left, const Matrix& right);

// A path as the scene appends it with vgAppendPathData (datatype F).
struct PathData {
  std::vector<VGubyte> segments;
  std::vector<float> coords;
  PathData& Add(VGubyte segment, std::initializer_list<float> values);
  // The other path's segments after these.
  PathData& Append(const PathData& other);
};

// The flattening rules of the two routes, as their documents give them.
struct Flattening {
  static constexpr double kFlatness = 1.0;      // GL curves: control distance below it
  static constexpr double kArcTolerance = 1.0;  // GL arcs: chords at least this long
  static constexpr int kGLArcPieces = 64;       // GL arcs: at most this many pieces
  static constexpr int kSoftwarePieces = 256;   // software curves and arcs
  // GL round caps and joins: chords within the flatness of their circles
  // (surface pixels), at steps between these (degrees).
  static constexpr double kGLCoarsestRoundStep = 90.0;
  static constexpr double kGLFinestRoundStep = 1.0;
  static constexpr double kSoftwareRoundStep = 5.0;  // software round caps and joins
  // How far each kind of segment may be flattened from the exact curve, in
  // surface pixels, on the route that strays most (control points in
  // surface space).
  static double Quad(const Point p[3]);
  static double Cubic(const Point p[4]);
  // An elliptical arc of the radii (surface stretch already applied as
  // smallest and largest radius) sweeping the angle (radians).
  static double Arc(double smallestRadius, double largestRadius, double sweep);
  // A round cap or join of the radius (surface pixels).
  static double Round(double radius);
};

// One traced subpath: points[i] -> points[i + 1] is an edge with
// tolerance[i]; corner[i] marks a point where one segment meets the next
// (a join of a stroke). A subpath whose segments (a close included) have no
// length is a dot: its one point, no edges.
struct Subpath {
  std::vector<Point> points;
  std::vector<double> tolerance;
  std::vector<bool> corner;
  bool closed = false;
  bool curved = false;  // holds a curve or an arc
  bool dot = false;
};
std::vector<Subpath> Trace(const PathData& path, const Matrix& toSurface);

class Shape {
 public:
  virtual ~Shape() = default;
  virtual bool Contains(double x, double y) const = 0;
  virtual bool InBand(double x, double y) const = 0;
};
typedef std::shared_ptr<const Shape> ShapePtr;

// Closed contours of straight edges in surface space, each edge with its
// tolerance.
struct Outline {
  std::vector<std::vector<Point>> contours;
  std::vector<std::vector<double>> tolerance;  // per edge i -> i + 1 (closing last)
  void AddContour(const std::vector<Point>& points, double edgeTolerance);
};

ShapePtr FillShape(const Outline& outline, VGFillRule rule);
ShapePtr FillShape(const PathData& path, const Matrix& toSurface, VGFillRule rule);
// The shapes of vguEllipse and vguRoundRect, from those functions' arguments.
ShapePtr EllipseShape(double cx, double cy, double width, double height, const Matrix& toSurface);
ShapePtr RoundRectShape(double x, double y, double width, double height, double arcWidth,
                        double arcHeight, const Matrix& toSurface);

struct StrokeStyle {
  double width = 1;
  VGCapStyle cap = VG_CAP_BUTT;
  VGJoinStyle join = VG_JOIN_MITER;
  double miterLimit = 4;
  std::vector<double> dash;  // on, off, ...; an odd last entry is ignored
  double dashPhase = 0;
  bool dashPhaseReset = false;
};
ShapePtr StrokeShape(const PathData& path, const Matrix& toSurface, const StrokeStyle& style);

// Winding number of the point for closed contours, or for a soup of
// directed edges: an edge counts +1 when it crosses the point's row upwards
// with the point on its left, -1 downwards with the point on its right.
struct Edge {
  Point a, b;
};
int Winding(const std::vector<std::vector<Point>>& contours, double x, double y);
int Winding(const std::vector<Edge>& edges, double x, double y);
double DistanceToSegment(Point p, Point a, Point b);
double DistanceToOutline(const std::vector<std::vector<Point>>& contours, double x, double y);
// The sum of the contours' signed areas (counter-clockwise positive), made
// positive: the area of a shape whose contours do not overlap.
double Area(const std::vector<std::vector<Point>>& contours);

}  // namespace exact
