// GL geometry: strips from the stroker's points and from a fill's edges.
#include "lvglgeometry.h"

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvmemory.h"
#include "lvrasterizer.h"

namespace {

const int kStrokeAllocationCheck = 550;    // strip of the stroker's points
const int kGridCopyAllocationCheck = 616;  // tessellator vertices in grid units
const int kStripAllocationCheck = 619;     // the fill's strip

int32_t SaturateRaw(int64_t raw) {
  if (raw > INT32_MAX)
    return INT32_MAX;
  if (raw < INT32_MIN)
    return INT32_MIN;
  return static_cast<int32_t>(raw);
}

int64_t lvAbs64(int64_t v) {
  return v < 0 ? -v : v;
}

// Half a step of 2^shift raw units (nothing for a step of one unit).
int64_t Half(int shift) {
  return shift > 0 ? int64_t(1) << (shift - 1) : 0;
}

}  // namespace

bool lvStripFromPoints(lvArray2<lvVector2>& points, int32_t*& vertexData, int& vertexCount) {
  const int n = points.Size();
  if (n == 0)
    return false;
  int32_t* strip = lvNewArray<int32_t>(2 * static_cast<size_t>(n));
  DEBUGCHK_LINE(strip != NULL, kStrokeAllocationCheck);
  if (strip) {
    for (int i = 0; i < n; ++i) {
      strip[2 * i] = points[i].x.Raw();
      strip[2 * i + 1] = points[i].y.Raw();
    }
  }
  // The points are consumed whether or not the strip could be made.
  points.Clear();
  vertexData = strip ? strip : vertexData;
  vertexCount = strip ? n : 0;
  return true;
}

lvFillGrid::lvFillGrid() {
  x.min = y.min = lvNumber::Max.Raw();
  x.max = y.max = lvNumber::Max.Negate().Raw();
  x.shift = y.shift = 0;
}

void lvFillGrid::Include(const lvVector2& point) {
  x.Include(point.x);
  y.Include(point.y);
}

void lvFillGrid::Fix() {
  x.Fix();
  y.Fix();
}

void lvFillGrid::Axis::Include(lvNumber v) {
  if (v.Raw() < min)
    min = v.Raw();
  if (v.Raw() > max)
    max = v.Raw();
}

void lvFillGrid::Axis::Fix() {
  const int64_t extent = max >= min ? static_cast<int64_t>(max) - min : 0;
  // The far end, rounded to its nearest line, must stay within the grid.
  shift = 0;
  while (((extent + Half(shift)) >> shift) > kLines)
    ++shift;
}

int64_t lvFillGrid::Axis::ToGrid(lvNumber v) const {
  return ((static_cast<int64_t>(v.Raw()) - min + Half(shift)) >> shift) - kLines / 2;
}

lvNumber lvFillGrid::Axis::FromGrid(lvNumber g) const {
  // (g + kLines / 2) in 16.16 tessellator units, times 2^shift raw units.
  const int64_t lines = static_cast<int64_t>(g.Raw()) + (kLines / 2) * 65536;
  int64_t offset;
  if (shift >= 16)
    offset = lines * (int64_t(1) << (shift - 16));
  else
    offset = (lines + (int64_t(1) << (15 - shift))) >> (16 - shift);
  return lvNumber::FromRaw(SaturateRaw(static_cast<int64_t>(min) + offset));
}

bool lvFillGrid::HoldsDetail(const lvMatrix3& m) const {
  const int64_t limit = lvNumber::One.RawWide() / 64;
  const int64_t hx = Half(x.shift), hy = Half(y.shift);
  for (int row = 0; row < 2; ++row) {
    const int64_t ax = lvAbs64(m[row][0].RawWide()), ay = lvAbs64(m[row][1].RawWide());
    if (((hx * ax) >> 16) + ((hy * ay) >> 16) > limit)
      return false;
  }
  return true;
}

void lvFinishFillStrip(lvStripTessellator* tessellator, const lvFillGrid& grid,
                       int32_t*& vertexData, int& vertexCount) {
  tessellator->Finish();
  tessellator->StripTriangles();
  const int count = tessellator->GetStripVertexCount();
  vertexCount = 0;
  if (count <= 0)
    return;
  lvNumber* gridVertices = lvNewArray<lvNumber>(2 * static_cast<size_t>(count));
  DEBUGCHK_LINE(gridVertices != NULL, kGridCopyAllocationCheck);
  if (!gridVertices)
    return;
  tessellator->CopyStripVertices(gridVertices);
  int32_t* strip = lvNewArray<int32_t>(2 * static_cast<size_t>(count));
  DEBUGCHK_LINE(strip != NULL, kStripAllocationCheck);
  if (strip) {
    for (int i = 0; i < count; ++i) {
      strip[2 * i] = grid.FromGridX(gridVertices[2 * i]).Raw();
      strip[2 * i + 1] = grid.FromGridY(gridVertices[2 * i + 1]).Raw();
    }
    vertexData = strip;
    vertexCount = count;
  }
  lvDeleteArray(gridVertices);
}

bool lvRasterizer::FillGridHoldsDetail(const lvMatrix3& matrix) const {
  return lvFillGridOf(rawEdges).HoldsDetail(matrix);
}

void lvRasterizer::BuildGeometry(int32_t** vertices, int* count, bool stroke, int rule,
                                 bool inEdgeBox) {
  bool built = false;
  if (stroke) {
    built = lvStripFromPoints(strokePoints, vertexData, vertexCount);
  } else {
    VGContext* context = lvGetCurrentContext();
    const unsigned long failures = lvAllocationFailures();
    built =
        context != NULL && lvStripFromEdges(context->stripTessellator, rawEdges, rule, vertexData,
                                            vertexCount, inEdgeBox ? &edgeBox : NULL);
    // The tessellator falls back, retries or gives up when memory runs out;
    // whatever it then yields may not be the shape, so none of it is kept.
    if (lvAllocationFailures() != failures) {
      outOfMemory = true;
      if (built && vertexCount != 0)
        lvDeleteArray(vertexData);
      vertexData = NULL;
      vertexCount = 0;
    }
  }
  if (!built)
    return;
  *vertices = vertexData;
  *count = vertexCount;
}
