// The pieces of a stroke: bodies, caps and joins.
//
// Terminology: for a stroke vertex, L and R are its left and right offset
// points (half the line width either side of the point, across the tangent)
// and P the point itself. An "outline" is the closed polygon of a piece given
// as edges; a "run" is the same piece as triangle-strip points, opened and
// closed by a repeated point so that runs concatenate into one strip.
#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvpath.h"
#include "lvstroke.h"

namespace {

lvNumber HalfWidth(lvNumber width) {
  return width * lvNumber::Half;
}

// Angle between two unit directions, in degrees.
lvNumber AngleDegrees(const lvVector2& a, const lvVector2& b) {
  return lvRadToDeg(lvAcos(lvClamp(lvDot(a, b), lvNumber::MinusOne, lvNumber::One)));
}

lvNumber Fraction(int i, int n) {
  return lvNumber::FromInt(i) / lvNumber::FromInt(n);
}

// Whether segment a0-a1 and segment b0-b1 cross at parameters strictly inside
// both. Only a predicate: it is evaluated in double on the raw words so that
// its products cannot wrap.
bool SegmentsCross(const lvVector2& a0, const lvVector2& a1, const lvVector2& b0,
                   const lvVector2& b1) {
  const double rx = double(a1.x.Raw()) - a0.x.Raw(), ry = double(a1.y.Raw()) - a0.y.Raw();
  const double sx = double(b1.x.Raw()) - b0.x.Raw(), sy = double(b1.y.Raw()) - b0.y.Raw();
  const double qx = double(b0.x.Raw()) - a0.x.Raw(), qy = double(b0.y.Raw()) - a0.y.Raw();
  const double denom = rx * sy - ry * sx;
  if (denom == 0.0)
    return false;
  const double t = (qx * sy - qy * sx) / denom;
  const double u = (qx * ry - qy * rx) / denom;
  return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0;
}

// The outline of one body sub-piece, from the previous cross-section to the
// next one, in user space.
void BodyOutline(lvStrokeEmitter& out, const lvVector2& p0, const lvVector2& l0,
                 const lvVector2& r0, const lvVector2& p1, const lvVector2& l1,
                 const lvVector2& r1) {
  out.BeginPiece();
  out.Edge(p0, l0);
  out.Edge(l0, l1);
  out.Edge(l1, p1);
  out.Edge(p1, r1);
  out.Edge(r1, r0);
  out.Edge(r0, p0);
  out.EndPiece();
}

// A cross-section of a body at fraction f: centre, left and right points in
// user coordinates.
struct CrossSection {
  lvVector2 centre;
  lvVector2 left;
  lvVector2 right;
};

// `turn` sweeps from the tangent of `from` to the tangent of `to`.
CrossSection BodySection(const lvStrokeVertex& from, const lvStrokeVertex& to, lvNumber f,
                         lvNumber halfWidth, lvStrokeSweep& turn) {
  CrossSection s;
  s.centre = to.point * f + from.point * (lvNumber::One - f);
  const lvVector2 d = turn.At(f);
  const lvVector2 o = lvUnitVector(lvPerpLeft(d)) * halfWidth;
  s.left = s.centre + o;
  s.right = s.centre - o;
  return s;
}

void BodyStrip(lvStrokeEmitter& out, const lvStrokeVertex& from, const lvStrokeVertex& to, int n,
               lvNumber halfWidth) {
  lvStrokeSweep turn(from.tangent, to.tangent, lvStrokeSweep::kSmaller);
  if (!SegmentsCross(from.leftPoint, from.rightPoint, to.leftPoint, to.rightPoint)) {
    out.Point(from.leftPoint);
    out.Point(from.leftPoint);
    out.Point(from.rightPoint);
    for (int i = 1; i <= n; ++i) {
      const CrossSection s = BodySection(from, to, Fraction(i, n), halfWidth, turn);
      out.Point(s.left);
      out.Point(s.right);
    }
    out.Point(to.leftPoint);
    out.Point(to.rightPoint);
    out.Point(to.rightPoint);
    return;
  }
  // The quad between the two cross-sections would twist: its left and right
  // halves go as separate quads that share the centre line.
  lvVector2 p0 = from.point, l0 = from.leftPoint, r0 = from.rightPoint;
  auto halves = [&out](const lvVector2& pa, const lvVector2& la, const lvVector2& ra,
                       const lvVector2& pb, const lvVector2& lb, const lvVector2& rb) {
    out.Point(la);
    out.Point(la);
    out.Point(lb);
    out.Point(pa);
    out.Point(pb);
    out.Point(ra);
    out.Point(rb);
    out.Point(rb);
  };
  for (int i = 1; i <= n; ++i) {
    const CrossSection s = BodySection(from, to, Fraction(i, n), halfWidth, turn);
    halves(p0, l0, r0, s.centre, s.left, s.right);
    p0 = s.centre;
    l0 = s.left;
    r0 = s.right;
  }
  halves(p0, l0, r0, to.point, to.leftPoint, to.rightPoint);
}

void RoundCap(lvStrokeEmitter& out, const lvStrokeVertex& v, lvNumber halfWidth) {
  const int n = lvStrokeStepCount(lvNumber::OneEighty, out.Step());
  const lvVector2 dl = lvUnitVector(v.leftPoint - v.point);
  const lvVector2 dr = lvUnitVector(v.rightPoint - v.point);
  const lvVector2 l = v.leftPoint, r = v.rightPoint;
  // Turning clockwise from the left side sweeps through the tangent.
  lvStrokeSweep sweep(dl, dr, lvStrokeSweep::kClockwise);
  if (out.EmitsStrip()) {
    // A fan around L.
    out.Point(l);
    out.Point(l);
    for (int i = 1; i < n; ++i) {
      out.Point(v.point + sweep.At(Fraction(i, n)) * halfWidth);
      out.Point(l);
    }
    out.Point(r);
    out.Point(r);
    return;
  }
  const lvVector2 p = v.point;
  out.Edge(p, l);
  lvVector2 prev = l;
  for (int i = 1; i < n; ++i) {
    const lvVector2 q = v.point + sweep.At(Fraction(i, n)) * halfWidth;
    out.Edge(prev, q);
    prev = q;
  }
  out.Edge(prev, r);
  out.Edge(r, p);
}

void SquareCap(lvStrokeEmitter& out, const lvStrokeVertex& v, lvNumber halfWidth) {
  const lvVector2 ahead = lvUnitVector(v.tangent) * halfWidth;
  const lvVector2 l = v.leftPoint, r = v.rightPoint;
  const lvVector2 a = v.leftPoint + ahead, b = v.rightPoint + ahead;
  if (out.EmitsStrip()) {
    out.Point(l);
    out.Point(l);
    out.Point(r);
    out.Point(a);
    out.Point(b);
    out.Point(b);
    return;
  }
  const lvVector2 p = v.point;
  out.Edge(p, l);
  out.Edge(l, a);
  out.Edge(a, b);
  out.Edge(b, r);
  out.Edge(r, p);
}

// The outer side of a join: where its corner piece starts and ends.
struct JoinSide {
  lvVector2 a, b;    // first and last outer point
  lvVector2 tA, tB;  // tangents at a and b
  lvVector2 offset;  // the incoming segment's outer offset point, user space
  bool right;        // the right side is outer
};

JoinSide OuterSide(lvStrokeEmitter& out, const lvStrokeVertex& a, const lvStrokeVertex& b) {
  JoinSide s;
  const lvVector2 p0 = a.point, p1 = b.point;
  if (lvDot(b.leftPoint - a.leftPoint, a.tangent) > lvNumber::Zero) {
    // Turning right: the left side is outer.
    s.a = a.leftPoint;
    s.b = b.leftPoint;
    s.tA = a.tangent;
    s.tB = b.tangent;
    s.offset = a.leftPoint;
    s.right = false;
    if (!out.EmitsStrip()) {
      out.Edge(s.b, p1);
      out.Edge(p0, s.a);
      out.Edge(p1, p0);
    }
  } else {
    s.a = b.rightPoint;
    s.b = a.rightPoint;
    s.tA = b.tangent;
    s.tB = a.tangent;
    s.offset = a.rightPoint;
    s.right = true;
    if (!out.EmitsStrip()) {
      out.Edge(s.b, p0);
      out.Edge(p1, s.a);
      out.Edge(p0, p1);
    }
  }
  return s;
}

// The straight corner A-B, closed over P0.
void Bevel(lvStrokeEmitter& out, const JoinSide& s, const lvVector2& p0) {
  if (!out.EmitsStrip()) {
    out.Edge(s.a, s.b);
    return;
  }
  out.Point(p0);
  out.Point(p0);
  out.Point(s.a);
  out.Point(s.b);
  out.Point(s.b);
}

void Miter(lvStrokeEmitter& out, const lvStrokeVertex& a, const lvStrokeVertex& b,
           const JoinSide& s, const lvVector2& p0, lvNumber halfWidth, lvNumber miterLimit) {
  // Interior angle between the incoming and the outgoing direction.
  const lvNumber theta =
      lvAcos(lvClamp(lvDot(a.tangent, b.tangent.Negate()), lvNumber::MinusOne, lvNumber::One));
  const lvNumber halfTheta = theta * lvNumber::Half;
  const lvNumber ratio = lvNumber::One / lvSin(halfTheta);
  if (!(ratio < miterLimit)) {
    Bevel(out, s, p0);
    return;
  }
  // Long miters of wide strokes stop at the largest number instead of
  // wrapping round to the other side.
  const lvNumber length = lvMinNumber(
      lvSatMulNumber(lvSatMulNumber(lvCos(halfTheta), ratio), halfWidth), lvNumber::Max);
  const lvVector2 tip = s.offset + a.tangent * length;
  if (!out.EmitsStrip()) {
    out.Edge(s.a, tip);
    out.Edge(tip, s.b);
    return;
  }
  out.Point(p0);
  out.Point(p0);
  out.Point(s.a);
  out.Point(s.b);
  out.Point(tip);
  out.Point(tip);
}

void RoundJoin(lvStrokeEmitter& out, const lvStrokeVertex& a, const lvStrokeVertex& b,
               const JoinSide& s, const lvVector2& p1, lvNumber halfWidth) {
  const int n = lvStrokeStepCount(AngleDegrees(s.tA, s.tB), out.Step());
  lvStrokeSweep sweep(s.tA, s.tB, lvStrokeSweep::kClockwise);
  lvVector2 prev = s.a;
  if (n != 0 && out.EmitsStrip()) {
    out.Point(s.a);
    out.Point(s.a);
  }
  for (int i = 1; i < n; ++i) {
    const lvNumber f = Fraction(i, n);
    const lvVector2 c = b.point * f + a.point * (lvNumber::One - f);
    const lvVector2 d = sweep.At(f);
    const lvVector2 q = c + lvUnitVector(lvPerpendicular(d, s.right)) * halfWidth;
    if (out.EmitsStrip()) {
      out.Point(q);
      out.Point(s.a);
    } else {
      out.Edge(prev, q);
    }
    prev = q;
  }
  if (!out.EmitsStrip()) {
    // The outline is closed even when the corner has no interior points.
    out.Edge(prev, s.b);
  } else if (n != 0) {
    out.Point(s.b);
    out.Point(p1);
    out.Point(p1);
  }
}

}  // namespace

void lvStrokeBodyPiece(lvStrokeEmitter& out, const lvStrokeVertex& from, const lvStrokeVertex& to,
                       lvNumber width) {
  const lvNumber halfWidth = HalfWidth(width);
  const int n = lvMax(1, lvStrokeStepCount(AngleDegrees(from.tangent, to.tangent), out.Step()));
  if (out.EmitsStrip()) {
    BodyStrip(out, from, to, n, halfWidth);
    return;
  }
  lvStrokeSweep turn(from.tangent, to.tangent, lvStrokeSweep::kSmaller);
  lvVector2 p0 = from.point, l0 = from.leftPoint, r0 = from.rightPoint;
  for (int i = 1; i < n; ++i) {
    const CrossSection s = BodySection(from, to, Fraction(i, n), halfWidth, turn);
    const lvVector2 c = s.centre, l = s.left, r = s.right;
    BodyOutline(out, p0, l0, r0, c, l, r);
    p0 = c;
    l0 = l;
    r0 = r;
  }
  BodyOutline(out, p0, l0, r0, to.point, to.leftPoint, to.rightPoint);
}

void lvStrokeCapPiece(lvStrokeEmitter& out, const lvStrokeVertex& v, lvNumber width, int capStyle) {
  out.BeginPiece();
  switch (capStyle) {
    case VG_CAP_BUTT:
      break;
    case VG_CAP_ROUND:
      RoundCap(out, v, HalfWidth(width));
      break;
    case VG_CAP_SQUARE:
      SquareCap(out, v, HalfWidth(width));
      break;
    default:
      DEBUGCHK(false);
      break;
  }
  out.EndPiece();
}

void lvStrokeJoinPiece(lvStrokeEmitter& out, const lvStrokeVertex& a, const lvStrokeVertex& b,
                       lvNumber width, int joinStyle, lvNumber miterLimit) {
  out.BeginPiece();
  const lvVector2 p0 = a.point, p1 = b.point;
  const JoinSide side = OuterSide(out, a, b);
  switch (joinStyle) {
    case VG_JOIN_MITER:
      Miter(out, a, b, side, p0, HalfWidth(width), miterLimit);
      break;
    case VG_JOIN_ROUND:
      RoundJoin(out, a, b, side, p1, HalfWidth(width));
      break;
    case VG_JOIN_BEVEL:
      Bevel(out, side, p0);
      break;
    default:
      DEBUGCHK(false);
      break;
  }
  out.EndPiece();
}
