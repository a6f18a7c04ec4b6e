// The stroker's path walk: flattened vertices in, bodies, joins and caps out.
//
// The walk keeps three stroke vertices: `prev` (the one before), `cur` (the
// one being visited) and `first` (the start of the current subpath, for the
// closing join or the start cap). The flattening marks where segments and
// subpaths begin and end; an open subpath ends with an implicit closing pair
// (never drawn as a body) whose start vertex triggers the two end caps.
#include "lvstroke.h"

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

int lvStrokeStepCount(lvNumber angleDegrees, lvNumber stepDegrees) {
  return lvFloatToIntSat((angleDegrees / stepDegrees).Ceil().ToFloat());
}

// ---------------------------------------------------------------------------
// Where the pieces go.

lvStrokeEmitter::lvStrokeEmitter(lvRasterizer* r, const lvMatrix3& m, Route how,
                                 lvNumber stepDegrees)
    : rasterizer(r), matrix(m), route(how), step(stepDegrees) {}

lvStrokeEmitter lvStrokeEmitter::ForPath(const lvPath& path, lvRasterizer* r, const lvMatrix3& m) {
  const VGContext* ctx = lvGetCurrentContext();
  if (!ctx || !ctx->useGL)
    return lvStrokeEmitter(r, m, kSoftware, lvSoftwareStrokeStep);
  return lvStrokeEmitter(r, m, path.geometryInSurfaceSpace ? kSurfaceEdges : kUserStrip,
                         ctx->roundStepAngle);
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
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix);
  lvStrokeBodyPiece(out, from, to, width);
}

void lvPath::StrokeCap(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& v,
                       lvNumber width, int capStyle) {
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix);
  lvStrokeCapPiece(out, v, width, capStyle);
}

void lvPath::StrokeJoin(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& a,
                        const lvStrokeVertex& b, lvNumber width, int joinStyle,
                        lvNumber miterLimit) {
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix);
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
  lvStrokeEmitter out = lvStrokeEmitter::ForPath(*this, rasterizer, matrix);
  StrokeWalk walk(out, look.dashByDash ? dashPattern : solid, dashPhase, dashPhaseReset, lineWidth,
                  capStyle, joinStyle, miterLimit);
  for (int i = 0; i < vertices.Size() && !walk.Exhausted(); ++i)
    walk.Visit(vertices[i], i == 0);
  return !walk.Exhausted();
}
