// GL geometry: strips from the stroker's points and from a fill's edges.
#include "lvglgeometry.h"

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvmemory.h"
#include "lvrasterizer.h"

namespace {

const int64_t kOneRaw = 0x10000;           // 1.0
const int64_t kGridLinesRaw = 0x800000;    // 128.0: the grid runs from 0 to 128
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

// 16.16 product and quotient as the number type forms them (64-bit product
// shifted down, dividend shifted up, truncation toward zero), kept wide.
int64_t MulRaw(int64_t a, int64_t b) {
  return (a * b) >> 16;
}
int64_t DivRaw(int64_t a, int64_t b) {
  return b == 0 ? a * 65536 : (a * 65536) / b;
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
  x.scale = y.scale = kOneRaw;
  x.offset = y.offset = kOneRaw;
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
  const int64_t extentPlusOne = static_cast<int64_t>(max) - min + kOneRaw;
  scale = DivRaw(kGridLinesRaw, extentPlusOne);
  offset = -static_cast<int64_t>(min) + kOneRaw;
}

int64_t lvFillGrid::Axis::ToGrid(lvNumber v) const {
  // v + offset lies in 1 .. extent + 1, so the product stays within 0 .. 128.
  return MulRaw(v.Raw() + offset, scale) >> 16;
}

lvNumber lvFillGrid::Axis::FromGrid(lvNumber g) const {
  return lvNumber::FromRaw(SaturateRaw(DivRaw(g.Raw(), scale) - offset));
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

void lvRasterizer::BuildGeometry(int32_t** vertices, int* count, bool stroke, int rule) {
  bool built = false;
  if (stroke) {
    built = lvStripFromPoints(strokePoints, vertexData, vertexCount);
  } else {
    VGContext* context = lvGetCurrentContext();
    built = context != NULL &&
            lvStripFromEdges(context->stripTessellator, rawEdges, rule, vertexData, vertexCount);
  }
  if (!built)
    return;
  *vertices = vertexData;
  *count = vertexCount;
}
