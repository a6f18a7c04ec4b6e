// The vgu shape builders, read back from the segments and raw coordinates of
// the path they appended to. Expected shapes are worked out by hand or in
// double precision; the stored coordinates are decoded here from their bytes.
#include <math.h>
#include <string.h>

#include <vector>

#include "lvpath.h"
#include "vgutest.h"

namespace {

using VguBuilder = VguTest;

// Standard C++ does not define M_PI, so the arc test converts its degrees to radians with this.
const double kPi = 3.14159265358979323846;

// The defaults of scale 1 and bias 0 make a float path hold the coordinates as they were given. A
// context must be current, and the caller destroys the path.
VGPath MakePath(VGPathDatatype datatype, float scale = 1, float bias = 0,
                VGbitfield capabilities = VG_PATH_CAPABILITY_ALL) {
  return vgCreatePath(VG_PATH_FORMAT_STANDARD, datatype, scale, bias, 0, 0, capabilities);
}

// Works because a handle is the object's address. The pointer is borrowed and must not be used
// once the path is destroyed.
const lvPath* PathOf(VGPath path) {
  return reinterpret_cast<const lvPath*>(path);
}

// Widens the stored segments to int so that they compare directly with lists of the VG_*_ABS
// constants.
std::vector<int> Segments(VGPath path) {
  const lvPath* p = PathOf(path);
  std::vector<int> out;
  for (int i = 0; i < p->segments.Size(); ++i)
    out.push_back(p->segments[i]);
  return out;
}

// The stored coordinates as the datatype's values, before scale and bias
// (little-endian, as paths store them).
std::vector<double> StoredCoords(VGPath path) {
  const lvPath* p = PathOf(path);
  const unsigned char* bytes = p->coords.Data();
  std::vector<double> out;
  const int datatype = vgGetParameteri(path, VG_PATH_DATATYPE);
  // S_32 and F coordinates both take 4 bytes; they differ only in how the word is read below.
  const int size = datatype == VG_PATH_DATATYPE_S_8 ? 1 : datatype == VG_PATH_DATATYPE_S_16 ? 2 : 4;
  // The bound is on the end of the coordinate, so leftover bytes too few for a whole one are not
  // read.
  for (int at = 0; at + size <= p->coords.Size(); at += size) {
    if (datatype == VG_PATH_DATATYPE_S_8) {
      // The sign has to be restored here: the byte 200 must come out as -56.
      out.push_back(static_cast<signed char>(bytes[at]));
    } else if (datatype == VG_PATH_DATATYPE_S_16) {
      int16_t v;
      // Copying the bytes out needs no alignment of the coordinate data and breaks no aliasing
      // rule.
      memcpy(&v, bytes + at, 2);
      out.push_back(v);
    } else if (datatype == VG_PATH_DATATYPE_S_32) {
      int32_t v;
      memcpy(&v, bytes + at, 4);
      out.push_back(v);
    } else {
      int32_t v;  // float paths keep the application's floats as 16.16 words
      memcpy(&v, bytes + at, 4);
      // For example the word 98304 gives 1.5. A double holds any 32-bit word divided by 65536
      // exactly, so a tolerance of 0 is usable.
      out.push_back(v / 65536.0);
    }
  }
  return out;
}

::testing::AssertionResult CoordsNear(const std::vector<double>& actual,
                                      const std::vector<double>& expected, double tolerance) {
  // Must come first: the loop indexes expected by the size of actual.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure()
           << actual.size() << " coordinates, expected " << expected.size();
  for (size_t i = 0; i < actual.size(); ++i) {
    // Written as a negated <= so that a NaN coordinate fails; a plain > would let it through.
    if (!(fabs(actual[i] - expected[i]) <= tolerance))
      return ::testing::AssertionFailure()
             << "coordinate " << i << " is " << actual[i] << ", expected " << expected[i];
  }
  return ::testing::AssertionSuccess();
}

TEST_F(VguBuilder, LineRectAndEllipseAppendTheirSegmentsInOneGo) {
  VGPath path = MakePath(VG_PATH_DATATYPE_F);
  EXPECT_EQ(vguLine(path, 1.5f, 2.25f, -3, 4), VGU_NO_ERROR);
  EXPECT_EQ(Segments(path), (std::vector<int>{VG_MOVE_TO_ABS, VG_LINE_TO_ABS}));
  EXPECT_TRUE(CoordsNear(StoredCoords(path), {1.5, 2.25, -3, 4}, 0));

  // Clearing also replaces the capabilities, so they are passed again; without the append
  // capability the next shape would be refused.
  vgClearPath(path, VG_PATH_CAPABILITY_ALL);
  EXPECT_EQ(vguRect(path, 1.5f, 2, 10, 20), VGU_NO_ERROR);
  EXPECT_EQ(Segments(path), (std::vector<int>{VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_VLINE_TO_ABS,
                                              VG_HLINE_TO_ABS, VG_CLOSE_PATH}));
  // Horizontal and vertical lines store one coordinate each: 1.5 + 10 = 11.5, 2 + 20 = 22, then
  // back to x 1.5. The close draws the remaining edge.
  EXPECT_TRUE(CoordsNear(StoredCoords(path), {1.5, 2, 11.5, 22, 1.5}, 0));

  vgClearPath(path, VG_PATH_CAPABILITY_ALL);
  EXPECT_EQ(vguEllipse(path, 5, -3, 8, 4), VGU_NO_ERROR);
  EXPECT_EQ(Segments(path), (std::vector<int>{VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS, VG_SCCWARC_TO_ABS,
                                              VG_CLOSE_PATH}));
  // Radii are half the sizes, 4 and 2. The outline starts at the rightmost point, 5 + 4 = 9, and
  // goes through 5 - 4 = 1 and back. An arc stores two radii, a rotation and its end point.
  EXPECT_TRUE(CoordsNear(StoredCoords(path), {9, -3, 4, 2, 0, 1, -3, 4, 2, 0, 9, -3}, 0));
  vgDestroyPath(path);
}

TEST_F(VguBuilder, RoundRectClampsItsCornerSizes) {
  struct Case {
    float arcWidth, arcHeight;
    std::vector<double> coords;
  };
  // x 1, y 2, width 10, height 6; corner radii are half the clamped sizes.
  const Case cases[] = {
      {4, 2, {3, 2, 9, 2, 1, 0, 11, 3, 7, 2, 1, 0, 9, 8, 3, 2, 1, 0, 1, 7, 3, 2, 1, 0, 3, 2}},
      // Wider than the rectangle: the width; negative: 0, flat in y.
      {20, -1, {6, 2, 6, 5, 0, 0, 11, 2, 8, 5, 0, 0, 6, 8, 6, 5, 0, 0, 1, 8, 2, 5, 0, 0, 6, 2}},
  };
  // In the first case the radii are 2 and 1, so the top edge runs from 1 + 2 = 3 to 11 - 2 = 9 and
  // the first corner ends at (11, 3). In the second, 20 is clamped to 10, which gives radius 5 and
  // a top edge from 6 to 6.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.arcWidth << " x " << c.arcHeight);
    VGPath path = MakePath(VG_PATH_DATATYPE_F);
    EXPECT_EQ(vguRoundRect(path, 1, 2, 10, 6, c.arcWidth, c.arcHeight), VGU_NO_ERROR);
    // The segment list is the same in both cases: edges of zero length and flat corners are still
    // appended.
    EXPECT_EQ(Segments(path),
              (std::vector<int>{VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_SCCWARC_TO_ABS, VG_VLINE_TO_ABS,
                                VG_SCCWARC_TO_ABS, VG_HLINE_TO_ABS, VG_SCCWARC_TO_ABS,
                                VG_VLINE_TO_ABS, VG_SCCWARC_TO_ABS, VG_CLOSE_PATH}));
    EXPECT_TRUE(CoordsNear(StoredCoords(path), c.coords, 0));
    vgDestroyPath(path);
  }
}

TEST_F(VguBuilder, PolygonAppendsPointByPointAndClosesOnRequest) {
  const VGfloat points[6] = {0, 0, 4, 0, 2, 3};
  for (VGboolean closed : {VG_TRUE, VG_FALSE}) {
    VGPath path = MakePath(VG_PATH_DATATYPE_F);
    EXPECT_EQ(vguPolygon(path, points, 3, closed), VGU_NO_ERROR);
    // The first point becomes the move and the other two become lines.
    std::vector<int> expected = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS};
    if (closed)
      expected.push_back(VG_CLOSE_PATH);
    EXPECT_EQ(Segments(path), expected);
    // Closing adds a segment but no coordinates, so both variants store the same six values.
    EXPECT_TRUE(CoordsNear(StoredCoords(path), {0, 0, 4, 0, 2, 3}, 0));
    vgDestroyPath(path);
  }
}

// An arc of the ellipse centred at (2, -1) with radii 10 and 5.
struct ArcCase {
  // Degrees; the sign of the extent gives the direction, negative being clockwise.
  float start, extent;
  VGUArcType type;
  std::vector<int> segments;
  std::vector<double> pieceEnds;  // degrees, one per arc piece
};

TEST_F(VguBuilder, ArcsAreCutIntoHalfTurnsAndClosedByType) {
  // Small arcs are enough for both directions because no piece is longer than half a turn.
  const int ccw = VG_SCCWARC_TO_ABS, cw = VG_SCWARC_TO_ABS;
  const ArcCase cases[] = {
      {0, 360, VGU_ARC_OPEN, {VG_MOVE_TO_ABS, ccw, ccw}, {180, 360}},
      {90, -90, VGU_ARC_OPEN, {VG_MOVE_TO_ABS, cw}, {0}},
      {10, -300, VGU_ARC_OPEN, {VG_MOVE_TO_ABS, cw, cw}, {-170, -290}},
      {0, 90, VGU_ARC_PIE, {VG_MOVE_TO_ABS, ccw, VG_LINE_TO_ABS, VG_CLOSE_PATH}, {90}},
      {45, 200, VGU_ARC_CHORD, {VG_MOVE_TO_ABS, ccw, ccw, VG_CLOSE_PATH}, {225, 245}},
      {30, 0, VGU_ARC_OPEN, {VG_MOVE_TO_ABS, ccw}, {30}},
  };
  const double cx = 2, cy = -1, rx = 10, ry = 5;
  // Piece ends are absolute angles. Start 10 with extent -300 gives 10 - 180 = -170 and then 10 -
  // 300 = -290; start 45 with extent 200 gives 225 and 245. An extent of 0 still yields one piece,
  // ending where it starts.
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.extent);
    VGPath path = MakePath(VG_PATH_DATATYPE_F);
    // The call takes full width and height, hence the doubled radii.
    EXPECT_EQ(vguArc(path, cx, cy, 2 * rx, 2 * ry, c.start, c.extent, c.type), VGU_NO_ERROR);
    EXPECT_EQ(Segments(path), c.segments);
    const double s = c.start * kPi / 180;
    // The angle is the ellipse's parameter: it is applied before the radii stretch the circle, so
    // it is not the direction seen from the centre unless the radii are equal.
    std::vector<double> expected = {cx + rx * cos(s), cy + ry * sin(s)};
    for (double end : c.pieceEnds) {
      const double t = end * kPi / 180;
      expected.insert(expected.end(), {rx, ry, 0, cx + rx * cos(t), cy + ry * sin(t)});
    }
    if (c.type == VGU_ARC_PIE)
      expected.insert(expected.end(), {cx, cy});
    // Sines and cosines are rounded in 16.16 storage, so this comparison needs a tolerance, unlike
    // the straight shapes.
    EXPECT_TRUE(CoordsNear(StoredCoords(path), expected, 0.005));
    vgDestroyPath(path);
  }
}

TEST_F(VguBuilder, CoordinatesAreEncodedInThePathsDatatypeScaleAndBias) {
  struct Case {
    VGPathDatatype datatype;
    float scale, bias;
    float coords[4];
    // What the path must hold for each input, that is (value - bias) / scale, rounded for the
    // integer datatypes.
    std::vector<double> stored;
  };
  const Case cases[] = {
      // Halves round upward; S_8 keeps the low 8 bits: 200 is -56.
      {VG_PATH_DATATYPE_S_8, 1, 0, {2.5f, -2.5f, 200, 0.49f}, {3, -2, -56, 0}},
      // (6 - 1) / 2 = 2.5 -> 3, (-6 - 1) / 2 = -3.5 -> -3, -0.5 -> 0.
      {VG_PATH_DATATYPE_S_16, 2, 1, {6, -6, 1, 0}, {3, -3, 0, 0}},
      // 1.3 / 0.5 = 2.6 -> 3, -2.6 -> -3.
      {VG_PATH_DATATYPE_S_32, 0.5f, 0, {1.3f, -1.3f, 100, -100}, {3, -3, 200, -200}},
      {VG_PATH_DATATYPE_F, 2, 1, {5, -3, 1, 0}, {2, -2, 0, -0.5}},
  };
  // The float row is scaled but not rounded: (5 - 1) / 2 = 2 and (0 - 1) / 2 = -0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "datatype " << c.datatype);
    VGPath path = MakePath(c.datatype, c.scale, c.bias);
    EXPECT_EQ(vguLine(path, c.coords[0], c.coords[1], c.coords[2], c.coords[3]), VGU_NO_ERROR);
    EXPECT_TRUE(CoordsNear(StoredCoords(path), c.stored, 0));
    vgDestroyPath(path);
  }
}

// Each builder called with a valid shape on the given path.
const struct {
  const char* name;
  // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
  VGUErrorCode (*build)(VGPath path);
} kBuilders[] = {
    {"line", [](VGPath p) { return vguLine(p, 0, 0, 1, 1); }},
    {"polygon",
     [](VGPath p) {
       static const VGfloat points[6] = {0, 0, 4, 0, 2, 3};
       return vguPolygon(p, points, 3, VG_TRUE);
     }},
    {"rect", [](VGPath p) { return vguRect(p, 0, 0, 2, 3); }},
    {"round rect", [](VGPath p) { return vguRoundRect(p, 0, 0, 2, 3, 1, 1); }},
    {"ellipse", [](VGPath p) { return vguEllipse(p, 0, 0, 2, 3); }},
    {"arc", [](VGPath p) { return vguArc(p, 0, 0, 2, 3, 0, 270, VGU_ARC_PIE); }},
};

TEST_F(VguBuilder, HandleAndCapabilityErrorsAreTranslatedAndConsumed) {
  VGPath noAppend =
      MakePath(VG_PATH_DATATYPE_F, 1, 0, VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_APPEND_TO);
  VGPath destroyed = MakePath(VG_PATH_DATATYPE_F);
  // The stale handle value is kept on purpose and passed to the builders below.
  vgDestroyPath(destroyed);
  VGPaint paint = vgCreatePaint();
  for (const auto& b : kBuilders) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.build(noAppend), VGU_PATH_CAPABILITY_ERROR);
    // Reading the error also clears it, so no error here means that the builder already took it
    // and returned it as its own code.
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(vgGetParameteri(noAppend, VG_PATH_NUM_SEGMENTS), 0);
    EXPECT_EQ(b.build(destroyed), VGU_BAD_HANDLE_ERROR);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(b.build(VG_INVALID_HANDLE), VGU_BAD_HANDLE_ERROR);
    // A handle of another kind of object is no path either.
    EXPECT_EQ(b.build(paint), VGU_BAD_HANDLE_ERROR);
    // Checked once for the two calls above: an error left behind by either would still be pending.
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  vgDestroyPaint(paint);
  vgDestroyPath(noAppend);
}

TEST_F(VguBuilder, AnErrorPendingBeforehandIsClearedAndNotReported) {
  VGPath path = MakePath(VG_PATH_DATATYPE_F);
  for (const auto& b : kBuilders) {
    SCOPED_TRACE(b.name);
    vgSeti(static_cast<VGParamType>(0x7777), 0);  // records an illegal argument
    EXPECT_EQ(b.build(path), VGU_NO_ERROR);
    // The earlier error must be gone from the context too, not just absent from the builder's
    // result.
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  vgDestroyPath(path);
}

TEST_F(VguBuilder, IllegalShapesAppendNothing) {
  alignas(4) unsigned char storage[32] = {};
  // The storage is aligned to 4, so an offset of 2 is certain to be misaligned for a float.
  const VGfloat* misaligned = reinterpret_cast<const VGfloat*>(storage + 2);
  const VGfloat points[2] = {1, 1};
  const struct {
    const char* name;
    // The pointers come in as parameters because a lambda that captures nothing cannot reach the
    // test's locals.
    VGUErrorCode (*build)(VGPath path, const VGfloat* misaligned, const VGfloat* points);
  } cases[] = {
      {"rect width 0",
       [](VGPath p, const VGfloat*, const VGfloat*) { return vguRect(p, 0, 0, 0, 1); }},
      {"rect height -1",
       [](VGPath p, const VGfloat*, const VGfloat*) { return vguRect(p, 0, 0, 1, -1); }},
      {"round rect width 0",
       [](VGPath p, const VGfloat*, const VGfloat*) { return vguRoundRect(p, 0, 0, 0, 1, 1, 1); }},
      {"ellipse height 0",
       [](VGPath p, const VGfloat*, const VGfloat*) { return vguEllipse(p, 0, 0, 1, 0); }},
      {"arc width -2", [](VGPath p, const VGfloat*,
                          const VGfloat*) { return vguArc(p, 0, 0, -2, 1, 0, 90, VGU_ARC_OPEN); }},
      {"arc type",
       [](VGPath p, const VGfloat*, const VGfloat*) {
         return vguArc(p, 0, 0, 2, 1, 0, 90, static_cast<VGUArcType>(0xF103));
       }},
      {"polygon NULL",
       [](VGPath p, const VGfloat*, const VGfloat*) { return vguPolygon(p, nullptr, 1, VG_TRUE); }},
      {"polygon count 0",
       [](VGPath p, const VGfloat*, const VGfloat* pts) { return vguPolygon(p, pts, 0, VG_TRUE); }},
      {"polygon misaligned",
       [](VGPath p, const VGfloat* m, const VGfloat*) { return vguPolygon(p, m, 1, VG_TRUE); }},
  };
  // One path serves all the cases, so a shape that appended something would show in the segment
  // count from then on.
  VGPath path = MakePath(VG_PATH_DATATYPE_F);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.build(path, misaligned, points), VGU_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(vgGetParameteri(path, VG_PATH_NUM_SEGMENTS), 0);
    // The failure is reported by the return value alone; nothing is left pending in the context.
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  // The shape is checked before the handle.
  EXPECT_EQ(vguRect(VG_INVALID_HANDLE, 0, 0, 0, 1), VGU_ILLEGAL_ARGUMENT_ERROR);
  vgDestroyPath(path);
}

TEST_F(VguBuilder, WithoutAContextNothingIsAppendedAndNoErrorReturned) {
  VGPath path = MakePath(VG_PATH_DATATYPE_F);
  lvMakeContextCurrent(nullptr);
  for (const auto& b : kBuilders) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.build(path), VGU_NO_ERROR);
  }
  // The context has to be back before the path is queried and destroyed, since those calls work
  // through the current one.
  lvMakeContextCurrent(context);
  EXPECT_EQ(vgGetParameteri(path, VG_PATH_NUM_SEGMENTS), 0);
  vgDestroyPath(path);
}

}  // namespace
