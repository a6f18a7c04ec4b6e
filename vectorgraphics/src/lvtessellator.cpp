// Tessellator front end: contours, clean-up, grouping, snapping and retries.
#include "lvtessellator.h"

#include <math.h>

#include "lvdebug.h"
#include "lvtesswide.h"
#include "trianglestripper.h"

namespace {

const int32_t kLargeStepRaw = 0x8000;  // 0.5
const int32_t kSmallStepRaw = 0x2000;  // 0.125
const int32_t kLargeStepDecrement = 3276;
const int32_t kLargeStepFloor = 6553;
const int32_t kSmallStepDecrement = 327;
const int32_t kSmallStepFloor = 655;
const int kLargeGroupPoints = 610;
const int kFewPoints = 10;
const int kEarlyCloseMin = 3;
const int kEarlyCloseMax = 13;
// Working lists longer than this are given back after a group.
const int kKeptWorkElements = 4096;

bool SamePoint(const lvTessVertex& a, const lvTessVertex& b) {
  return a.x == b.x && a.y == b.y;
}

bool Within1(lvNumber a, lvNumber b) {
  int64_t d = a.RawWide() - b.RawWide();
  return d >= -1 && d <= 1;
}

bool BoxesOverlap(const lvTessBox& a, const lvTessBox& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

int FindRoot(lvArray2<int, false>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace

int lvTessContourOrientation(const lvTessVertex* v, int count) {
  if (count < 3)
    return 0;
  int n = count;
  if (SamePoint(v[n - 1], v[0]))
    --n;
  if (n < 3)
    return 0;
  int pick = 0;
  for (int i = 1; i < n; ++i) {
    if (v[i].y < v[pick].y || (Within1(v[i].y, v[pick].y) && v[i].x > v[pick].x))
      pick = i;
  }
  const lvTessVertex& prev = v[(pick + n - 1) % n];
  const lvTessVertex& cur = v[pick];
  const lvTessVertex& next = v[(pick + 1) % n];
  // z of (cur - prev) x (next - cur), exactly.
  int64_t ax = cur.x.RawWide() - prev.x.RawWide(), ay = cur.y.RawWide() - prev.y.RawWide();
  int64_t bx = next.x.RawWide() - cur.x.RawWide(), by = next.y.RawWide() - cur.y.RawWide();
  return lvWideSign(lvWideSub(lvWideMul(ax, by), lvWideMul(ay, bx)));
}

lvNumber lvTessSnap(lvNumber value, lvNumber step) {
  int64_t stepRaw = step.RawWide();
  if (stepRaw <= 0)
    return value;
  // A value on a power-of-two grid stays put (as the rounding below would
  // leave it), without the division.
  if ((stepRaw & (stepRaw - 1)) == 0 && (value.RawWide() & (stepRaw - 1)) == 0)
    return value;
  // The quotient is kept in 64 bits so that small steps cannot wrap it.
  int64_t q = (value.RawWide() * 65536) / stepRaw;
  double n;
  if (q >= 0)
    n = floor(static_cast<double>(static_cast<float>(q + 0x8000) * (1.0f / 65536.0f)));
  else
    n = ceil(static_cast<double>(static_cast<float>(q - 0x8000) * (1.0f / 65536.0f)));
  double raw = n * static_cast<double>(stepRaw);
  if (raw > 2147483647.0)
    raw = 2147483647.0;
  if (raw < -2147483648.0)
    raw = -2147483648.0;
  return lvNumber::FromRaw(static_cast<int32_t>(raw));
}

lvTessellator::lvTessellator()
    : largeStep(lvNumber::FromRaw(kLargeStepRaw)),
      smallStep(lvNumber::FromRaw(kSmallStepRaw)),
      core(new lvSweepTriangulator()),
      mode(0),
      contourCounter(0),
      outOfMemory(false),
      searches(kSearchesAdaptive) {
  if (core && !core->IsValid()) {
    delete core;
    core = NULL;
  }
}

lvTessellator::~lvTessellator() {
  delete core;
  contours.Clear();
  points.Clear();
  triangles.Clear();
  savedPoints.Clear();
}

void lvTessellator::Begin(int newMode) {
  largeStep = lvNumber::FromRaw(kLargeStepRaw);
  smallStep = lvNumber::FromRaw(kSmallStepRaw);
  points.Clear();
  triangles.Clear();
  savedPoints.Clear();
  if (core)
    core->Reset(newMode);
  contourCounter = 0;
  mode = newMode;
  outOfMemory = false;
  enclosedBy.Clear();
}

void lvTessellator::AppendPoint(int64_t x, int64_t y) {
  lvTessVertex v;
  // The integer part is the low 16 bits of the coordinate.
  v.x = lvNumber::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(x) << 16));
  v.y = lvNumber::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(y) << 16));
  v.contour = contourCounter;
  v.orientation = 0;
  int before = points.Size();
  points.Append(v);
  if (points.Size() != before + 1)
    outOfMemory = true;
}

void lvTessellator::AddEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  lvTessVertex start, end;
  start.x = lvNumber::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(x0) << 16));
  start.y = lvNumber::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(y0) << 16));
  end.x = lvNumber::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(x1) << 16));
  end.y = lvNumber::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(y1) << 16));
  if (SamePoint(start, end))
    return;
  int n = points.Size();
  if (n == 0) {
    AppendPoint(x0, y0);
    AppendPoint(x1, y1);
    return;
  }
  if (mode != 1 && SamePoint(start, points[n - 1])) {
    // A contour that comes back to its first point closes itself; one that
    // comes back to its second point closes the loop from there, and the
    // lead-in edge from the first point goes on as the next contour. For
    // l = 3 .. 13 the point-1 test of l = n - 1 comes before the point-0
    // test of l = n.
    bool closesAtSecond =
        n >= kEarlyCloseMin + 1 && n <= kEarlyCloseMax + 1 && SamePoint(end, points[1]);
    bool closesAtFirst = n >= kEarlyCloseMin && n <= kEarlyCloseMax && SamePoint(end, points[0]);
    if (closesAtSecond) {
      lvTessVertex leadIn = points[0];
      AppendPoint(x1, y1);
      points.remove(0, 1);
      EndContour();
      AppendPoint(static_cast<int64_t>(leadIn.x.Raw() >> 16),
                  static_cast<int64_t>(leadIn.y.Raw() >> 16));
      AppendPoint(x1, y1);
      return;
    }
    if (closesAtFirst) {
      AppendPoint(x1, y1);
      EndContour();
      return;
    }
  }
  if (SamePoint(start, points[n - 1])) {
    AppendPoint(x1, y1);
    return;
  }
  EndContour();
  AppendPoint(x0, y0);
  AppendPoint(x1, y1);
}

void lvTessellator::EndContour() {
  int count = points.Size();
  int orientation = lvTessContourOrientation(points.Data(), count);
  // The contour takes the points' storage; the next contour starts with
  // room for as many.
  lvTessVertexList contour;
  contour.Swap(points);
  if (count > 0)
    points.SetCapacity(count + 2);
  lvTessVertex* v = contour.Data();
  for (int i = 0, n = contour.Size(); i < n; ++i) {
    v[i].contour = contourCounter;
    v[i].orientation = orientation;
  }
  // A contour that runs twice around the same points covers nothing under
  // even-odd: both laps go. Under non-zero the laps count (winding 2), and
  // other contours may take one away again, so nothing is dropped there.
  if (mode == 1 && count > 3) {
    for (int j = 3; j <= count / 2; ++j) {
      if (!SamePoint(contour[j], contour[0]))
        continue;
      // The second lap must come back to the start as well (or end the
      // contour, whose closing edge does); else it is a detour, not a lap.
      bool repeated = 2 * j == count || SamePoint(contour[2 * j], contour[0]);
      for (int k = 0; k < j && repeated; ++k)
        repeated = SamePoint(contour[k], contour[j + k]);
      if (repeated)
        contour.remove(0, 2 * j);
      break;
    }
  }
  if (contour.Size() > 2) {
    if (mode == 0)
      CloseWithNestedRule(contour);
    int before = contours.Size();
    contours.Append(lvTessVertexList());
    if (contours.Size() == before + 1)
      contours[before].Swap(contour);
    else
      outOfMemory = true;
    int none = -1;
    enclosedBy.Append(none);
  }
  ++contourCounter;
}

// A rectangle that strictly encloses the previous rectangle, with the same
// orientation and corner order, makes it redundant under non-zero as long as
// no other contour reaches into it; that is only known at Finish, so the
// inner one is marked here and dropped there (DropEnclosedRectangles).
void lvTessellator::CloseWithNestedRule(lvTessVertexList& n) {
  if (n.Size() != 5 || contours.Size() == 0)
    return;
  lvTessVertexList& p = contours[contours.Size() - 1];
  if (p.Size() != 5 || n[0].orientation != p[0].orientation)
    return;
  int d = 0;
  for (int i = 1; i < 4; ++i) {
    if (p[i].x < p[d].x || (Within1(p[i].x, p[d].x) && p[i].y < p[d].y))
      d = i;
  }
  const lvTessVertex& n0 = n[d % 5];
  const lvTessVertex& n1 = n[(d + 1) % 5];
  const lvTessVertex& n2 = n[(d + 2) % 5];
  const lvTessVertex& n3 = n[(d + 3) % 5];
  const lvTessVertex& p0 = p[d % 5];
  const lvTessVertex& p1 = p[(d + 1) % 5];
  const lvTessVertex& p2 = p[(d + 2) % 5];
  const lvTessVertex& p3 = p[(d + 3) % 5];
  if (n0.x < p0.x && n0.y < p0.y && n1.x < p1.x && n1.y > p1.y && n2.x > p2.x && n2.y > p2.y &&
      n3.x > p3.x && n3.y < p3.y && enclosedBy.Size() == contours.Size())
    enclosedBy[contours.Size() - 1] = contours.Size();
}

lvTessBox lvTessellator::BoxOf(const lvTessVertexList& contour) {
  lvTessBox box = {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
  for (int i = 0; i < contour.Size(); ++i) {
    int32_t x = contour[i].x.Raw(), y = contour[i].y.Raw();
    box.minX = x < box.minX ? x : box.minX;
    box.minY = y < box.minY ? y : box.minY;
    box.maxX = x > box.maxX ? x : box.maxX;
    box.maxY = y > box.maxY ? y : box.maxY;
  }
  return box;
}

// Inside an enclosed rectangle only it and its encloser wind (twice, the
// same way) unless a third contour's box reaches in; only then does dropping
// it keep every point's fill.
void lvTessellator::DropEnclosedRectangles() {
  if (enclosedBy.Size() != contours.Size())
    return;
  for (int c = contours.Size() - 1; c >= 0; --c) {
    int encloser = enclosedBy[c];
    if (encloser < 0)
      continue;
    lvTessBox box = BoxOf(contours[c]);
    bool alone = true;
    for (int o = 0; o < contours.Size() && alone; ++o) {
      if (o != c && o != encloser && BoxesOverlap(box, BoxOf(contours[o])))
        alone = false;
    }
    if (!alone)
      continue;
    contours.remove(c, 1);
    enclosedBy.remove(c, 1);
    for (int k = 0; k < enclosedBy.Size(); ++k) {
      if (enclosedBy[k] > c)
        --enclosedBy[k];
    }
  }
}

void lvTessellator::AppendContour(const lvTessVertexList& contour) {
  int before = points.Size();
  points.Append(contour);
  if (points.Size() != before + contour.Size())
    outOfMemory = true;
}

void lvTessellator::AppendTriangles(const lvTessList<lvTriangle>& list) {
  int before = triangles.Size();
  triangles.Append(list.Data(), list.Size());
  if (triangles.Size() != before + list.Size())
    outOfMemory = true;
}

void lvTessellator::Finish() {
  EndContour();
  if (mode == 0)
    DropEnclosedRectangles();
  if (mode == 1 || contours.Size() < 3) {
    // Room for all of them at once.
    int64_t total = 0;
    for (int c = 0; c < contours.Size(); ++c)
      total += contours[c].Size();
    if (total > points.Capacity() && total < INT32_MAX / 2)
      points.SetCapacity(static_cast<int>(total));
    for (int c = 0; c < contours.Size(); ++c)
      AppendContour(contours[c]);
    TessellateGroup();
    points.Clear();
  } else {
    TessellateGrouped();
  }
  contours.Clear();
  enclosedBy.Clear();
  // Geometry that lost points or triangles on the way would draw something
  // else than the caller's shape: draw nothing instead.
  if (outOfMemory)
    triangles.Clear();
}

// Contours whose boxes overlap, directly or through others, are tessellated
// together; the others apart, in smaller sweeps.
void lvTessellator::TessellateGrouped() {
  int n = contours.Size();
  lvArray2<lvTessBox, false> boxes;
  lvArray2<int, false> parent;
  boxes.Resize(n);
  parent.Resize(n);
  if (boxes.Size() != n || parent.Size() != n) {
    outOfMemory = true;
    return;
  }
  for (int c = 0; c < n; ++c) {
    lvTessBox box = BoxOf(contours[c]);
    boxes[c] = box;
    parent[c] = c;
  }
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      if (!BoxesOverlap(boxes[a], boxes[b]))
        continue;
      int ra = FindRoot(parent, a), rb = FindRoot(parent, b);
      if (ra != rb)
        parent[ra > rb ? ra : rb] = ra < rb ? ra : rb;
    }
  }
  // Each group in the order of its first contour, members in input order.
  for (int seed = 0; seed < n; ++seed) {
    if (FindRoot(parent, seed) != seed)
      continue;
    points.Clear();
    for (int c = seed; c < n; ++c) {
      if (FindRoot(parent, c) == seed)
        AppendContour(contours[c]);
    }
    TessellateGroup();
    points.Clear();
  }
}

// Removes repeated points and spikes (a, b, a) within a contour.
void lvTessellator::RemoveRepeatedPoints() {
  int i = 1;
  while (points.Size() >= 2 && i < points.Size()) {
    int prev = i - 1, before = i - 2;
    if (SamePoint(points[prev], points[i]) && points[prev].contour == points[i].contour) {
      points.remove(prev, 1);
      i = i - 1 < 1 ? 1 : i - 1;
    } else if (before >= 0 && SamePoint(points[before], points[i]) &&
               points[before].contour == points[i].contour) {
      int last = points.Size() - 1;
      // x, y, x, y at the end of a contour that closes on y: the closing
      // edge takes over, so the last three points go. On a contour that
      // does not end where it starts this would change the closing edge.
      int first = last;
      while (first > 0 && points[first - 1].contour == points[last].contour)
        --first;
      if (i == last - 1 && SamePoint(points[prev], points[last]) &&
          points[prev].contour == points[last].contour && SamePoint(points[first], points[last]))
        points.remove(prev, 3);
      else
        points.remove(before, 2);
      i = i - 2 < 1 ? 1 : i - 2;
    } else {
      ++i;
    }
  }
}

// Snaps the saved points into `points`; on the first attempt `points` still
// holds them unchanged and is snapped where it is.
bool lvTessellator::SnapPoints(lvNumber step, bool firstAttempt) {
  if (!firstAttempt) {
    points = savedPoints;
    if (points.Size() != savedPoints.Size())
      return false;
  }
  const int32_t stepRaw = step.Raw();
  // Coordinates already on a power-of-two grid stay put (see lvTessSnap).
  const int32_t offGrid = stepRaw > 0 && (stepRaw & (stepRaw - 1)) == 0 ? stepRaw - 1 : -1;
  lvTessVertex* v = points.Data();
  for (int i = 0, n = points.Size(); i < n; ++i) {
    if ((v[i].x.Raw() & offGrid) != 0)
      v[i].x = lvTessSnap(v[i].x, step);
    if ((v[i].y.Raw() & offGrid) != 0)
      v[i].y = lvTessSnap(v[i].y, step);
  }
  return true;
}

// One sweep of the snapped points. `swept` tells whether both passes ran
// through; the result is false only when records could not be built.
bool lvTessellator::Attempt(lvSweepTriangulator* engine, lvTessList<lvTriangle>& out, bool* swept) {
  *swept = false;
  // One pointer per point, in point order; each record takes its run.
  records.Clear();
  recordVertices.Clear();
  for (int i = 0; i < points.Size(); ++i) {
    if (!recordVertices.Append(&points[i]))
      return false;
  }
  for (int start = 0; start < points.Size();) {
    int end = start + 1;
    while (end < points.Size() && points[end].contour == points[start].contour)
      ++end;
    lvTessContour record;
    record.count = end - start;
    record.vertices = recordVertices.Data() + start;
    record.orientation = points[start].orientation;
    record.index = points[start].contour;
    if (!records.Append(record))
      return false;
    start = end;
  }
  engine->Reset(mode);
  int total = 0;
  for (int r = 0; r < records.Size(); ++r) {
    const lvTessContour& record = records[r];
    int count = record.count;
    total += count;
    // Neighbours around the contour, without a division per vertex.
    for (int k = 0, before = count - 1; k < count; before = k++) {
      const int after = k + 1 < count ? k + 1 : 0;
      engine->AddVertex(*record.vertices[before], *record.vertices[k], *record.vertices[after], k,
                        &record);
    }
  }
  if (total <= 2)
    *swept = true;
  else if (engine->RunPass1() == 0)
    *swept = engine->RunPass2(out);
  return true;
}

void lvTessellator::TessellateGroup() {
  lvSweepTriangulator* engine = core;
  lvSweepTriangulator* temporary = NULL;
  if (!engine) {
    temporary = new lvSweepTriangulator();
    if (!temporary || !temporary->IsValid()) {
      delete temporary;
      points.Clear();
      return;
    }
    engine = temporary;
    engine->UseSearches(searches);
  }
  savedPoints = points;
  if (savedPoints.Size() != points.Size())
    outOfMemory = true;
  for (bool firstAttempt = savedPoints.Size() == points.Size();; firstAttempt = false) {
    lvNumber step = savedPoints.Size() > kLargeGroupPoints ? largeStep : smallStep;
    found.Clear();
    bool swept = false;
    if (!SnapPoints(step, firstAttempt)) {
      outOfMemory = true;
      break;
    }
    if (mode == 0)
      RemoveRepeatedPoints();
    if (!Attempt(engine, found, &swept)) {
      outOfMemory = true;
      break;
    }
    bool retry;
    if (swept) {
      if (points.Size() <= kFewPoints || found.Size() > 0) {
        AppendTriangles(found);
        break;
      }
      largeStep -= lvNumber::FromRaw(kLargeStepDecrement);
      retry = largeStep.Raw() >= kLargeStepFloor;
    } else if (Within1(step, smallStep)) {
      smallStep -= lvNumber::FromRaw(kSmallStepDecrement);
      retry = smallStep.Raw() >= kSmallStepFloor;
    } else {
      largeStep -= lvNumber::FromRaw(kLargeStepDecrement);
      retry = largeStep.Raw() >= kLargeStepFloor;
    }
    if (retry)
      continue;
    if (mode == 1) {
      AppendTriangles(found);
      break;
    }
    // Non-zero never came through: even-odd for the rest of the polygon.
    largeStep = lvNumber::FromRaw(kLargeStepRaw);
    smallStep = lvNumber::FromRaw(kSmallStepRaw);
    mode = 1;
  }
  largeStep = lvNumber::FromRaw(kLargeStepRaw);
  smallStep = lvNumber::FromRaw(kSmallStepRaw);
  points.Clear();
  found.Release(kKeptWorkElements);
  records.Release(kKeptWorkElements);
  recordVertices.Release(kKeptWorkElements);
  delete temporary;
}

// ---------------------------------------------------------------------------

lvStripTessellator::lvStripTessellator()
    : strip(new (lvHeap) lvArray2<lvVector2>()), stripper(new TriangleStripper()) {}

lvStripTessellator::~lvStripTessellator() {
  lvDelete(strip);
  delete stripper;
}

void lvStripTessellator::StripTriangles() {
  if (!strip)
    return;
  if (!stripper) {
    strip->Clear();
    return;
  }
  stripper->Reset();
  for (int i = 0; i < triangles.Size(); ++i)
    stripper->AddTriangle(triangles[i]);
  stripper->BuildStrip(*strip);
}

int lvStripTessellator::GetStripVertexCount() const {
  return strip ? strip->Size() : 0;
}

int lvStripTessellator::CopyStripVertices(lvNumber* destination) const {
  int count = GetStripVertexCount();
  for (int i = 0; i < count; ++i) {
    destination[2 * i] = (*strip)[i].x;
    destination[2 * i + 1] = (*strip)[i].y;
  }
  return count;
}
