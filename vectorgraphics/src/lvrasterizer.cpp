// lvRasterizer: construction, edge and point collection, scissor edges, the
// operation set-up and the choice of route. The sample tables live in
// lvrastersamples.cpp, the software sweeps in lvrastersweep.cpp (per pixel,
// and the pixel write) and lvrastersamplesweep.cpp (by sample rows).
#include "lvrasterizer.h"

#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvdebug.h"

// An edgeBoxWidth of -1 means that no target size has been given yet; until then edgeBox spans the
// whole number range.
lvRasterizer::lvRasterizer()
    : vertexData(NULL),
      vertexCount(0),
      scissoring(false),
      sampleCount(0),
      drawableSamples(0),
      weightSum(lvNumber::Zero),
      sampleRadius(lvNumber::Zero),
      dirtyMinX(0),
      dirtyMinY(0),
      dirtyMaxX(0),
      dirtyMaxY(0),
      viewportX(0),
      viewportY(0),
      viewportWidth(0),
      viewportHeight(0),
      fillRule(VG_EVEN_ODD),
      pipe(NULL),
      coverageBuffer(NULL),
      textureEnvModulate(false),
      coverageOverflow(false),
      perPixelSweep(false),
      edgeBox(lvNumberRangeBox()),
      edgeBoxWidth(-1),
      edgeBoxHeight(-1),
      outOfMemory(false),
      rowListLost(false),
      maskWeightsReady(false) {
  scissorBounds[0] = scissorBounds[1] = 0;
  scissorBounds[2] = scissorBounds[3] = -1;
  glMatrix.SetIdentity();
  ResetBounds();
}

lvRasterizer::~lvRasterizer() {
  strokePoints.Clear();
  rawEdges.Clear();
  edges.Clear();
  scissorEdges.Clear();
}

// The box starts inverted, so the first point passed to GrowBounds replaces all four limits.
void lvRasterizer::ResetBounds() {
  edgeMin.Set(lvNumber::Max, lvNumber::Max);
  edgeMax.Set(-lvNumber::Max, -lvNumber::Max);
}

void lvRasterizer::GrowBounds(const lvVector2& p) {
  if (p.x < edgeMin.x)
    edgeMin.x = p.x;
  if (p.y < edgeMin.y)
    edgeMin.y = p.y;
  // Tested independently of the minimum, since the first point after a reset has to set both.
  if (p.x > edgeMax.x)
    edgeMax.x = p.x;
  if (p.y > edgeMax.y)
    edgeMax.y = p.y;
}

// Scissor state, edge box and a pending outOfMemory survive this call, so the next path is
// collected under the same clipping.
void lvRasterizer::Clear() {
  strokePoints.Clear();
  rawEdges.Clear();
  edges.Clear();
  ResetBounds();
  vertexCount = 0;
}

void lvRasterizer::AddPoint(const lvVector2& p) {
  const int before = strokePoints.Size();
  strokePoints.Append(p);
  // An append that leaves the size unchanged has failed; the point is dropped and the loss is
  // remembered for TakeOutOfMemory.
  if (strokePoints.Size() == before)
    outOfMemory = true;
}

void lvRasterizer::SetEdgeBox(int width, int height) {
  edgeBoxWidth = width;
  edgeBoxHeight = height;
  UpdateEdgeBox();
}

// Only the pixels the scissor rectangles hold are drawn, so edges beyond
// their bounds are pressed onto those too. With no pixel left to draw the
// box stays the target's.
void lvRasterizer::UpdateEdgeBox() {
  if (edgeBoxWidth < 0)
    return;
  int64_t x0 = 0, y0 = 0, x1 = edgeBoxWidth, y1 = edgeBoxHeight;
  if (scissoring) {
    // Limits are half-open pixel ranges: a target 100 wide with scissor bounds 20 to 150 leaves 20
    // to 100.
    x0 = scissorBounds[0] > x0 ? scissorBounds[0] : x0;
    y0 = scissorBounds[1] > y0 ? scissorBounds[1] : y0;
    x1 = scissorBounds[2] < x1 ? scissorBounds[2] : x1;
    y1 = scissorBounds[3] < y1 ? scissorBounds[3] : y1;
    if (x0 >= x1 || y0 >= y1) {
      x0 = y0 = 0;
      x1 = edgeBoxWidth;
      y1 = edgeBoxHeight;
    }
  }
  // One pixel of margin: the box's own sides stay clear of every pixel centre.
  const int64_t one = lvNumber::One.RawWide();
  // For an unscissored target 100 wide, minX is -65536 and maxX is 101 * 65536 = 6619136 raw. Very
  // large targets saturate at the number range.
  edgeBox.minX = lvSatFromWide((x0 - 1) * one).Raw();
  edgeBox.minY = lvSatFromWide((y0 - 1) * one).Raw();
  edgeBox.maxX = lvSatFromWide((x1 + 1) * one).Raw();
  edgeBox.maxY = lvSatFromWide((y1 + 1) * one).Raw();
}

// Takes raw 64-bit end points, which may lie outside the range of lvNumber. lvClampEdge turns the
// edge into n segments, stored as consecutive point pairs, and each goes through AddEdge.
void lvRasterizer::AddEdgeWide(const int64_t a[2], const int64_t b[2]) {
  lvVector2 pieces[2 * kMaxClampedPieces];
  const int n = lvClampEdge(edgeBox, a[0], a[1], b[0], b[1], pieces);
  for (int i = 0; i < n; ++i)
    AddEdge(pieces[2 * i], pieces[2 * i + 1]);
}

void lvRasterizer::AddEdge(const lvVector2& a, const lvVector2& b) {
  const VGContext* ctx = lvGetCurrentContext();
  // For GL the edge is also kept as given, in its own direction and even when horizontal; the
  // sorted list below is filled in either case.
  if (ctx && ctx->useGL) {
    DEBUGCHK_LINE(rawEdges.Size() < LV_MAX_RASTER_EDGES, 150);
    lvRasterEdge raw;
    raw.p0 = a;
    raw.p1 = b;
    const int before = rawEdges.Size();
    rawEdges.Append(raw);
    if (rawEdges.Size() == before)
      outOfMemory = true;
  }
  DEBUGCHK_LINE(edges.Size() < LV_MAX_RASTER_EDGES, 158);
  // A horizontal edge has no vertical extent to cross a sample row, so it is left out of both the
  // edge list and the bounds.
  if (a.y == b.y)
    return;
  lvRasterEdge edge;
  // Stored edges run towards larger y, with direction keeping the original sense for the winding
  // count: (0, 5) to (0, 2) is stored as (0, 2) to (0, 5) with direction -1.
  if (a.y < b.y) {
    edge.p0 = a;
    edge.p1 = b;
    edge.direction = 1;
  } else {
    edge.p0 = b;
    edge.p1 = a;
    edge.direction = -1;
  }
  GrowBounds(a);
  GrowBounds(b);
  const int before = edges.Size();
  edges.Append(edge);
  if (edges.Size() == before)
    outOfMemory = true;
}

void lvRasterizer::SetScissor(const lvArray2<lvRect>& rects) {
  scissoring = true;
  scissorEdges.Clear();
  // With no non-empty rectangle the bounds stay inverted, and UpdateEdgeBox then falls back to the
  // whole target.
  scissorBounds[0] = scissorBounds[1] = INT64_MAX;
  scissorBounds[2] = scissorBounds[3] = INT64_MIN;
  for (int i = 0; i < rects.Size(); ++i) {
    lvAppendScissorEdges(scissorEdges, rects[i]);
    const lvRect& r = rects[i];
    if (r.IsEmpty())
      continue;
    // The 64-bit copies keep x + r.width from overflowing. The bounds are a hull, gaps included: x
    // ranges 10 to 15 and 30 to 40 give 10 to 40.
    const int64_t x = r.x, y = r.y;
    scissorBounds[0] = x < scissorBounds[0] ? x : scissorBounds[0];
    scissorBounds[1] = y < scissorBounds[1] ? y : scissorBounds[1];
    scissorBounds[2] = x + r.width > scissorBounds[2] ? x + r.width : scissorBounds[2];
    scissorBounds[3] = y + r.height > scissorBounds[3] ? y + r.height : scissorBounds[3];
  }
  UpdateEdgeBox();
}

void lvRasterizer::Setup(int x, int y, int width, int height, int rule, lvPixelPipe* pixelPipe,
                         uint32_t* coverage) {
  DEBUGCHK_LINE(width >= 0 && height >= 0, 191);
  // The far sides must fit an int, because the dirty rectangle is initialised from them below.
  DEBUGCHK_LINE(lvSatAdd(x, width) == static_cast<int64_t>(x) + width &&
                    lvSatAdd(y, height) == static_cast<int64_t>(y) + height,
                192);
  DEBUGCHK_LINE(rule == VG_EVEN_ODD || rule == VG_NON_ZERO, 193);
  DEBUGCHK_LINE(pixelPipe != NULL || coverage != NULL, 194);
  viewportX = x;
  viewportY = y;
  viewportWidth = width;
  viewportHeight = height;
  fillRule = rule;
  // A null pixelPipe keeps the pipe of an earlier call, whereas the coverage buffer is replaced
  // even by null.
  if (pixelPipe)
    pipe = pixelPipe;
  coverageBuffer = coverage;
  // The window is reset to the full viewport, so SetCoverageWindow takes effect only when called
  // after Setup.
  coverageWindow = lvRect(x, y, width, height);
  coverageOverflow = false;
  // Empty and inverted, so that the first visited rectangle sets it.
  dirtyMinX = x + width;
  dirtyMinY = y + height;
  dirtyMaxX = x;
  dirtyMaxY = y;
}

void lvRasterizer::SetCoverageWindow(int x, int y, int width, int height) {
  coverageWindow = lvRect(x, y, width, height);
}

// Only the pointer is stored, so the vertex array must stay valid for as long as it is used; Clear
// resets the count but not the pointer.
void lvRasterizer::SetGeometry(int32_t* vertices, int count, const lvMatrix3& matrix) {
  vertexData = vertices;
  vertexCount = count;
  glMatrix = matrix;
}

void lvRasterizer::Fill() {
  const VGContext* ctx = lvGetCurrentContext();
  // AddEdge makes the same test when it decides whether to fill rawEdges, so the setting should
  // not change between collecting edges and filling.
  if (ctx && ctx->useGL) {
    FillGL();
    return;
  }
  FillSoftware();
}

// Reading clears the flag, so one failure is reported once, however many appends were lost.
bool lvRasterizer::TakeOutOfMemory() {
  const bool lost = outOfMemory;
  outOfMemory = false;
  return lost;
}

// If nothing was visited since Setup, the result is still inverted: a 100 by 50 viewport at the
// origin gives minimum (100, 50) and maximum (0, 0).
void lvRasterizer::GetDirtyRect(int& minX, int& minY, int& maxX, int& maxY) const {
  minX = dirtyMinX;
  minY = dirtyMinY;
  maxX = dirtyMaxX;
  maxY = dirtyMaxY;
}
