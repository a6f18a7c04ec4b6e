// The stroker's path walk: flattened vertices in, bodies, joins and caps out.
//
// The walk keeps three stroke vertices: `prev` (the one before), `cur` (the
// one being visited) and `first` (the start of the current subpath, for the
// closing join or the start cap). The flattening marks where segments and
// subpaths begin and end; an open subpath ends with an implicit closing pair
// (never drawn as a body) whose start vertex triggers the two end caps.
#include "lvstroke.h"

#include <math.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvpath.h"
#include "lvrasterizer.h"

// ---------------------------------------------------------------------------
// Stroke vertices, directions and step counts.

lvStrokeVertex lvMakeStrokeVertex(const lvVector2& point, const lvVector2& tangent,
                                  lvNumber width) {
  lvStrokeVertex v;
  const lvNumber halfWidth = width * lvNumber::Half;
  v.point = point;
  v.tangent = tangent;
  v.leftPoint = point + lvUnitVector(lvPerpLeft(tangent)) * halfWidth;
  v.rightPoint = point + lvUnitVector(lvPerpRight(tangent)) * halfWidth;
  return v;
}

lvStrokeVertex lvReverseStrokeVertex(const lvStrokeVertex& v) {
  lvStrokeVertex r = v;
  r.tangent = v.tangent.Negate();
  r.leftPoint = v.rightPoint;
  r.rightPoint = v.leftPoint;
  return r;
}

lvVector2 lvBisectDirections(const lvVector2& a, const lvVector2& b) {
  lvVector2 m = (a + b) * lvNumber::Half;
  if (lvDot(m, m) < lvNumber::Quarter) {
    // More than 120 degrees apart: the sum is too short to trust, so bisect
    // the perpendiculars, on the side of the smaller angle.
    m = (lvPerpLeft(a) + lvPerpRight(b)) * lvNumber::Half;
    if (lvDot(lvPerpRight(b), a) < lvNumber::Zero)
      m = m.Negate();
  }
  return lvUnitVector(m);
}

lvVector2 lvInterpolateDirection(const lvVector2& a, const lvVector2& b, lvNumber t) {
  lvVector2 lo = a, hi = b;
  lvNumber tLo = lvNumber::Zero, tHi = lvNumber::One;
  for (int step = 0; step < 8; ++step) {
    const lvVector2 mid = lvBisectDirections(lo, hi);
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

lvStrokeSweep::lvStrokeSweep(const lvVector2& a, const lvVector2& b, Way w) : way(w) {
  for (uint64_t& k : known)
    k = 0;
  SetNode(0, a);
  SetNode(kNodes - 1, b);
}

void lvStrokeSweep::SetNode(int i, const lvVector2& v) {
  nodes[i][0] = v.x.Raw();
  nodes[i][1] = v.y.Raw();
  known[i >> 6] |= uint64_t(1) << (i & 63);
}

lvVector2 lvStrokeSweep::At(lvNumber t) {
  const int32_t raw = t.Raw();
  const int target = raw < 0 ? 0 : raw >= 0x10000 ? 255 : raw >> 8;
  // Down the tree from the whole sweep: the ends of every interval on the
  // way are known.
  int lo = 0, hi = kNodes - 1;
  while (!Known(target)) {
    const int mid = (lo + hi) / 2;
    if (!Known(mid)) {
      const lvVector2 a = Node(lo), b = Node(hi);
      SetNode(mid, way == kSmaller ? lvBisectDirections(a, b)
                                   : lvBisectDirectionsTurn(a, b, way == kClockwise));
    }
    if (target < mid)
      hi = mid;
    else
      lo = mid;
  }
  return Node(target);
}

int lvStrokeStepCount(lvNumber angleDegrees, lvNumber stepDegrees) {
  return lvFloatToIntSat((angleDegrees / stepDegrees).Ceil().ToFloat());
}

// ---------------------------------------------------------------------------
// The GL route's angle step. Estimates of a step count: doubles are exact
// enough, and the step is rounded down onto the numbers (finer, never
// coarser than the bound).

namespace {

constexpr double kPi = 3.14159265358979323846;

double ToDouble(lvNumber n) {
  return n.Raw() / 65536.0;
}

}  // namespace

double lvMatrixStretch(const lvMatrix3& m) {
  const double a = ToDouble(m[0][0]), b = ToDouble(m[0][1]);
  const double c = ToDouble(m[1][0]), d = ToDouble(m[1][1]);
  const double squares = a * a + b * b + c * c + d * d;
  const double det = a * d - b * c;
  const double spread = squares * squares - 4 * det * det;
  return sqrt((squares + sqrt(spread > 0 ? spread : 0)) / 2);
}

lvNumber lvRoundStepWithin(double radius, lvNumber tolerance, lvNumber coarsest) {
  const double tol = ToDouble(tolerance);
  // A chord of the circle spanning the angle a strays from it by
  // radius * (1 - cos(a / 2)): the widest sub-piece may span the step plus
  // one quantum of the directions, 180/256 degrees at most.
  if (!(radius > 0) || tol >= 2 * radius)
    return coarsest;
  const double widest = 2 * acos(1 - tol / radius) * (180 / kPi);
  const double step = widest - 180.0 / 256;
  if (!(step > ToDouble(lvFinestStrokeStep)))
    return lvFinestStrokeStep;
  if (step >= ToDouble(coarsest))
    return coarsest;
  return lvNumber::FromRaw(static_cast<int32_t>(floor(step * 65536)));
}

namespace {

lvNumber GLStrokeStep(const lvMatrix3& m, lvNumber width, double stretch) {
  const VGContext* ctx = lvGetCurrentContext();
  const lvNumber tolerance = ctx ? ctx->flatness : lvNumber::One;
  const lvNumber coarsest = ctx ? ctx->roundStepAngle : lvNumber::FromInt(90);
  const double radius = ToDouble(width) * 0.5 * lvMatrixStretch(m) * stretch;
  return lvRoundStepWithin(radius, tolerance, coarsest);
}

}  // namespace

lvNumber lvGLStrokeStepNeeded(const lvMatrix3& m, lvNumber width) {
  return GLStrokeStep(m, width, 1);
}

lvNumber lvGLStrokeStepToBuild(const lvMatrix3& m, lvNumber width) {
  return GLStrokeStep(m, width, sqrt(static_cast<double>(lvCacheScaleRatio)));
}

// ---------------------------------------------------------------------------
// Where the pieces go.

lvStrokeEmitter::lvStrokeEmitter(lvRasterizer* r, const lvMatrix3& m, Route how,
                                 lvNumber stepDegrees)
    : rasterizer(r), matrix(m), route(how), step(stepDegrees) {}

lvStrokeEmitter lvStrokeEmitter::ForPath(const lvPath& path, lvRasterizer* r, const lvMatrix3& m,
                                         lvNumber width) {
  const VGContext* ctx = lvGetCurrentContext();
  if (!ctx || !ctx->useGL)
    return lvStrokeEmitter(r, m, kSoftware, lvSoftwareStrokeStep);
  return lvStrokeEmitter(r, m, path.geometryInSurfaceSpace ? kSurfaceEdges : kUserStrip,
                         lvGLStrokeStepToBuild(m, width));
}

void lvStrokeEmitter::BeginPiece() {
  if (route == kSoftware)
    rasterizer->Clear();
}

void lvStrokeEmitter::Edge(const lvVector2& a, const lvVector2& b) {
  if (route == kUserStrip) {
    rasterizer->AddEdge(a, b);
    return;
  }
  int64_t wa[2], wb[2];
  lvTransformPointWide(matrix, a, wa);
  lvTransformPointWide(matrix, b, wb);
  rasterizer->AddEdgeWide(wa, wb);
}

void lvStrokeEmitter::Point(const lvVector2& p) {
  rasterizer->AddPoint(p);
}

void lvStrokeEmitter::EndPiece() {
  if (route == kSoftware)
    rasterizer->Fill();
}

// ---------------------------------------------------------------------------
// The members of the path.

void lvPath::StrokeBody(const lvMatrix3& matrix, lvRasterizer* rasterizer,
                        const lvStrokeVertex& from, const lvStrokeVertex& to, lvNumber width) {
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix, width);
  lvStrokeBodyPiece(out, from, to, width);
}

void lvPath::StrokeCap(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& v,
                       lvNumber width, int capStyle) {
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix, width);
  lvStrokeCapPiece(out, v, width, capStyle);
}

void lvPath::StrokeJoin(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& a,
                        const lvStrokeVertex& b, lvNumber width, int joinStyle,
                        lvNumber miterLimit) {
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix, width);
  lvStrokeJoinPiece(out, a, b, width, joinStyle, miterLimit);
}

namespace {

// The stroke vertex at fraction f of the way from a to b.
lvStrokeVertex Between(const lvStrokeVertex& a, const lvStrokeVertex& b, lvNumber f,
                       lvNumber width) {
  return lvMakeStrokeVertex(b.point * f + a.point * (lvNumber::One - f),
                            lvInterpolateDirection(a.tangent, b.tangent, f), width);
}

// One stroke call's walk. The emitter is fixed for the whole call.
class StrokeWalk {
 public:
  StrokeWalk(lvStrokeEmitter& emitter, const lvArray2<lvNumber>& dashPattern, lvNumber phase,
             bool phaseReset, lvNumber width, int cap, int join, lvNumber miter)
      : out(emitter),
        dash(dashPattern),
        dashPhase(phase),
        reset(phaseReset),
        lineWidth(width),
        capStyle(cap),
        joinStyle(join),
        miterLimit(miter) {}

  void Visit(const lvPathVertex& v, bool firstOfList);
  // The walk gave up at the most dash boundaries a stroke may cross.
  bool Exhausted() const { return dash.Exhausted(); }

 private:
  void Cap(const lvStrokeVertex& v) { lvStrokeCapPiece(out, v, lineWidth, capStyle); }
  void Join(const lvStrokeVertex& a, const lvStrokeVertex& b) {
    lvStrokeJoinPiece(out, a, b, lineWidth, joinStyle, miterLimit);
  }
  void Body(const lvStrokeVertex& a, const lvStrokeVertex& b) {
    lvStrokeBodyPiece(out, a, b, lineWidth);
  }
  void SegmentStart(bool firstOfList);
  void DashedBody();

  lvStrokeEmitter& out;
  lvStrokeDash dash;
  lvNumber dashPhase;
  bool reset;
  lvNumber lineWidth;
  int capStyle;
  int joinStyle;
  lvNumber miterLimit;
  lvStrokeVertex prev, cur, first;
};

void StrokeWalk::Visit(const lvPathVertex& v, bool firstOfList) {
  DEBUGCHK(!v.tangent.IsZero());
  cur = lvMakeStrokeVertex(v.point, v.tangent, lineWidth);
  cur.length = v.length;
  cur.flags = v.flags;
  cur.visible = dash.Dashing() ? dash.On() : 1;

  if (v.flags & LV_VERTEX_SEGMENT_START) {
    SegmentStart(firstOfList);
  } else if (!(v.flags & LV_VERTEX_IMPLICIT_CLOSE)) {
    if (dash.Dashing())
      DashedBody();
    else
      Body(prev, cur);
  }
  if ((v.flags & LV_VERTEX_SEGMENT_END) && (v.flags & LV_VERTEX_CLOSE)) {
    // The closing segment ends where the subpath began.
    if (cur.visible && first.visible) {
      Join(cur, first);
    } else {
      if (cur.visible)
        Cap(cur);
      if (first.visible)
        Cap(lvReverseStrokeVertex(first));
    }
  }
  prev = cur;
}

void StrokeWalk::SegmentStart(bool firstOfList) {
  if (cur.flags & LV_VERTEX_SUBPATH_START) {
    if (dash.Dashing() && (reset || firstOfList)) {
      dash.Restart(cur.length, dashPhase);
      cur.visible = dash.On();
    }
    first = cur;
  } else if (cur.flags & LV_VERTEX_IMPLICIT_CLOSE) {
    // An open subpath ends: caps at both ends, no body back to the start.
    if (prev.visible)
      Cap(prev);
    if (first.visible)
      Cap(lvReverseStrokeVertex(first));
  } else {
    DEBUGCHK(prev.visible == cur.visible);
    if (prev.visible)
      Join(prev, cur);
  }
}

void StrokeWalk::DashedBody() {
  lvStrokeVertex t0 = prev;
  int k = 0;
  DEBUGCHK(dash.CanReach(cur.length));
  const lvNumber span = cur.length - prev.length;
  while (dash.HasBoundaryBefore(cur.length)) {
    const lvNumber f =
        span > lvNumber::Zero ? (dash.Position() - prev.length) / span : lvNumber::Zero;
    const lvStrokeVertex b = Between(prev, cur, f, lineWidth);
    if (dash.On()) {
      if (k != 0)
        Cap(lvReverseStrokeVertex(t0));  // the dash began inside this body
      Body(t0, b);
      Cap(b);
    }
    t0 = b;
    dash.Advance();
    ++k;
  }
  if (dash.On()) {
    if (k != 0)
      Cap(lvReverseStrokeVertex(t0));
    Body(t0, cur);
  }
  cur.visible = dash.On();
}

}  // namespace

bool lvPath::Stroke(const lvMatrix3& matrix, lvRasterizer* rasterizer,
                    const lvArray2<lvNumber>& dashPattern, lvNumber dashPhase, bool dashPhaseReset,
                    lvNumber lineWidth, int capStyle, int joinStyle, lvNumber miterLimit) {
  DEBUGCHK(matrix.IsAffine());
  DEBUGCHK(refCount >= 1);
  DEBUGCHK(lineWidth >= lvNumber::Zero);
  DEBUGCHK(miterLimit >= lvNumber::One);
  Flatten(matrix, lineWidth);
  return StrokeFlattened(matrix, rasterizer, dashPattern, dashPhase, dashPhaseReset, lineWidth,
                         capStyle, joinStyle, miterLimit);
}

bool lvPath::StrokeFlattened(const lvMatrix3& matrix, lvRasterizer* rasterizer,
                             const lvArray2<lvNumber>& dashPattern, lvNumber dashPhase,
                             bool dashPhaseReset, lvNumber lineWidth, int capStyle, int joinStyle,
                             lvNumber miterLimit) {
  if (FlatteningFailed())
    return false;
  if (vertices.Size() == 0)
    return true;
  // Dashes finer than the flattening's tolerance are not drawn one by one:
  // the stroke is solid, and the draw body scales its coverage.
  const lvDashLook look = lvLookOfDashes(dashPattern, matrix, lineWidth, capStyle);
  if (!look.dashByDash && look.cover == lvNumber::Zero)
    return true;
  const lvArray2<lvNumber> solid;
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix, lineWidth);
  StrokeWalk walk(out, look.dashByDash ? dashPattern : solid, dashPhase, dashPhaseReset, lineWidth,
                  capStyle, joinStyle, miterLimit);
  for (int i = 0; i < vertices.Size() && !walk.Exhausted(); ++i)
    walk.Visit(vertices[i], i == 0);
  return !walk.Exhausted();
}
