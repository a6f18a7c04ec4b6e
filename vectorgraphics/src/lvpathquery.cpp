// Path queries: length, point and tangent along a path, and bounds, all
// measured on an identity-matrix, width-0 flattening.
#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpath.h"

namespace {

bool IsIdentity(const lvMatrix3& m) {
  // The comparison is exact on raw values, so an entry one unit off counts as not identity and
  // leads to a new flattening, never to lengths measured under another matrix.
  const lvMatrix3 identity;
  for (int k = 0; k < 9; ++k) {
    if (m.At(k).Raw() != identity.At(k).Raw())
      return false;
  }
  return true;
}

bool IsMoveTo(unsigned char segment) {
  return segment == VG_MOVE_TO_ABS || segment == VG_MOVE_TO_REL;
}

}  // namespace

void lvPath::EnsureIdentityFlattening() {
  const bool identity = IsIdentity(flattenMatrix) && flattenWidth == lvNumber::Zero;
  if (vertices.Size() != 0 && spans.Size() != 0 && identity && !flatteningFailed)
    return;
  VGContext* ctx = lvGetCurrentContext();
  if (flatteningReleased && identity && ctx) {
    // The draw that made this flattening gave it back: make it again as it
    // was, on that draw's route.
    const bool route = ctx->useGL;
    // Flatten runs with the context's flag set to the recorded route; the flag must be put back on
    // the way out, or this query would change the route of later work on the context.
    ctx->useGL = flattenRouteGL != 0;
    Flatten(lvMatrix3(), lvNumber::Zero);
    ctx->useGL = route;
    return;
  }
  Flatten(lvMatrix3(), lvNumber::Zero);
}

lvNumber lvPath::Length(int firstSegment, int count) {
  DEBUGCHK_LINE(refCount >= 1, 2340);
  // A plain int sum could overflow for a count near INT_MAX and slip past the limit. Once this
  // test has passed, firstSegment + count is bounded by the segment count and can be added
  // directly.
  const bool inRange =
      firstSegment >= 0 && count >= 1 && lvSatAdd(firstSegment, count) <= segments.Size();
  DEBUGCHK_LINE(inRange, 2341);
  if (!inRange)
    return lvNumber::Zero;
  EnsureIdentityFlattening();
  DEBUGCHK_LINE(firstSegment < spans.Size(), 2361);
  DEBUGCHK_LINE(firstSegment + count <= spans.Size(), 2362);
  // The range was checked against segments only; a flattening can hold no vertices or fewer spans,
  // so it is checked again before spans is indexed.
  if (vertices.Size() == 0 || firstSegment + count > spans.Size())
    return lvNumber::Zero;
  const int i = spans[firstSegment].firstVertex;
  const int j = spans[firstSegment + count - 1].lastVertex;
  DEBUGCHK_LINE(i < vertices.Size(), 2374);
  DEBUGCHK_LINE(j < vertices.Size(), 2380);
  // Vertex lengths accumulate along the path, so a range measures as the difference of its end
  // values: 10 at the first vertex and 30 at the last give 20. A negative index stands for no
  // vertex and counts as zero.
  const lvNumber l0 = i >= 0 ? vertices[i].length : lvNumber::Zero;
  const lvNumber l1 = j >= 0 ? vertices[j].length : lvNumber::Zero;
  return l1 - l0;
}

void lvPath::PointAlongPath(int firstSegment, int count, lvNumber distance, lvVector2* point,
                            lvVector2* tangent) {
  *point = lvVector2();
  *tangent = lvVector2(lvNumber::One, lvNumber::Zero);
  DEBUGCHK_LINE(refCount >= 1, 2200);
  const bool inRange =
      firstSegment >= 0 && count >= 1 && lvSatAdd(firstSegment, count) <= segments.Size();
  DEBUGCHK_LINE(inRange, 2201);
  if (!inRange)
    return;
  EnsureIdentityFlattening();
  DEBUGCHK_LINE(firstSegment < spans.Size(), 2221);
  DEBUGCHK_LINE(firstSegment + count <= spans.Size(), 2222);
  if (firstSegment + count > spans.Size())
    return;

  // Moves at either end of the range contribute nothing to measure along.
  while (count > 0 && IsMoveTo(segments[firstSegment])) {
    // Start and count move together, so the end of the range stays put: segments 0 to 2 with a
    // leading move become first 1, count 2.
    ++firstSegment;
    --count;
  }
  while (count > 0 && IsMoveTo(segments[firstSegment + count - 1]))
    --count;
  if (vertices.Size() == 0 || count == 0)
    return;

  const int i = lvMax(spans[firstSegment].firstVertex, 0);
  const int j = spans[firstSegment + count - 1].lastVertex;
  // With fewer than two vertices there is no direction to measure, so the tangent stays at the (1,
  // 0) set on entry.
  if (i >= j) {
    *point = vertices[i].point;
    return;
  }
  DEBUGCHK_LINE(i < vertices.Size(), 2257);
  DEBUGCHK_LINE(j < vertices.Size(), 2258);
  const lvPathVertex& first = vertices[i];
  const lvPathVertex& last = vertices[j];
  // The distance counts from the start of the range.
  const lvNumber d = distance + first.length;
  // Distances outside the range clamp to its ends. For a range between lengths 10 and 30, distance
  // -2 gives 8 and yields the first vertex, 25 gives 35 and yields the last, and 5 gives 15 and
  // goes on to the search.
  if (d <= first.length) {
    *point = first.point;
    *tangent = first.tangent;
    return;
  }
  if (d >= last.length) {
    *point = last.point;
    *tangent = last.tangent;
    return;
  }
  for (int s = firstSegment; s < firstSegment + count; ++s) {
    const int a = lvMax(spans[s].firstVertex, 0);
    const int b = lvMax(spans[s].lastVertex, 0);
    DEBUGCHK_LINE(a < vertices.Size(), 2285);
    DEBUGCHK_LINE(b < vertices.Size(), 2286);
    // Whole segments are skipped by their end lengths before their vertices are walked. The
    // intervals are half-open, so a distance on a joint belongs to the later piece, and a
    // zero-length piece never matches, which keeps delta above zero.
    if (!(vertices[a].length <= d && d < vertices[b].length))
      continue;
    for (int k = a; k < b; ++k) {
      const lvPathVertex& v0 = vertices[k];
      const lvPathVertex& v1 = vertices[k + 1];
      if (!(v0.length <= d && d < v1.length))
        continue;
      const lvNumber delta = v1.length - v0.length;
      DEBUGCHK_LINE(delta > lvNumber::Zero, 2299);
      // With d = 11 between lengths 10 and 14, f is 0.25 and g 0.75, so the nearer vertex weighs
      // more.
      const lvNumber f = (d - v0.length) / delta;
      const lvNumber g = lvNumber::One - f;
      *point = v0.point * g + v1.point * f;
      // The tangent blend is rounded once, from exact 64-bit products.
      auto blend = [&](lvNumber c0, lvNumber c1) {
        // Each product carries 32 fraction bits; adding 0x8000, half a result unit, before the
        // shift by 16 rounds the sum to nearest.
        return lvNumber::FromRaw(
            lvfixed::Low32((lvMulWide(g, c0) + lvMulWide(f, c1) + 0x8000) >> 16));
      };
      *tangent = lvVector2(blend(v0.tangent.x, v1.tangent.x), blend(v0.tangent.y, v1.tangent.y));
      return;
    }
  }
  // A consistent flattening always holds the distance; fall back to the end.
  DEBUGCHK_LINE(false, 2328);
  *point = last.point;
  *tangent = last.tangent;
}

void lvPath::Bounds(lvNumber* x0, lvNumber* y0, lvNumber* x1, lvNumber* y1) {
  EnsureIdentityFlattening();
  if (vertices.Size() != 0) {
    *x0 = minX;
    *y0 = minY;
    *x1 = maxX;
    *y1 = maxY;
  } else {
    *x0 = *y0 = lvNumber::Zero;
    *x1 = *y1 = lvNumber::MinusOne;
  }
  // Emptying both arrays makes the next query flatten again, so the bounds must be copied out
  // first.
  vertices.Clear();
  spans.Clear();
}

// Only the corners of the untransformed box are mapped, so the result encloses the path but can be
// loose: a line from (0,0) to (10,10) turned by 45 degrees lies on the y axis, yet its box spans
// about -7.07 to 7.07 in x.
void lvPath::TransformedBounds(const lvMatrix3& m, lvNumber* x0, lvNumber* y0, lvNumber* x1,
                               lvNumber* y1) {
  DEBUGCHK_LINE(refCount >= 1, 2441);
  DEBUGCHK_LINE(m.IsAffine(), 2442);
  EnsureIdentityFlattening();
  if (vertices.Size() == 0) {
    *x0 = *y0 = lvNumber::Zero;
    *x1 = *y1 = lvNumber::MinusOne;
    return;
  }
  const lvVector2 corners[4] = {lvVector2(minX, minY), lvVector2(minX, maxY), lvVector2(maxX, maxY),
                                lvVector2(maxX, minY)};
  for (int k = 0; k < 4; ++k) {
    const lvVector3 p = m.Transform(lvVector3(corners[k].x, corners[k].y, lvNumber::One));
    *x0 = k == 0 ? p.x : lvMinNumber(*x0, p.x);
    *y0 = k == 0 ? p.y : lvMinNumber(*y0, p.y);
    *x1 = k == 0 ? p.x : lvMaxNumber(*x1, p.x);
    *y1 = k == 0 ? p.y : lvMaxNumber(*y1, p.y);
  }
}
