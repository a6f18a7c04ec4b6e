#include "exactgeometry.h"

#include <math.h>

#include <algorithm>

namespace exact {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Traced curves stray from the exact curve by less than this (surface pixels).
constexpr double kTraceError = 1e-4;
// The 16.16 step.
constexpr double kRawStep = 1.0 / 65536;

Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
Point operator*(Point a, double s) {
  return {a.x * s, a.y * s};
}
double Dot(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}
double Cross(Point a, Point b) {
  return a.x * b.y - a.y * b.x;
}
double Length(Point a) {
  return hypot(a.x, a.y);
}
Point Unit(Point a) {
  const double l = Length(a);
  return l > 0 ? a * (1 / l) : Point{0, 0};
}
Point PerpLeft(Point a) {
  return {-a.y, a.x};
}
bool Same(Point a, Point b) {
  return a.x == b.x && a.y == b.y;
}

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Include(Point p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  bool Holds(double x, double y, double margin) const {
    return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
  }
};

int CoordinateCount(int command) {
  switch (command) {
    case VG_CLOSE_PATH:
      return 0;
    case VG_HLINE_TO:
    case VG_VLINE_TO:
      return 1;
    case VG_MOVE_TO:
    case VG_LINE_TO:
    case VG_SQUAD_TO:
      return 2;
    case VG_QUAD_TO:
    case VG_SCUBIC_TO:
      return 4;
    case VG_CUBIC_TO:
      return 6;
    default:  // the four arcs
      return 5;
  }
}

// Pieces in parameter steps for a Bezier whose second derivative is at most
// `bend` (surface pixels): the chord of a step h strays by at most h^2 / 8
// times it.
int TracePieces(double bend) {
  const int n = static_cast<int>(ceil(sqrt(bend / (8 * kTraceError))));
  return std::max(8, std::min(n, 1 << 16));
}

Point QuadAt(const Point p[3], double t) {
  const double s = 1 - t;
  return p[0] * (s * s) + p[1] * (2 * s * t) + p[2] * (t * t);
}
Point CubicAt(const Point p[4], double t) {
  const double s = 1 - t;
  return p[0] * (s * s * s) + p[1] * (3 * s * s * t) + p[2] * (3 * s * t * t) + p[3] * (t * t * t);
}

// The centre form of an elliptical arc from p0 to p1 (the construction of
// the SVG implementation notes: radii grown when too small to reach).
struct ArcCentre {
  Point centre;
  double rx, ry, cosRot, sinRot;
  double start, sweep;  // parameter angle and signed sweep, radians
  Point At(double t) const {
    const double x = rx * cos(t), y = ry * sin(t);
    return {centre.x + cosRot * x - sinRot * y, centre.y + sinRot * x + cosRot * y};
  }
};

bool MakeArc(Point p0, Point p1, double rx, double ry, double degrees, bool large, bool ccw,
             ArcCentre* arc) {
  rx = fabs(rx);
  ry = fabs(ry);
  if (rx == 0 || ry == 0 || Same(p0, p1))
    return false;
  const double c = cos(degrees * kPi / 180), s = sin(degrees * kPi / 180);
  const double hx = (p0.x - p1.x) / 2, hy = (p0.y - p1.y) / 2;
  const double x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= sqrt(lambda);
    ry *= sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double k = sqrt(std::max(0.0, num / den));
  if (large == ccw)
    k = -k;
  const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  arc->centre = {c * cx1 - s * cy1 + (p0.x + p1.x) / 2, s * cx1 + c * cy1 + (p0.y + p1.y) / 2};
  arc->rx = rx;
  arc->ry = ry;
  arc->cosRot = c;
  arc->sinRot = s;
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  arc->start = atan2(uy, ux);
  double sweep = atan2(vy, vx) - arc->start;
  if (ccw && sweep < 0)
    sweep += 2 * kPi;
  if (!ccw && sweep > 0)
    sweep -= 2 * kPi;
  arc->sweep = sweep;
  return true;
}

// Smallest and largest radius of the ellipse M * diag(rx, ry) * R.
void SurfaceRadii(const Matrix& m, double rx, double ry, double c, double s, double* rMin,
                  double* rMax) {
  const double a = (m.a * c + m.c * s) * rx, b = (m.b * c + m.d * s) * rx;
  const double cc = (-m.a * s + m.c * c) * ry, d = (-m.b * s + m.d * c) * ry;
  const double p = a * a + b * b + cc * cc + d * d;
  const double q =
      sqrt(std::max(0.0, (a * a + b * b - cc * cc - d * d) * (a * a + b * b - cc * cc - d * d) +
                             4 * (a * cc + b * d) * (a * cc + b * d)));
  *rMax = sqrt((p + q) / 2);
  *rMin = sqrt(std::max(0.0, (p - q) / 2));
}

class Tracer {
 public:
  Tracer(const Matrix& m, double slack) : m_(m), slack_(slack) {}

  // A segment command of the subpath, whether or not it has length.
  void Segment() { segments_ = true; }
  void MoveTo(Point p) {
    Finish(false);
    current_ = start_ = p;
    sub_ = Subpath();
    sub_.points.push_back(p);
    sub_.corner.push_back(false);
  }
  void LineTo(Point p) {
    if (Same(p, current_))
      return;
    BeginSegment();
    Append(p, slack_);
  }
  void Close() {
    if (!Same(current_, start_)) {
      BeginSegment();
      Append(start_, slack_);
    }
    Finish(true);
    sub_.points.assign(1, start_);
    sub_.corner.assign(1, false);
  }
  void Quad(Point p1, Point p2) {
    const Point p[3] = {current_, p1, p2};
    if (Same(p[0], p[1]) && Same(p[1], p[2]))
      return;
    const Point s[3] = {m_.Apply(p[0]), m_.Apply(p[1]), m_.Apply(p[2])};
    const double tol = Flattening::Quad(s) + slack_;
    const int n = TracePieces(2 * Length(s[0] - s[1] * 2 + s[2]));
    BeginSegment();
    for (int i = 1; i <= n; ++i)
      Append(i == n ? p2 : QuadAt(p, double(i) / n), tol);
    sub_.curved = true;
  }
  void Cubic(Point p1, Point p2, Point p3) {
    const Point p[4] = {current_, p1, p2, p3};
    if (Same(p[0], p[1]) && Same(p[1], p[2]) && Same(p[2], p[3]))
      return;
    const Point s[4] = {m_.Apply(p[0]), m_.Apply(p[1]), m_.Apply(p[2]), m_.Apply(p[3])};
    const double tol = Flattening::Cubic(s) + slack_;
    const double bend =
        6 * std::max(Length(s[0] - s[1] * 2 + s[2]), Length(s[1] - s[2] * 2 + s[3]));
    const int n = TracePieces(bend);
    BeginSegment();
    for (int i = 1; i <= n; ++i)
      Append(i == n ? p3 : CubicAt(p, double(i) / n), tol);
    sub_.curved = true;
  }
  void Arc(double rx, double ry, double degrees, Point p1, int command) {
    const bool large = command == VG_LCCWARC_TO || command == VG_LCWARC_TO;
    const bool ccw = command == VG_SCCWARC_TO || command == VG_LCCWARC_TO;
    ArcCentre arc;
    if (Same(current_, p1))
      return;
    if (!MakeArc(current_, p1, rx, ry, degrees, large, ccw, &arc)) {
      LineTo(p1);
      return;
    }
    double rMin, rMax;
    SurfaceRadii(m_, arc.rx, arc.ry, arc.cosRot, arc.sinRot, &rMin, &rMax);
    const double tol = Flattening::Arc(rMin, rMax, fabs(arc.sweep)) + slack_;
    const double step = 2 * sqrt(2 * kTraceError / std::max(rMax, 1e-9));
    const int n = std::max(8, std::min(1 << 16, static_cast<int>(ceil(fabs(arc.sweep) / step))));
    BeginSegment();
    for (int i = 1; i <= n; ++i)
      Append(i == n ? p1 : arc.At(arc.start + arc.sweep * i / n), tol);
    sub_.curved = true;
  }

  std::vector<Subpath> Done() {
    Finish(false);
    return std::move(out_);
  }
  Point current_{0, 0}, start_{0, 0};

 private:
  // A new segment starts at the current point: a corner when one came before.
  void BeginSegment() {
    if (sub_.points.empty()) {
      sub_.points.push_back(current_);
      sub_.corner.push_back(false);
    }
    if (sub_.points.size() > 1)
      sub_.corner.back() = true;
  }
  void Append(Point p, double tol) {
    sub_.points.push_back(p);
    sub_.corner.push_back(false);
    sub_.tolerance.push_back(tol);
    current_ = p;
  }
  void Finish(bool closed) {
    if (sub_.points.size() == 1 && segments_) {
      sub_.dot = true;
      out_.push_back(sub_);
    } else if (sub_.points.size() > 1) {
      sub_.closed = closed;
      if (closed) {
        // The closing point is the start: the join there is between the
        // last edge and the first.
        sub_.points.pop_back();
        sub_.corner.pop_back();
        sub_.corner[0] = true;
      }
      out_.push_back(sub_);
    }
    sub_ = Subpath();
    segments_ = false;
  }

  Matrix m_;
  double slack_;
  bool segments_ = false;
  Subpath sub_;
  std::vector<Subpath> out_;
};

// Edges in runs of 32 under one box, so that far pixels skip them together.
struct EdgeRuns {
  struct Run {
    Box box;
    int contour, first, count;
  };
  std::vector<Run> runs;
  void Build(const Outline& o) {
    for (size_t c = 0; c < o.contours.size(); ++c) {
      const std::vector<Point>& pts = o.contours[c];
      for (size_t i = 0; i < pts.size(); i += 32) {
        Run r;
        r.contour = int(c);
        r.first = int(i);
        r.count = int(std::min<size_t>(32, pts.size() - i));
        double tol = 0;
        for (int k = 0; k < r.count; ++k) {
          r.box.Include(pts[i + k]);
          r.box.Include(pts[(i + k + 1) % pts.size()]);
          tol = std::max(tol, o.tolerance[c][i + k]);
        }
        r.box.x0 -= tol;
        r.box.y0 -= tol;
        r.box.x1 += tol;
        r.box.y1 += tol;
        runs.push_back(r);
      }
    }
  }
};

class FillImpl : public Shape {
 public:
  FillImpl(const Outline& outline, VGFillRule rule) : outline_(outline), rule_(rule) {
    runs_.Build(outline_);
  }
  bool Contains(double x, double y) const override {
    const int w = Winding(outline_.contours, x, y);
    return rule_ == VG_NON_ZERO ? w != 0 : (w & 1) != 0;
  }
  bool InBand(double x, double y) const override {
    const Point p = {x, y};
    for (const EdgeRuns::Run& r : runs_.runs) {
      if (!r.box.Holds(x, y, kEdgeSlack))
        continue;
      const std::vector<Point>& pts = outline_.contours[r.contour];
      for (int k = 0; k < r.count; ++k) {
        const size_t i = r.first + k;
        if (DistanceToSegment(p, pts[i], pts[(i + 1) % pts.size()]) <=
            outline_.tolerance[r.contour][i] + kEdgeSlack)
          return true;
      }
    }
    return false;
  }

 private:
  Outline outline_;
  VGFillRule rule_;
  EdgeRuns runs_;
};

// A convex polygon or a disc in user space, with its box in surface space.
struct Piece {
  std::vector<Point> polygon;
  Point centre{0, 0};
  double radius = -1;    // a disc when not negative
  double tolerance = 0;  // how far the routes may draw its outline from it (pixels)
  Box surfaceBox;
  bool Contains(Point u) const {
    if (radius >= 0)
      return Length(u - centre) <= radius;
    int sign = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const double c = Cross(polygon[(i + 1) % polygon.size()] - polygon[i], u - polygon[i]);
      const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
      if (s != 0 && sign != 0 && s != sign)
        return false;
      if (s != 0)
        sign = s;
    }
    return true;
  }
};

// A stroke is the union of its pieces, and a route draws each piece within
// the piece's tolerance of it. A point is then surely inside when a disc of
// the tolerance (plus the edge slack) around it lies inside one piece, and
// surely outside when such discs miss every piece; anything else is in the
// band. The discs are tested at their centre and a ring of points mapped
// back to user space (the pieces are convex).
class StrokeImpl : public Shape {
 public:
  StrokeImpl(const Matrix& m, std::vector<Piece> pieces)
      : m_(m), inverse_(m.Inverse()), pieces_(std::move(pieces)) {
    for (Piece& p : pieces_) {
      if (p.radius >= 0) {
        const double r = p.radius * m_.MaxStretch();
        const Point c = m_.Apply(p.centre);
        p.surfaceBox.Include({c.x - r, c.y - r});
        p.surfaceBox.Include({c.x + r, c.y + r});
      } else {
        for (const Point& q : p.polygon)
          p.surfaceBox.Include(m_.Apply(q));
      }
    }
  }
  bool Contains(double x, double y) const override {
    const Point u = inverse_.Apply({x, y});
    for (const Piece& p : pieces_)
      if (p.surfaceBox.Holds(x, y, 0) && p.Contains(u))
        return true;
    return false;
  }
  bool InBand(double x, double y) const override {
    bool touched = false;
    for (const Piece& p : pieces_) {
      const double r = p.tolerance + kEdgeSlack;
      if (!p.surfaceBox.Holds(x, y, r))
        continue;
      int inside = p.Contains(inverse_.Apply({x, y})) ? 1 : 0;
      for (int k = 0; k < kRing; ++k) {
        const double a = 2 * kPi * k / kRing;
        inside += p.Contains(inverse_.Apply({x + r * cos(a), y + r * sin(a)})) ? 1 : 0;
      }
      if (inside == kRing + 1)
        return false;  // surely inside
      touched = touched || inside > 0;
    }
    return touched;
  }

 private:
  static constexpr int kRing = 48;
  Matrix m_, inverse_;
  std::vector<Piece> pieces_;
};

// The on and off dashes along the path length.
class DashWalk {
 public:
  explicit DashWalk(const StrokeStyle& s) {
    const size_t n = s.dash.size() & ~size_t(1);
    for (size_t i = 0; i < n; ++i) {
      pattern_.push_back(std::max(0.0, s.dash[i]));
      sum_ += pattern_.back();
    }
    dashing_ = n != 0 && sum_ > 0;
    phase_ = dashing_ ? fmod(fmod(s.dashPhase, sum_) + sum_, sum_) : 0;
  }
  bool Dashing() const { return dashing_; }
  // The pattern starts afresh at path length `length`.
  void Restart(double length) { origin_ = length - phase_; }
  bool OnAt(double length) const {
    if (!dashing_)
      return true;
    double t = fmod(length - origin_, sum_);
    if (t < 0)
      t += sum_;
    for (size_t i = 0; i < pattern_.size(); ++i) {
      if (t < pattern_[i])
        return i % 2 == 0;
      t -= pattern_[i];
    }
    return false;
  }
  // Lengths in (from, to) where a dash begins or ends.
  std::vector<double> BoundariesWithin(double from, double to) const {
    std::vector<double> out;
    if (!dashing_)
      return out;
    double at = origin_ + floor((from - origin_) / sum_) * sum_;
    while (at < to) {
      for (double d : pattern_) {
        if (at > from && at < to)
          out.push_back(at);
        at += d;
      }
    }
    return out;
  }

 private:
  std::vector<double> pattern_;
  double sum_ = 0, phase_ = 0, origin_ = 0;
  bool dashing_ = false;
};

class StrokeBuilder {
 public:
  // `roundTolerance`: how far round caps and joins may be drawn from their
  // circles; `slack`: what every piece may be off by.
  StrokeBuilder(const StrokeStyle& style, double roundTolerance, double slack)
      : s_(style), h_(style.width / 2), dash_(style), round_(roundTolerance), slack_(slack) {}

  void Subpath(const exact::Subpath& sp, bool first) {
    if (first || s_.dashPhaseReset)
      dash_.Restart(length_);
    if (sp.dot) {
      CapsOfADot(sp.points[0]);
      return;
    }
    const std::vector<Point>& p = sp.points;
    const size_t edges = sp.closed ? p.size() : p.size() - 1;
    auto next = [&](size_t i) { return p[(i + 1) % p.size()]; };
    auto dir = [&](size_t i) { return Unit(next(i) - p[i]); };
    bool on = dash_.OnAt(length_);
    const bool onAtStart = on;
    // Around a curve the outline's pieces are chords of the offset curve:
    // they stray by more than the centre line's, the more the wider the
    // stroke against the curve's radius.
    const double widen = sp.curved ? 2 : 1;
    auto edgeTolerance = [&](size_t i) {
      return std::max(slack_, widen * sp.tolerance[i % sp.tolerance.size()]);
    };
    for (size_t i = 0; i < edges; ++i) {
      const Point a = p[i], b = next(i), d = dir(i);
      const double l = Length(b - a);
      // The point where the edge begins: a join with the edge before.
      tolerance_ = std::max(edgeTolerance(i), edgeTolerance(i + edges - 1));
      if (i > 0 && on)
        Join(a, dir(i - 1), d, sp.corner[i]);
      tolerance_ = edgeTolerance(i);
      Point runStart = a;
      for (double at : dash_.BoundariesWithin(length_, length_ + l)) {
        const Point q = a + d * (at - length_);
        if (on) {
          Body(runStart, q, d);
          Cap(q, d);
        } else {
          Cap(q, d * -1);
        }
        on = !on;
        runStart = q;
      }
      if (on)
        Body(runStart, b, d);
      length_ += l;
    }
    const Point firstDir = dir(0), lastDir = dir(edges - 1);
    tolerance_ = std::max(edgeTolerance(0), edgeTolerance(edges - 1));
    if (sp.closed) {
      if (on && onAtStart) {
        Join(p[0], lastDir, firstDir, sp.corner[0]);
      } else {
        if (on)
          Cap(p[0], lastDir);
        if (onAtStart)
          Cap(p[0], firstDir * -1);
      }
    } else {
      if (onAtStart)
        Cap(p[0], firstDir * -1);
      if (on)
        Cap(p[p.size() - 1], lastDir);
    }
  }

  std::vector<Piece> pieces;

 private:
  void Body(Point a, Point b, Point d) {
    if (Length(b - a) < 1e-12)
      return;
    const Point n = PerpLeft(d) * h_;
    Piece piece;
    piece.polygon = {a + n, b + n, b - n, a - n};
    Add(piece);
  }
  void Disc(Point c) {
    Piece piece;
    piece.centre = c;
    piece.radius = h_;
    piece.tolerance = round_;
    Add(piece);
  }
  void Add(Piece piece) {
    piece.tolerance += tolerance_;
    pieces.push_back(piece);
  }
  // A subpath without length gets a cap either way along the user-space x
  // axis: a disc for round caps, a square for square ones.
  void CapsOfADot(Point p) {
    if (!dash_.OnAt(length_))
      return;
    tolerance_ = slack_;
    Cap(p, {1, 0});
    Cap(p, {-1, 0});
  }
  // `d` points away from the stroke.
  void Cap(Point p, Point d) {
    if (s_.cap == VG_CAP_ROUND) {
      Disc(p);
    } else if (s_.cap == VG_CAP_SQUARE) {
      const Point n = PerpLeft(d) * h_, t = d * h_;
      Piece piece;
      piece.polygon = {p + n, p + n + t, p - n + t, p - n};
      Add(piece);
    }
  }
  // A join at p from direction d0 into d1; within a curve (not a corner of
  // two segments) the directions differ so little that a bevel closes it.
  void Join(Point p, Point d0, Point d1, bool corner) {
    const double turn = Cross(d0, d1);
    if (turn == 0 && Dot(d0, d1) > 0)
      return;
    if (corner && s_.join == VG_JOIN_ROUND) {
      Disc(p);
      return;
    }
    // The outer side is the right one for a left turn.
    const double side = turn > 0 ? -h_ : h_;
    const Point a = p + PerpLeft(d0) * side, b = p + PerpLeft(d1) * side;
    if (fabs(Cross(a - p, b - p)) < 1e-12 * h_ * h_)
      return;  // nothing to close
    Piece piece;
    piece.polygon = {p, a, b};
    if (corner && s_.join == VG_JOIN_MITER) {
      const double interior = acos(std::max(-1.0, std::min(1.0, Dot(d0, d1 * -1))));
      const double ratio = 1 / sin(interior / 2);
      if (ratio < s_.miterLimit) {
        const Point tip = a + d0 * (h_ * cos(interior / 2) * ratio);
        piece.polygon = {p, a, tip, b};
      }
    }
    Add(piece);
  }

  StrokeStyle s_;
  double h_;
  DashWalk dash_;
  double round_, slack_;
  double tolerance_ = 0;  // of the pieces being added
  double length_ = 0;
};

// The coordinates and the matrix entries go through 16.16 (truncated), and
// the library's products are truncated too: how far that can move a point
// whose |x| + |y| is at most `size`. Matrix entries that 16.16 holds exactly
// add nothing.
double InputSlack(double size, const Matrix& m) {
  const double entries[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  bool exactEntries = true;
  for (double v : entries) {
    const float f = static_cast<float>(v);
    exactEntries = exactEntries && f == v && floor(double(f) * 65536) == double(f) * 65536;
  }
  const double matrixError = exactEntries ? 0 : 2 * kRawStep * (size + 1);
  return matrixError + kRawStep * (2 * std::max(1.0, m.MaxStretch()) + 4);
}

double InputSlack(const PathData& path, const Matrix& m) {
  double size = 0;
  for (size_t i = 0; i + 1 < path.coords.size(); ++i)
    size = std::max(size, double(fabs(path.coords[i]) + fabs(path.coords[i + 1])));
  return InputSlack(size, m);
}

}  // namespace

Matrix Matrix::Inverse() const {
  const double det = a * d - b * c;
  Matrix r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  r.e = -(r.a * e + r.c * f);
  r.f = -(r.b * e + r.d * f);
  return r;
}

double Matrix::MaxStretch() const {
  double rMin, rMax;
  SurfaceRadii(*this, 1, 1, 1, 0, &rMin, &rMax);
  return rMax;
}

void Matrix::ToVG(VGfloat out[9]) const {
  const double v[9] = {a, b, 0, c, d, 0, e, f, 1};
  for (int i = 0; i < 9; ++i)
    out[i] = static_cast<VGfloat>(v[i]);
}

Matrix Matrix::Translate(double x, double y) {
  return Matrix{1, 0, 0, 1, x, y};
}
Matrix Matrix::Scale(double sx, double sy) {
  return Matrix{sx, 0, 0, sy, 0, 0};
}
Matrix Matrix::Rotate(double degrees) {
  const double r = degrees * kPi / 180;
  return Matrix{cos(r), sin(r), -sin(r), cos(r), 0, 0};
}
Matrix Matrix::Shear(double shx, double shy) {
  return Matrix{1, shy, shx, 1, 0, 0};
}

Matrix operator*(const Matrix& l, const Matrix& r) {
  Matrix m;
  m.a = l.a * r.a + l.c * r.b;
  m.b = l.b * r.a + l.d * r.b;
  m.c = l.a * r.c + l.c * r.d;
  m.d = l.b * r.c + l.d * r.d;
  m.e = l.a * r.e + l.c * r.f + l.e;
  m.f = l.b * r.e + l.d * r.f + l.f;
  return m;
}

PathData& PathData::Add(VGubyte segment, std::initializer_list<float> values) {
  segments.push_back(segment);
  coords.insert(coords.end(), values.begin(), values.end());
  return *this;
}

PathData& PathData::Append(const PathData& other) {
  segments.insert(segments.end(), other.segments.begin(), other.segments.end());
  coords.insert(coords.end(), other.coords.begin(), other.coords.end());
  return *this;
}

double Flattening::Quad(const Point p[3]) {
  // GL: one piece once the control point is nearer than the flatness to the
  // chord, where the curve strays by at most half that distance.
  const double gl = kFlatness / 2;
  const double h = 1.0 / kSoftwarePieces;
  const double software = h * h / 8 * 2 * Length(p[0] - p[1] * 2 + p[2]);
  return std::max(gl, software);
}

double Flattening::Cubic(const Point p[4]) {
  // GL: both control points nearer than the flatness: the curve strays by at
  // most three quarters of that.
  const double gl = kFlatness * 3 / 4;
  const double h = 1.0 / kSoftwarePieces;
  const double bend = 6 * std::max(Length(p[0] - p[1] * 2 + p[2]), Length(p[1] - p[2] * 2 + p[3]));
  return std::max(gl, h * h / 8 * bend);
}

double Flattening::Arc(double rMin, double rMax, double sweep) {
  // GL: the most pieces (at most 64, at least 3, made odd) whose chords are
  // all at least the arc tolerance; the software route: 256. Pieces take
  // directions at 1/256 steps of the sweep, which can widen a piece by one
  // such step; directions are unit vectors of 16.16 numbers.
  int n = kGLArcPieces;
  while (n > 3 && 2 * rMin * sin(sweep / (2 * n)) < kArcTolerance)
    --n;
  const double glStep = sweep / n + sweep / kSoftwarePieces;
  const double softwareStep = sweep / kSoftwarePieces;
  const double step = std::max(glStep, softwareStep);
  return rMax * (1 - cos(std::min(step, kPi) / 2)) + rMax * 4 * kRawStep;
}

double Flattening::Round(double radius) {
  // A chord spanning the angle a strays from its circle by r (1 - cos(a/2)).
  // Sub-pieces take directions at 1/256 steps of their sweep (at most a half
  // turn), which can widen one by such a step.
  auto stray = [radius](double degrees) {
    return radius * (1 - cos((degrees + 180.0 / kSoftwarePieces) * kPi / 360));
  };
  // GL: within the flatness, but never coarser than its coarsest step (then
  // nearer) nor finer than its finest (then further for huge radii).
  const double gl =
      std::max(std::min(kFlatness, stray(kGLCoarsestRoundStep)), stray(kGLFinestRoundStep));
  return std::max(gl, stray(kSoftwareRoundStep));
}

std::vector<Subpath> Trace(const PathData& path, const Matrix& toSurface) {
  Tracer t(toSurface, InputSlack(path, toSurface));
  Point lastControl{0, 0};
  size_t c = 0;
  for (VGubyte segment : path.segments) {
    const int command = segment & 0x1E;
    const bool relative = (segment & 1) != 0;
    const Point o = relative ? t.current_ : Point{0, 0};
    auto at = [&](size_t k) {
      return Point{path.coords[c + k] + o.x, path.coords[c + k + 1] + o.y};
    };
    const Point current = t.current_;
    if (command != VG_MOVE_TO)
      t.Segment();
    switch (command) {
      case VG_CLOSE_PATH:
        t.Close();
        lastControl = t.current_;
        break;
      case VG_MOVE_TO:
        t.MoveTo(at(0));
        lastControl = at(0);
        break;
      case VG_LINE_TO:
        t.LineTo(at(0));
        lastControl = at(0);
        break;
      case VG_HLINE_TO:
      case VG_VLINE_TO: {
        Point p = current;
        if (command == VG_HLINE_TO)
          p.x = path.coords[c] + o.x;
        else
          p.y = path.coords[c] + o.y;
        t.LineTo(p);
        lastControl = p;
        break;
      }
      case VG_QUAD_TO:
      case VG_SQUAD_TO: {
        const Point control = command == VG_QUAD_TO ? at(0) : current * 2 - lastControl;
        const Point end = command == VG_QUAD_TO ? at(2) : at(0);
        t.Quad(control, end);
        lastControl = control;
        break;
      }
      case VG_CUBIC_TO:
      case VG_SCUBIC_TO: {
        const bool smooth = command == VG_SCUBIC_TO;
        const Point c1 = smooth ? current * 2 - lastControl : at(0);
        const Point c2 = smooth ? at(0) : at(2);
        const Point end = smooth ? at(2) : at(4);
        t.Cubic(c1, c2, end);
        lastControl = c2;
        break;
      }
      default: {
        const Point end = at(3);
        t.Arc(path.coords[c], path.coords[c + 1], path.coords[c + 2], end, command);
        lastControl = end;
        break;
      }
    }
    c += CoordinateCount(command);
  }
  return t.Done();
}

void Outline::AddContour(const std::vector<Point>& points, double edgeTolerance) {
  contours.push_back(points);
  tolerance.push_back(std::vector<double>(points.size(), edgeTolerance));
}

ShapePtr FillShape(const Outline& outline, VGFillRule rule) {
  return std::make_shared<FillImpl>(outline, rule);
}

ShapePtr FillShape(const PathData& path, const Matrix& toSurface, VGFillRule rule) {
  Outline o;
  const double slack = InputSlack(path, toSurface);
  for (const Subpath& sp : Trace(path, toSurface)) {
    if (sp.dot)
      continue;  // no area
    std::vector<Point> pts;
    for (const Point& p : sp.points)
      pts.push_back(toSurface.Apply(p));
    std::vector<double> tol = sp.tolerance;
    while (tol.size() < pts.size())
      tol.push_back(slack);  // the closing edge of an open subpath
    o.contours.push_back(pts);
    o.tolerance.push_back(tol);
  }
  return FillShape(o, rule);
}

ShapePtr EllipseShape(double cx, double cy, double width, double height, const Matrix& m) {
  const double a = width / 2, b = height / 2;
  double rMin, rMax;
  SurfaceRadii(m, a, b, 1, 0, &rMin, &rMax);
  const int n = 4096;
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    pts.push_back(m.Apply({cx + a * cos(t), cy + b * sin(t)}));
  }
  Outline o;
  o.AddContour(pts, Flattening::Arc(rMin, rMax, kPi) + InputSlack(fabs(cx) + fabs(cy) + a + b, m));
  return FillShape(o, VG_NON_ZERO);
}

ShapePtr RoundRectShape(double x, double y, double w, double h, double aw, double ah,
                        const Matrix& m) {
  const double a = std::min(std::max(aw, 0.0), w) / 2, b = std::min(std::max(ah, 0.0), h) / 2;
  double rMin, rMax;
  SurfaceRadii(m, a, b, 1, 0, &rMin, &rMax);
  const double slack = InputSlack(fabs(x) + fabs(y) + w + h, m);
  const double arcTol = (a > 0 && b > 0 ? Flattening::Arc(rMin, rMax, kPi / 2) : 0) + slack;
  std::vector<Point> pts;
  std::vector<double> tol;
  const Point centres[4] = {
      {x + w - a, y + b}, {x + w - a, y + h - b}, {x + a, y + h - b}, {x + a, y + b}};
  const int n = 1024;
  for (int corner = 0; corner < 4; ++corner) {
    const double t0 = -kPi / 2 + corner * kPi / 2;
    for (int i = 0; i <= n; ++i) {
      const double t = t0 + kPi / 2 * i / n;
      pts.push_back(m.Apply({centres[corner].x + a * cos(t), centres[corner].y + b * sin(t)}));
      tol.push_back(i < n ? arcTol : slack);  // the last edge of a corner is a side
    }
  }
  Outline o;
  o.contours.push_back(pts);
  o.tolerance.push_back(tol);
  return FillShape(o, VG_NON_ZERO);
}

ShapePtr StrokeShape(const PathData& path, const Matrix& m, const StrokeStyle& style) {
  StrokeBuilder builder(style, Flattening::Round(style.width / 2 * m.MaxStretch()),
                        InputSlack(path, m));
  bool first = true;
  for (const Subpath& sp : Trace(path, m)) {
    builder.Subpath(sp, first);
    first = false;
  }
  return std::make_shared<StrokeImpl>(m, std::move(builder.pieces));
}

namespace {

// What the edge a -> b adds to the winding number of (x, y).
int WindingStep(Point a, Point b, double x, double y) {
  const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
  if (a.y <= y && b.y > y && side > 0)
    return 1;
  if (a.y > y && b.y <= y && side < 0)
    return -1;
  return 0;
}

}  // namespace

int Winding(const std::vector<std::vector<Point>>& contours, double x, double y) {
  int w = 0;
  for (const std::vector<Point>& c : contours)
    for (size_t i = 0; i < c.size(); ++i)
      w += WindingStep(c[i], c[(i + 1) % c.size()], x, y);
  return w;
}

int Winding(const std::vector<Edge>& edges, double x, double y) {
  int w = 0;
  for (const Edge& e : edges)
    w += WindingStep(e.a, e.b, x, y);
  return w;
}

double DistanceToOutline(const std::vector<std::vector<Point>>& contours, double x, double y) {
  double best = 1e300;
  for (const std::vector<Point>& c : contours)
    for (size_t i = 0; i < c.size(); ++i)
      best = std::min(best, DistanceToSegment({x, y}, c[i], c[(i + 1) % c.size()]));
  return best;
}

double Area(const std::vector<std::vector<Point>>& contours) {
  double twice = 0;
  for (const std::vector<Point>& c : contours)
    for (size_t i = 0; i < c.size(); ++i)
      twice += Cross(c[i], c[(i + 1) % c.size()]);
  return fabs(twice) / 2;
}

double DistanceToSegment(Point p, Point a, Point b) {
  const Point d = b - a;
  const double len2 = Dot(d, d);
  double t = len2 > 0 ? Dot(p - a, d) / len2 : 0;
  t = std::min(1.0, std::max(0.0, t));
  return Length(a + d * t - p);
}

}  // namespace exact
