// Path flattening: segments to a list of vertices joined by straight pieces.
//
// Terminology:
//   piece      one straight edge between two consecutive vertices of a segment.
//   test point a control point as the tolerance tests see it: in surface units
//              (the flattening matrix applied) unless the path's geometry is
//              already in surface space.
//   route      the GL route subdivides curves adaptively and gives arcs at most
//              64 pieces; the software route cuts every curve and arc into 256
//              pieces of equal parameter step.
#include <math.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpath.h"

namespace {

// What flattening reads from the current context (defaults without one).
struct FlattenSettings {
  bool useGL = false;
  lvNumber arcTolerance = lvNumber::One;
  int forcedCurveDepth = 0;
  lvNumber flatness = lvNumber::One;
  lvNumber maxTurnAngle = lvNumber::OneEighty;
};

FlattenSettings CurrentSettings() {
  FlattenSettings s;
  if (const VGContext* ctx = lvGetCurrentContext()) {
    s.useGL = ctx->useGL;
    s.arcTolerance = ctx->arcTolerance;
    s.forcedCurveDepth = ctx->forcedCurveDepth;
    s.flatness = ctx->flatness;
    s.maxTurnAngle = ctx->maxTurnAngle;
  }
  return s;
}

const int kSoftwarePieces = 256;
const int kGLArcPieces = 64;
// Subdivision levels of one curve on the GL route: 65536 pieces, finer than
// any surface needs. The tolerance tests alone would split without end when
// coordinates wrap or a large matrix asks for pieces below the number step.
const int kMaxCurveDepth = 16;
// Distances below this are flat whatever the turn angle.
const lvNumber kFlatDistance = lvNumber::FromRaw(16);

int PieceStartFlags(bool hasSegments) {
  return hasSegments ? LV_VERTEX_SEGMENT_START : LV_VERTEX_SEGMENT_START | LV_VERTEX_SUBPATH_START;
}

// The midpoint, its sums formed in 64 bits: coordinates of 16384 or more
// would wrap a 32-bit sum.
lvNumber HalfWay(lvNumber a, lvNumber b) {
  return lvNumber::FromRaw(static_cast<int32_t>((a.RawWide() + b.RawWide()) >> 1));
}

lvVector2 Half(const lvVector2& a, const lvVector2& b) {
  return lvVector2(HalfWay(a.x, b.x), HalfWay(a.y, b.y));
}

// Twice the signed area of the triangle, in number arithmetic.
lvNumber DoubleArea(const lvVector2& a, const lvVector2& b, const lvVector2& c) {
  return a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
}

lvNumber DistanceFromLine(const lvVector2& p, const lvVector2& a, const lvVector2& normal) {
  lvNumber d = lvDot(p - a, normal);
  return d < lvNumber::Zero ? d.Negate() : d;
}

// The control points of a curve as the tolerance tests see them: in surface
// units, the flattening matrix applied to each point's offset from the first
// (the tests measure only distances, and offsets stay within the number
// range where the points themselves may leave it).
template <int N>
void TestPoints(const lvMatrix3& m, const lvVector2 (&p)[N], lvVector2 (&c)[N]) {
  for (int i = 0; i < N; ++i)
    c[i] = lvTransformVector(m, p[i] - p[0]);
}

lvNumber TurnAngleDegrees(const lvVector2& t0, const lvVector2& t1) {
  return lvRadToDeg(lvAcos(lvClamp(lvDot(t0, t1), lvNumber::MinusOne, lvNumber::One)));
}

// End tangents of the curves, from the untransformed control points.
void QuadTangents(const lvVector2 p[3], lvVector2* t0, lvVector2* t1) {
  *t0 = lvUnitVector(p[0] == p[1] ? p[2] - p[0] : p[1] - p[0]);
  *t1 = lvUnitVector(p[1] == p[2] ? p[2] - p[0] : p[2] - p[1]);
}

void CubicTangents(const lvVector2 p[4], lvVector2* t0, lvVector2* t1) {
  if (p[0] != p[1])
    *t0 = lvUnitVector(p[1] - p[0]);
  else if (p[1] != p[2])
    *t0 = lvUnitVector(p[2] - p[0]);
  else
    *t0 = lvUnitVector(p[3] - p[0]);
  if (p[2] != p[3])
    *t1 = lvUnitVector(p[3] - p[2]);
  else if (p[1] != p[2])
    *t1 = lvUnitVector(p[3] - p[1]);
  else
    *t1 = lvUnitVector(p[3] - p[0]);
}

lvVector2 QuadPoint(const lvVector2 p[3], lvNumber t) {
  const lvNumber s = lvNumber::One - t;
  return p[0] * (s * s) + p[1] * (lvNumber::Two * t * s) + p[2] * (t * t);
}

lvVector2 QuadDirection(const lvVector2 p[3], lvNumber t) {
  return p[0] * (t - lvNumber::One) + p[1] * (lvNumber::One - lvNumber::Two * t) + p[2] * t;
}

lvVector2 CubicPoint(const lvVector2 p[4], lvNumber t) {
  const lvNumber s = lvNumber::One - t;
  return p[0] * (s * s * s) + p[1] * (lvNumber::Three * s * s * t) +
         p[2] * (lvNumber::Three * s * t * t) + p[3] * (t * t * t);
}

lvVector2 CubicDirection(const lvVector2 p[4], lvNumber t) {
  const lvNumber tt = t * t;
  const lvNumber s = lvNumber::One - t;
  const lvVector2 sum = p[3] * tt + p[2] * (lvNumber::Two * t - lvNumber::Three * tt) +
                        p[1] * (lvNumber::One - lvNumber::Four * t + lvNumber::Three * tt) -
                        p[0] * (s * s);
  return sum * lvNumber::Three;
}

bool SameCurve(const lvVector2* a, const lvVector2* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Direction sweeps.

lvVector2 lvBisectDirectionsTurn(const lvVector2& a, const lvVector2& b, bool turn) {
  lvVector2 m = (a + b) * lvNumber::Half;
  if (lvDot(m, m) > lvNumber::Quarter) {
    if (lvDot(lvPerpLeft(a), b) < lvNumber::Zero)
      m = m.Negate();
  } else {
    m = (lvPerpLeft(a) + lvPerpRight(b)) * lvNumber::Half;
  }
  if (turn)
    m = m.Negate();
  return lvUnitVector(m);
}

lvVector2 lvInterpolateDirectionTurn(const lvVector2& a, const lvVector2& b, lvNumber t,
                                     bool turn) {
  lvVector2 lo = a, hi = b;
  lvNumber tLo = lvNumber::Zero, tHi = lvNumber::One;
  for (int step = 0; step < 8; ++step) {
    const lvVector2 mid = lvBisectDirectionsTurn(lo, hi, turn);
    const lvNumber tm = (tLo + tHi) * lvNumber::Half;
    if (t < tm) {
      hi = mid;
      tHi = tm;
    } else {
      lo = mid;
      tLo = tm;
    }
  }
  return lo;
}

lvDirectionSweep::lvDirectionSweep(const lvVector2& a, const lvVector2& b, bool turn) {
  nodes_[0] = a;
  nodes_[256] = b;
  Fill(0, 256, turn);
}

void lvDirectionSweep::Fill(int lo, int hi, bool turn) {
  if (hi - lo < 2)
    return;
  const int mid = (lo + hi) / 2;
  nodes_[mid] = lvBisectDirectionsTurn(nodes_[lo], nodes_[hi], turn);
  Fill(lo, mid, turn);
  Fill(mid, hi, turn);
}

// The bisection steps compare t with exact multiples of 1/256, so they end on
// the node at floor(t * 256), held within 0 .. 255.
const lvVector2& lvDirectionSweep::At(lvNumber t) const {
  const int32_t raw = t.Raw();
  return nodes_[raw < 0 ? 0 : raw >= 0x10000 ? 255 : raw >> 8];
}

// ---------------------------------------------------------------------------
// Vertex list.

void lvPath::AddVertex(const lvVector2& point, const lvVector2& tangent, lvNumber length,
                       int flags) {
  DEBUGCHK(!tangent.IsZero());
  lvPathVertex v;
  v.point = point;
  v.tangent = tangent;
  v.length = length;
  v.flags = flags;
  const int before = vertices.Size();
  vertices.Append(v);
  if (vertices.Size() == before)
    flatteningFailed = 1;
  ++subpathVertexCount;
  minX = lvMinNumber(minX, point.x);
  minY = lvMinNumber(minY, point.y);
  maxX = lvMaxNumber(maxX, point.x);
  maxY = lvMaxNumber(maxY, point.y);
}

void lvPath::AddSegment(const lvVector2& a, const lvVector2& b, const lvVector2& ta,
                        const lvVector2& tb, int startFlags, int endFlags) {
  DEBUGCHK(!ta.IsZero() && !tb.IsZero());
  const lvNumber lastLength = vertices.Size() ? vertices.Tail()->length : lvNumber::Zero;
  if (subpathVertexCount == 0)
    AddVertex(a, ta, lastLength, startFlags);
  lvNumber length = vertices.Tail()->length;
  if (!(endFlags & LV_VERTEX_IMPLICIT_CLOSE))
    length = lvSatAddNumber(length, (b - a).Length());
  AddVertex(b, tb, length, endFlags);
}

void lvPath::EndSubpath(const lvVector2& current, const lvVector2& start, bool hasSegments,
                        int closingFlag) {
  subpathVertexCount = 0;
  if (!hasSegments) {
    // A subpath of zero length: there and back again, so that caps have a direction.
    const lvVector2 t(lvNumber::One, lvNumber::Zero);
    AddSegment(current, start, t, t, LV_VERTEX_SEGMENT_START | LV_VERTEX_SUBPATH_START,
               LV_VERTEX_SEGMENT_END | LV_VERTEX_SUBPATH_END);
    subpathVertexCount = 0;
    AddSegment(current, start, t.Negate(), t.Negate(),
               LV_VERTEX_IMPLICIT_CLOSE | LV_VERTEX_SEGMENT_START,
               LV_VERTEX_IMPLICIT_CLOSE | LV_VERTEX_SEGMENT_END);
    return;
  }
  DEBUGCHK(vertices.Size() != 0);
  if (vertices.Size() == 0)
    return;
  vertices.Tail()->flags |= LV_VERTEX_SUBPATH_END;
  lvVector2 t = lvUnitVector(start - current);
  if (t.IsZero())
    t = vertices.Tail()->tangent;
  AddSegment(current, start, t, t, closingFlag | LV_VERTEX_SEGMENT_START,
             closingFlag | LV_VERTEX_SEGMENT_END);
}

bool lvPath::FlattenLine(const lvVector2& p0, const lvVector2& p1, bool hasSegments) {
  if (p0 == p1)
    return false;
  const lvVector2 t = lvUnitVector(p1 - p0);
  subpathVertexCount = 0;
  AddSegment(p0, p1, t, t, PieceStartFlags(hasSegments), LV_VERTEX_SEGMENT_END);
  return true;
}

// ---------------------------------------------------------------------------
// Curves.

void lvPath::EmitCurvePiece(const lvVector2& p0, const lvVector2& pn, const lvVector2& t0,
                            const lvVector2& t1, bool hasSegments) {
  int flags = 0;
  if (curveFirstPiece) {
    subpathVertexCount = 0;
    flags = PieceStartFlags(hasSegments);
    curveFirstPiece = 0;
  }
  AddSegment(p0, pn, t0, t1, flags, 0);
}

bool lvPath::FlattenQuad(const lvMatrix3& m, const lvVector2& p0, const lvVector2& p1,
                         const lvVector2& p2, bool hasSegments) {
  const lvVector2 p[3] = {p0, p1, p2};
  if (p0 == p1 && p1 == p2)
    return false;
  lvVector2 t0, t1;
  QuadTangents(p, &t0, &t1);
  DEBUGCHK(!t0.IsZero() && !t1.IsZero());
  if (CurrentSettings().useGL) {
    FlattenQuadGL(m, p, hasSegments);
    return true;
  }
  FlattenCurveSoftware(p, QuadPoint, QuadDirection, t0, t1, p2, hasSegments);
  return true;
}

bool lvPath::FlattenCubic(const lvMatrix3& m, const lvVector2& p0, const lvVector2& p1,
                          const lvVector2& p2, const lvVector2& p3, bool hasSegments) {
  const lvVector2 p[4] = {p0, p1, p2, p3};
  if (p0 == p1 && p1 == p2 && p2 == p3)
    return false;
  lvVector2 t0, t1;
  CubicTangents(p, &t0, &t1);
  DEBUGCHK(!t0.IsZero() && !t1.IsZero());
  if (CurrentSettings().useGL) {
    FlattenCubicGL(m, p, hasSegments);
    return true;
  }
  FlattenCurveSoftware(p, CubicPoint, CubicDirection, t0, t1, p3, hasSegments);
  return true;
}

void lvPath::FlattenCurveSoftware(const lvVector2* p, CurveFunction point, CurveFunction direction,
                                  const lvVector2& t0, const lvVector2& t1, const lvVector2& end,
                                  bool hasSegments) {
  subpathVertexCount = 0;
  int flags = PieceStartFlags(hasSegments);
  const lvNumber dt = lvNumber::One / lvNumber::FromInt(kSoftwarePieces);
  lvNumber t = dt;
  lvVector2 previous = p[0], previousTangent = t0;
  for (int i = 1; i < kSoftwarePieces; ++i) {
    const lvVector2 next = point(p, t);
    lvVector2 tangent = lvUnitVector(direction(p, t));
    if (tangent.IsZero())
      tangent = previousTangent;
    AddSegment(previous, next, previousTangent, tangent, flags, 0);
    flags = 0;
    previous = next;
    previousTangent = tangent;
    t += dt;
  }
  AddSegment(previous, end, previousTangent, t1, flags, LV_VERTEX_SEGMENT_END);
}

void lvPath::FlattenQuadGL(const lvMatrix3& m, const lvVector2 p[3], bool hasSegments) {
  if (p[0] == p[1] && p[1] == p[2])
    return;
  const FlattenSettings s = CurrentSettings();
  // The end tangents are found only where they are read: at the turn test
  // and for the piece a curve ends as.
  lvVector2 t0, t1;
  bool haveTangents = false;
  ++curveDepth;
  bool split = curveDepth <= s.forcedCurveDepth;
  if (!split) {
    const lvVector2 points[3] = {p[0], p[1], p[2]};
    lvVector2 c[3];
    TestPoints(m, points, c);
    if (p[0] == p[2] || DoubleArea(p[0], p[1], p[2]) == lvNumber::Zero) {
      const lvNumber polygon = lvSatAddNumber((c[1] - c[0]).Length(), (c[2] - c[1]).Length());
      split = polygon >= s.flatness;
    } else {
      const lvVector2 normal = lvUnitVector(lvPerpLeft(c[2] - c[0]));
      const lvNumber d = DistanceFromLine(c[1], c[0], normal);
      lvNumber turn = lvNumber::Zero;
      if (s.maxTurnAngle != lvNumber::OneEighty) {
        QuadTangents(p, &t0, &t1);
        haveTangents = true;
        turn = TurnAngleDegrees(t0, t1);
      }
      split = !(d < kFlatDistance || (d < s.flatness && turn < s.maxTurnAngle));
    }
  }
  const lvVector2 m01 = Half(p[0], p[1]), m12 = Half(p[1], p[2]);
  const lvVector2 mid = Half(m01, m12);
  const lvVector2 left[3] = {p[0], m01, mid}, right[3] = {mid, m12, p[2]};
  // Halving in fixed point can give back the curve itself once its points are
  // a raw unit apart; such a curve is as fine as it can get. Past the depth
  // limit a curve is one piece too.
  if (split && (SameCurve(left, p, 3) || SameCurve(right, p, 3) ||
                curveDepth > lvMax(kMaxCurveDepth, s.forcedCurveDepth)))
    split = false;
  if (split) {
    FlattenQuadGL(m, left, hasSegments);
    FlattenQuadGL(m, right, hasSegments);
  } else {
    if (!haveTangents)
      QuadTangents(p, &t0, &t1);
    EmitCurvePiece(p[0], p[2], t0, t1, hasSegments);
  }
  --curveDepth;
}

void lvPath::FlattenCubicGL(const lvMatrix3& m, const lvVector2 p[4], bool hasSegments) {
  if (p[0] == p[1] && p[1] == p[2] && p[2] == p[3])
    return;
  const FlattenSettings s = CurrentSettings();
  lvVector2 t0, t1;
  bool haveTangents = false;
  ++curveDepth;
  bool split = curveDepth <= s.forcedCurveDepth;
  if (!split) {
    const lvVector2 points[4] = {p[0], p[1], p[2], p[3]};
    lvVector2 c[4];
    TestPoints(m, points, c);
    if (p[0] == p[3] || (DoubleArea(p[0], p[1], p[2]) == lvNumber::Zero &&
                         DoubleArea(p[1], p[2], p[3]) == lvNumber::Zero)) {
      lvNumber polygon = lvNumber::Zero;
      for (int i = 0; i < 3; ++i)
        polygon = lvSatAddNumber(polygon, (c[i + 1] - c[i]).Length());
      split = polygon >= s.flatness;
    } else {
      const lvVector2 normal = lvUnitVector(lvPerpLeft(c[3] - c[0]));
      const lvNumber d =
          lvMaxNumber(DistanceFromLine(c[1], c[0], normal), DistanceFromLine(c[2], c[0], normal));
      lvNumber turn = lvNumber::Zero;
      if (s.maxTurnAngle != lvNumber::OneEighty) {
        CubicTangents(p, &t0, &t1);
        haveTangents = true;
        turn = TurnAngleDegrees(t0, t1);
      }
      split = !(d < kFlatDistance || (d < s.flatness && turn < s.maxTurnAngle));
    }
  }
  const lvVector2 m01 = Half(p[0], p[1]), m12 = Half(p[1], p[2]), m23 = Half(p[2], p[3]);
  const lvVector2 m012 = Half(m01, m12), m123 = Half(m12, m23);
  const lvVector2 mid = Half(m012, m123);
  const lvVector2 left[4] = {p[0], m01, m012, mid}, right[4] = {mid, m123, m23, p[3]};
  if (split && (SameCurve(left, p, 4) || SameCurve(right, p, 4) ||
                curveDepth > lvMax(kMaxCurveDepth, s.forcedCurveDepth)))
    split = false;
  if (split) {
    FlattenCubicGL(m, left, hasSegments);
    FlattenCubicGL(m, right, hasSegments);
  } else {
    if (!haveTangents)
      CubicTangents(p, &t0, &t1);
    EmitCurvePiece(p[0], p[3], t0, t1, hasSegments);
  }
  --curveDepth;
}

// ---------------------------------------------------------------------------
// Arcs.

// The centre construction on the unit circle, in double precision from the
// exact 16.16 inputs: in 16.16 the unit-circle coordinates of a short chord
// under large radii keep too few bits, their squared distance and its
// reciprocal wrap, and near a half turn the square root of a difference of
// nearly equal numbers magnifies every rounding into a visibly wrong
// centre. Inputs within the number range give a centre and radii right to
// far below a raw unit's worth of pixels.
bool lvPath::SetupArc(lvNumber rh, lvNumber rv, lvNumber rotation, const lvVector2& origin,
                      const lvVector2& end, int command, lvVector2* centreOne, lvVector2* centreTwo,
                      lvVector2* q0Out, lvVector2* q1Out, lvMatrix3* unitToUser, bool* clockwise) {
  const double kRaw = 65536.0;
  double a = fabs(rh.RawWide() / kRaw), b = fabs(rv.RawWide() / kRaw);
  if (a == 0 || b == 0 || origin == end)
    return false;
  const lvNumber radians = lvDegToRad(rotation);
  const double c = lvCos(radians).RawWide() / kRaw, s = lvSin(radians).RawWide() / kRaw;
  // M = [[c a, -s b], [s a, c b]] takes the unit circle to the ellipse; the
  // end, relative to the start, in unit-circle coordinates is M^-1 (x, y).
  const double k = c * c + s * s;
  const double x = (end.x.RawWide() - origin.x.RawWide()) / kRaw;
  const double y = (end.y.RawWide() - origin.y.RawWide()) / kRaw;
  double ux = (c * x + s * y) / (a * k), uy = (c * y - s * x) / (b * k);
  double dsq = ux * ux + uy * uy;
  if (!(dsq > 0))
    return false;
  double root = 0;  // sqrt(1 / dsq - 1/4)
  if (dsq > 4) {
    // The radii are too small to reach: grown until the ends lie on a diameter.
    const double grow = sqrt(dsq) / 2;
    a *= grow;
    b *= grow;
    ux /= grow;
    uy /= grow;
  } else {
    root = sqrt((4 - dsq) / (4 * dsq));
  }
  // mid = q1 / 2, d = q0 - q1 = -q1, w = perpRight(d) x root.
  const double wx = -uy * root, wy = ux * root;
  const double oneX = ux / 2 + wx, oneY = uy / 2 + wy;
  const double twoX = ux / 2 - wx, twoY = uy / 2 - wy;
  const bool second = command == VG_SCWARC_TO || command == VG_LCCWARC_TO;
  const double cx = second ? twoX : oneX, cy = second ? twoY : oneY;
  *clockwise = command == VG_SCWARC_TO || command == VG_LCWARC_TO;
  *centreOne = lvVector2(lvNumber::FromDouble(oneX), lvNumber::FromDouble(oneY));
  *centreTwo = lvVector2(lvNumber::FromDouble(twoX), lvNumber::FromDouble(twoY));
  // The start and the end seen from the centre: unit vectors.
  auto unit = [](double vx, double vy) {
    const double length = sqrt(vx * vx + vy * vy);
    return lvVector2(lvNumber::FromRaw(static_cast<int32_t>(llround(vx / length * 65536))),
                     lvNumber::FromRaw(static_cast<int32_t>(llround(vy / length * 65536))));
  };
  const lvVector2 q0 = unit(-cx, -cy), q1 = unit(ux - cx, uy - cy);
  if (q0 == q1 || q0.IsZero() || q1.IsZero())
    return false;
  auto number = [](double v) { return lvSatFromWide(static_cast<int64_t>(llround(v * 65536))); };
  // The unit-circle-to-user matrix relative to the start: M with the centre
  // mapped by M as its translation.
  *unitToUser = lvMatrix3(number(c * a), number(-s * b), number(c * a * cx - s * b * cy),
                          number(s * a), number(c * b), number(s * a * cx + c * b * cy),
                          lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  *q0Out = q0;
  *q1Out = q1;
  return true;
}

bool lvPath::FlattenArc(const lvMatrix3& matrix, const lvVector2& start, lvNumber rh, lvNumber rv,
                        lvNumber rotation, const lvVector2& end, int command, bool hasSegments,
                        lvNumber lineWidth) {
  if (start == end)
    return false;
  subpathVertexCount = 0;
  int flags = PieceStartFlags(hasSegments);
  lvVector2 centreOne, centreTwo, q0, q1;
  lvMatrix3 mu;
  bool clockwise = false;
  if (!SetupArc(rh, rv, rotation, start, end, command, &centreOne, &centreTwo, &q0, &q1, &mu,
                &clockwise)) {
    const lvVector2 t = lvUnitVector(end - start);
    DEBUGCHK(!t.IsZero());
    AddSegment(start, end, t, t, flags, LV_VERTEX_SEGMENT_END);
    return true;
  }
  const lvVector2 startTangent =
      lvUnitVector(lvTransformVector(mu, lvPerpendicular(q0, clockwise)));
  const lvVector2 endTangent = lvUnitVector(lvTransformVector(mu, lvPerpendicular(q1, clockwise)));
  DEBUGCHK(!startTangent.IsZero() && !endTangent.IsZero());

  const lvDirectionSweep sweep(q0, q1, clockwise);
  const FlattenSettings s = CurrentSettings();
  int pieces = s.useGL ? kGLArcPieces : kSoftwarePieces;
  if (s.useGL) {
    const lvNumber tolerance = lineWidth > lvNumber::Zero
                                   ? s.arcTolerance / lvMaxNumber(lineWidth, lvNumber::One)
                                   : s.arcTolerance;
    bool restart = true;
    while (restart) {
      restart = false;
      lvVector2 previous = start;
      const lvNumber dt = lvNumber::One / lvNumber::FromInt(pieces);
      for (lvNumber t = dt; t < lvNumber::One; t += dt) {
        const lvVector2 point = start + lvTransformPoint(mu, sweep.At(t));
        // In surface units, without wrapping however long the chord.
        const lvNumber chord = lvTransformVector(matrix, point - previous).Length();
        if (pieces >= 3 && chord < tolerance) {
          --pieces;
          restart = true;
          break;
        }
        previous = point;
      }
    }
    if ((pieces & 1) == 0)
      ++pieces;
  }

  lvVector2 previous = start, previousTangent = startTangent;
  const lvNumber dt = lvNumber::One / lvNumber::FromInt(pieces);
  lvNumber t = dt;
  for (int i = 1; i < pieces; ++i) {
    const lvVector2& direction = sweep.At(t);
    lvVector2 tangent = lvUnitVector(lvTransformVector(mu, lvPerpendicular(direction, clockwise)));
    if (tangent.IsZero())
      tangent = previousTangent;
    const lvVector2 point = start + lvTransformPoint(mu, direction);
    AddSegment(previous, point, previousTangent, tangent, flags, 0);
    flags = 0;
    previous = point;
    previousTangent = tangent;
    t += dt;
  }
  AddSegment(previous, end, previousTangent, endTangent, flags, LV_VERTEX_SEGMENT_END);
  return true;
}

// ---------------------------------------------------------------------------
// The walk over the segments.

void lvPath::Flatten(const lvMatrix3& matrix, lvNumber lineWidth) {
  flattenMatrix = matrix;
  flattenWidth = lineWidth;
  flattenRouteGL = CurrentSettings().useGL ? 1 : 0;
  flatteningReleased = 0;
  vertices.Clear();
  vertices.Reallocate(256, false);
  minX = minY = lvNumber::Huge;
  maxX = maxY = lvNumber::Huge.Negate();
  spans.Resize(segments.Size());
  flatteningFailed = spans.Size() != segments.Size();
  subpathVertexCount = 0;

  lvVector2 current, start, lastControl;
  bool hasSegments = false;
  int previousCommand = VG_MOVE_TO;
  int c = 0;
  for (int i = 0; i < segments.Size(); ++i) {
    const unsigned char segment = segments[i];
    const int command = SegmentCommand(segment);
    const bool relative = SegmentIsRelative(segment);
    const lvVector2 offset = relative ? current : lvVector2();
    auto point = [&](int k) {
      return lvVector2(GetCoordinate(c + k) + offset.x, GetCoordinate(c + k + 1) + offset.y);
    };
    spans[i].firstVertex = vertices.Size();
    switch (command) {
      case VG_CLOSE_PATH:
        EndSubpath(current, start, hasSegments, LV_VERTEX_CLOSE);
        current = lastControl = start;
        hasSegments = false;
        break;
      case VG_MOVE_TO:
        if (previousCommand != VG_MOVE_TO && previousCommand != VG_CLOSE_PATH)
          EndSubpath(current, start, hasSegments, LV_VERTEX_IMPLICIT_CLOSE);
        start = current = lastControl = point(0);
        hasSegments = false;
        break;
      case VG_LINE_TO:
      case VG_HLINE_TO:
      case VG_VLINE_TO: {
        lvVector2 p = current;
        if (command == VG_LINE_TO)
          p = point(0);
        else if (command == VG_HLINE_TO)
          p.x = GetCoordinate(c) + offset.x;
        else
          p.y = GetCoordinate(c) + offset.y;
        if (FlattenLine(current, p, hasSegments))
          hasSegments = true;
        current = lastControl = p;
        break;
      }
      case VG_QUAD_TO:
      case VG_SQUAD_TO: {
        const lvVector2 control =
            command == VG_QUAD_TO ? point(0) : current + current - lastControl;
        const lvVector2 p = command == VG_QUAD_TO ? point(2) : point(0);
        curveFirstPiece = 1;
        curveDepth = 0;
        if (FlattenQuad(matrix, current, control, p, hasSegments)) {
          hasSegments = true;
          vertices.Tail()->flags = LV_VERTEX_SEGMENT_END;
        }
        lastControl = control;
        current = p;
        break;
      }
      case VG_CUBIC_TO:
      case VG_SCUBIC_TO: {
        const bool smooth = command == VG_SCUBIC_TO;
        const lvVector2 c1 = smooth ? current + current - lastControl : point(0);
        const lvVector2 c2 = smooth ? point(0) : point(2);
        const lvVector2 p = smooth ? point(2) : point(4);
        curveFirstPiece = 1;
        curveDepth = 0;
        if (FlattenCubic(matrix, current, c1, c2, p, hasSegments)) {
          hasSegments = true;
          vertices.Tail()->flags = LV_VERTEX_SEGMENT_END;
        }
        lastControl = c2;
        current = p;
        break;
      }
      case VG_SCCWARC_TO:
      case VG_SCWARC_TO:
      case VG_LCCWARC_TO:
      case VG_LCWARC_TO: {
        const lvVector2 p = point(3);
        if (FlattenArc(matrix, current, GetCoordinate(c), GetCoordinate(c + 1),
                       GetCoordinate(c + 2), p, command, hasSegments, lineWidth))
          hasSegments = true;
        current = lastControl = p;
        break;
      }
      default:
        // Appending rejects any other command.
        DEBUGCHK(false);
        break;
    }
    spans[i].lastVertex = vertices.Size() - 1;
    if (spans[i].firstVertex == vertices.Size())
      spans[i].firstVertex = vertices.Size() - 1;
    previousCommand = command;
    c += CoordinatesPerCommand(command);
  }
  if (previousCommand != VG_MOVE_TO && previousCommand != VG_CLOSE_PATH)
    EndSubpath(current, start, hasSegments, LV_VERTEX_IMPLICIT_CLOSE);
  CheckFlattening();
}

// The flag rules of a finished vertex list.
void lvPath::CheckFlattening() const {
  const int closing = LV_VERTEX_CLOSE | LV_VERTEX_IMPLICIT_CLOSE;
  bool segmentOpen = false;
  bool inSubpath = false;
  for (int i = 0; i < vertices.Size(); ++i) {
    const int f = vertices[i].flags;
    if (f & LV_VERTEX_SUBPATH_START) {
      DEBUGCHK((f & LV_VERTEX_SEGMENT_START) &&
               !(f & (LV_VERTEX_SUBPATH_END | LV_VERTEX_SEGMENT_END | closing)));
      inSubpath = true;
    }
    if (f & LV_VERTEX_SEGMENT_START) {
      DEBUGCHK(!segmentOpen && !(f & (LV_VERTEX_SUBPATH_END | LV_VERTEX_SEGMENT_END)));
      DEBUGCHK(inSubpath || (f & closing));
      segmentOpen = true;
    }
    if (f & LV_VERTEX_SEGMENT_END) {
      DEBUGCHK(!(f & (LV_VERTEX_SUBPATH_START | LV_VERTEX_SEGMENT_START)));
      segmentOpen = false;
    }
    if (f & LV_VERTEX_SUBPATH_END) {
      DEBUGCHK(inSubpath && (f & LV_VERTEX_SEGMENT_END) && !(f & closing));
      inSubpath = false;
    }
    if (f & closing) {
      DEBUGCHK(!inSubpath && (f & closing) != closing &&
               (f & (LV_VERTEX_SEGMENT_START | LV_VERTEX_SEGMENT_END)));
      DEBUGCHK(!(f & (LV_VERTEX_SUBPATH_START | LV_VERTEX_SUBPATH_END)));
    }
  }
}
