// Whole paths stroked: joins, caps at open ends, the dash walk, and the three
// forms the pieces take, against regions worked out by hand.
#include <math.h>

#include "stroketest.h"

namespace stroketest {
namespace {

const unsigned char M = VG_MOVE_TO_ABS, L = VG_LINE_TO_ABS, Z = VG_CLOSE_PATH;

struct StrokeStyle {
  double width = 2.0;
  int cap = VG_CAP_BUTT;
  int join = VG_JOIN_MITER;
  double miter = 4.0;
  std::vector<double> dash;
  double phase = 0.0;
  bool reset = false;
};

class StrokePathTest : public StrokeTest {
 protected:
  void Stroke(lvPath* path, lvRasterizer& r, const StrokeStyle& s,
              const lvMatrix3& matrix = lvMatrix3()) {
    lvArray2<lvNumber> dash;
    for (double d : s.dash)
      dash.Append(Num(d));
    path->Stroke(matrix, &r, dash, Num(s.phase), s.reset, Num(s.width), s.cap, s.join,
                 Num(s.miter));
  }
  // The read-back form: outline edges in surface coordinates, kept.
  void StrokeOutline(lvPath* path, lvRasterizer& r, const StrokeStyle& s,
                     const lvMatrix3& matrix = lvMatrix3()) {
    context->useGL = true;
    path->geometryInSurfaceSpace = 1;
    Stroke(path, r, s, matrix);
  }
  void ExpectOutline(lvPath* path, const StrokeStyle& s, const std::vector<Probe>& probes) {
    lvRasterizer r;
    StrokeOutline(path, r, s);
    for (const Probe& p : probes)
      EXPECT_EQ(Winding(r, p.x, p.y) != 0, p.inside) << "at " << p.x << ", " << p.y;
  }
  // Along the line y = 0 from x = 0 to 30: which unit cells [x, x + 1] are
  // drawn, sampled at their middles (or at `at` within each cell), with the
  // matrix applied.
  std::string DashCells(const StrokeStyle& s, double at = 0.5,
                        const lvMatrix3& matrix = lvMatrix3()) {
    lvPath* line = MakePath({M, L}, {0, 0, 30, 0});
    lvRasterizer r;
    StrokeOutline(line, r, s, matrix);
    std::string cells;
    for (int x = 0; x < 30; ++x)
      cells += Winding(r, x + at, 0.0) != 0 ? '#' : '.';
    return cells;
  }
};

TEST_F(StrokePathTest, OpenCornerGetsAJoinAndTwoCaps) {
  lvPath* corner = MakePath({M, L, L}, {0, 0, 10, 0, 10, 10});
  StrokeStyle butt;
  // A left turn: the miter fills the corner at (11, -1).
  ExpectOutline(corner, butt,
                {{5, 0.5, true},
                 {10.9, -0.9, true},
                 {9.5, 5, true},
                 {-0.5, 0, false},
                 {10, 10.5, false},
                 {11.1, -1.1, false}});
  StrokeStyle square;
  square.cap = VG_CAP_SQUARE;
  ExpectOutline(corner, square, {{-0.5, 0.5, true}, {10.5, 10.5, true}, {-1.1, 0, false}});
}

TEST_F(StrokePathTest, ClosedSquareJoinsAtTheStartOpenSquareCapsThere) {
  StrokeStyle butt;
  lvPath* closed = MakePath({M, L, L, L, Z}, {0, 0, 10, 0, 10, 10, 0, 10});
  // Four joins: the corner at the start is mitred too.
  ExpectOutline(closed, butt,
                {{-0.9, -0.9, true},
                 {10.9, -0.9, true},
                 {10.9, 10.9, true},
                 {-0.9, 10.9, true},
                 {5, 5, false}});
  lvPath* open = MakePath({M, L, L, L, L}, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
  // Three joins and two butt caps meeting at the start corner.
  ExpectOutline(open, butt,
                {{-0.9, -0.9, false},
                 {-0.5, -0.5, false},
                 {0.5, -0.5, true},
                 {-0.5, 0.5, true},
                 {10.9, -0.9, true},
                 {-0.9, 10.9, true}});
  StrokeStyle square;
  square.cap = VG_CAP_SQUARE;
  ExpectOutline(open, square, {{-0.5, -0.5, true}, {-0.9, -0.9, true}});
}

TEST_F(StrokePathTest, LoneMoveToGetsTwoOppositeCaps) {
  StrokeStyle square;
  square.width = 4.0;
  square.cap = VG_CAP_SQUARE;
  StrokeStyle butt = square;
  butt.cap = VG_CAP_BUTT;
  // A subpath without segments, with and without a closing command.
  lvPath* dots[] = {MakePath({M, Z}, {5, 5}), MakePath({M, L}, {5, 5, 5, 5})};
  for (lvPath* dot : dots) {
    // A 4 x 4 square aligned with the x axis.
    ExpectOutline(dot, square,
                  {{6.9, 6.9, true}, {3.1, 3.1, true}, {7.1, 5, false}, {5, 7.1, false}});
    ExpectOutline(dot, butt, {{5, 5, false}, {5.5, 5.5, false}});
  }
}

TEST_F(StrokePathTest, DashPatternAlongTheLength) {
  struct {
    const char* name;
    std::vector<double> dash;
    double phase;
    const char* cells;
  } cases[] = {
      {"4 on 2 off", {4, 2}, 0, "####..####..####..####..####.."},
      {"odd last entry ignored", {4, 2, 3}, 0, "####..####..####..####..####.."},
      // 11 mod 6 = 5: one unit into the gap, so the first dash begins at 1.
      {"phase", {4, 2}, 11, ".####..####..####..####..####."},
      {"negative phase", {4, 2}, -1, ".####..####..####..####..####."},
      {"all zero is solid", {0, 0}, 0, "##############################"},
      {"single entry is solid", {7}, 0, "##############################"},
      {"zero-length dashes draw nothing with butt caps",
       {-1, 5},
       0,
       ".............................."},
      {"unequal entries", {1, 2, 3, 4}, 0, "#..###....#..###....#..###...."},
  };
  for (const auto& c : cases) {
    StrokeStyle s;
    s.dash = c.dash;
    s.phase = c.phase;
    EXPECT_EQ(DashCells(s), c.cells) << c.name;
  }
}

// A pattern whose period, lengthened as much as the matrix lengthens any
// length, is below the flattening tolerance (1 surface unit) is not drawn
// dash by dash; what shows is the fraction of the line its dashes and their
// caps cover: the dashes' own length, and of each gap what the caps reach
// into it (the width for square caps, the width times pi / 4 for round ones,
// the length with the disc's area).
TEST_F(StrokePathTest, DashesFinerThanTheToleranceShowWhatTheyCover) {
  auto scale = [](double a, double b, double c, double d) {
    return lvMatrix3(Num(a), Num(b), lvNumber::Zero, Num(c), Num(d), lvNumber::Zero, lvNumber::Zero,
                     lvNumber::Zero, lvNumber::One);
  };
  const lvMatrix3 identity;
  struct {
    const char* name;
    std::vector<double> dash;
    lvMatrix3 matrix;
    double width;
    int cap;
    bool dashByDash;
    double cover;
  } cases[] = {
      {"half on", {0.0005, 0.0005}, identity, 2, VG_CAP_BUTT, false, 0.5},
      {"a quarter on", {0.001, 0.003}, identity, 2, VG_CAP_BUTT, false, 0.25},
      {"none on", {0, 0.0005}, identity, 2, VG_CAP_BUTT, false, 0},
      {"round caps close the gaps", {0.0005, 0.0005}, identity, 2, VG_CAP_ROUND, false, 1},
      {"square caps close the gaps", {0.0001, 0.0009}, identity, 2, VG_CAP_SQUARE, false, 1},
      {"square caps reach in", {0.001, 0.009}, identity, 0.002, VG_CAP_SQUARE, false, 0.3},
      {"round caps reach in",
       {0.001, 0.009},
       identity,
       0.004,
       VG_CAP_ROUND,
       false,
       (0.001 + 0.004 * M_PI / 4) / 0.01},
      {"shrunk by 4", {1, 1}, scale(0.25, 0, 0, 0.25), 2, VG_CAP_BUTT, false, 0.5},
      // The largest stretch of this matrix is 2, along y.
      {"stretched below", {0.249, 0.249}, scale(0, 0.3, 2, 0), 2, VG_CAP_BUTT, false, 0.5},
      {"stretched above", {0.251, 0.251}, scale(0, 0.3, 2, 0), 2, VG_CAP_BUTT, true, 1},
      {"a period of the tolerance", {0.25, 0.75}, identity, 2, VG_CAP_BUTT, true, 1},
      {"enlarged by 4", {0.25, 0.25}, scale(4, 0, 0, 4), 2, VG_CAP_BUTT, true, 1},
      {"not dashed", {}, identity, 2, VG_CAP_BUTT, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lvArray2<lvNumber> dash;
    for (double d : c.dash)
      dash.Append(Num(d));
    const lvDashLook look = lvLookOfDashes(dash, c.matrix, Num(c.width), c.cap, lvNumber::One);
    EXPECT_EQ(look.dashByDash, c.dashByDash);
    EXPECT_NEAR(look.cover.Raw() / 65536.0, c.cover, 0.01);
  }
}

// Such a stroke's outline is the solid stroke's; the draw body scales its
// coverage. One that covers nothing hands nothing over.
TEST_F(StrokePathTest, DashesFinerThanTheToleranceStrokeSolid) {
  StrokeStyle s;
  s.dash = {0.0005, 0.0005};
  EXPECT_EQ(DashCells(s, 0.75), std::string(30, '#'));
  s.dash = {0, 0.0005};
  EXPECT_EQ(DashCells(s), std::string(30, '.'));
}

TEST_F(StrokePathTest, DashesAtOrAboveTheToleranceAreDrawnAsGiven) {
  StrokeStyle s;
  s.dash = {0.25, 0.75};  // a period of exactly the tolerance
  EXPECT_EQ(DashCells(s, 0.125), std::string(30, '#'));
  EXPECT_EQ(DashCells(s, 0.5), std::string(30, '.'));
  // Under a matrix that enlarges by 4, [0.25, 0.25] is [1, 1] on the surface.
  const lvMatrix3 four(Num(4), lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, Num(4),
                       lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  s.dash = {0.25, 0.25};
  EXPECT_EQ(DashCells(s, 0.5, four), "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.");
}

// One stroke's walk crosses at most a fixed number of dash boundaries; then
// it stops and says so.
TEST_F(StrokePathTest, TheDashWalkStopsAtItsBound) {
  // Steps of one raw unit: the position stays far below the number range.
  lvArray2<lvNumber> pattern;
  pattern.Append(lvNumber::FromRaw(1));
  pattern.Append(lvNumber::FromRaw(1));
  lvStrokeDash dash(pattern);
  dash.Restart(lvNumber::Zero, lvNumber::Zero);
  int crossed = 0;
  while (dash.HasBoundaryBefore(lvNumber::Max) && crossed <= lvStrokeDash::kMaxBoundaries) {
    dash.Advance();
    ++crossed;
  }
  EXPECT_EQ(crossed, lvStrokeDash::kMaxBoundaries);
  EXPECT_TRUE(dash.Exhausted());
}

TEST_F(StrokePathTest, ZeroLengthDashesWithRoundCapsAreDots) {
  // Dots of radius 1 every 5 units, the last at the end of the line; a
  // negative entry counts as 0.
  for (double on : {-1.0, 0.0}) {
    StrokeStyle s;
    s.cap = VG_CAP_ROUND;
    s.dash = {on, 5};
    lvPath* line = MakePath({M, L}, {0, 0, 30, 0});
    lvRasterizer r;
    StrokeOutline(line, r, s);
    for (int k = 0; k <= 6; ++k) {
      const double x = 5.0 * k;
      EXPECT_NE(Winding(r, x + 0.9, 0), 0) << on << " at " << x;
      EXPECT_NE(Winding(r, x - 0.9, 0), 0) << on << " at " << x;
      EXPECT_NE(Winding(r, x, 0.9), 0) << on << " at " << x;
      EXPECT_EQ(Winding(r, x + 1.1, 0), 0) << on << " at " << x;
      EXPECT_EQ(Winding(r, x + 2.5, 0), 0) << on << " at " << x;
    }
  }
}

TEST_F(StrokePathTest, DashPhaseResetRestartsEachSubpath) {
  // Two 6-unit subpaths with pattern 4 on, 3 off: the second begins at path
  // length 6, one unit before the gap ends.
  for (bool reset : {false, true}) {
    StrokeStyle s;
    s.dash = {4, 3};
    s.reset = reset;
    lvPath* two = MakePath({M, L, M, L}, {0, 0, 6, 0, 0, 10, 6, 10});
    lvRasterizer r;
    StrokeOutline(two, r, s);
    std::string first, second;
    for (int x = 0; x < 6; ++x) {
      first += Winding(r, x + 0.5, 0) != 0 ? '#' : '.';
      second += Winding(r, x + 0.5, 10) != 0 ? '#' : '.';
    }
    EXPECT_EQ(first, "####..");
    EXPECT_EQ(second, reset ? "####.." : ".####.") << "reset " << reset;
  }
}

TEST_F(StrokePathTest, DashesThroughACornerKeepTheirLength) {
  // The dash [0, 12] runs on across the corner at length 10 and ends at 12.
  StrokeStyle s;
  s.dash = {12, 4};
  lvPath* corner = MakePath({M, L, L}, {0, 0, 10, 0, 10, 10});
  ExpectOutline(corner, s,
                {{5, 0, true},
                 {10.5, -0.5, true},  // the join is drawn inside a dash
                 {10, 1.5, true},
                 {10, 2.5, false},
                 {10, 5.5, false},
                 {10, 6.5, true}});
}

TEST_F(StrokePathTest, DashWalkEndsWhereLengthsSaturate) {
  // The cumulative length passes the number range on the second segment and
  // stays at the largest number; the walk still comes to an end, with the
  // dashes of the first segment where the pattern puts them.
  StrokeStyle s;
  s.dash = {100, 100};
  lvPath* far = MakePath({M, L, L, L}, {0, 0, 30000, 0, 0, 0, 30000, 0});
  lvRasterizer r;
  StrokeOutline(far, r, s);
  EXPECT_NE(Winding(r, 50, 0.5), 0);
  EXPECT_EQ(Winding(r, 150, 0.5), 0);
  EXPECT_NE(Winding(r, 29950, 0.5), 0);
}

TEST_F(StrokePathTest, FormsFollowTheRoute) {
  // Scale by 2: the outline forms are in surface coordinates, the strip in
  // user coordinates.
  const lvMatrix3 scale(Num(2.0), lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, Num(2.0),
                        lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  StrokeStyle s;
  lvPath* line = MakePath({M, L}, {0, 0, 10, 0});
  {
    lvRasterizer r;
    StrokeOutline(line, r, s, scale);
    EXPECT_NE(Winding(r, 19.9, 1.9), 0);
    EXPECT_EQ(Winding(r, 20.1, 0), 0);
    EXPECT_EQ(Winding(r, 10, 2.1), 0);
    EXPECT_EQ(r.GetStrokePoints().Size(), 0);
  }
  {
    context->useGL = true;
    line->geometryInSurfaceSpace = 0;
    lvRasterizer r;
    Stroke(line, r, s, scale);
    EXPECT_EQ(r.GetRawEdges().Size(), 0);
    EXPECT_TRUE(InStrip(r.GetStrokePoints(), 9.9, 0.9));
    EXPECT_FALSE(InStrip(r.GetStrokePoints(), 10.1, 0));
    EXPECT_FALSE(InStrip(r.GetStrokePoints(), 5, 1.1));
  }
}

// The software form rasterizes every piece at once; with a coverage buffer
// the pieces' samples are ORed into one word per pixel.
class StrokeSoftwareTest : public StrokePathTest {
 protected:
  static const int W = 24, H = 24;
  std::vector<uint32_t> StrokeIntoMask(lvPath* path, const StrokeStyle& s) {
    context->useGL = false;
    std::vector<uint32_t> mask(W * H, 0);
    lvRasterizer r;
    EXPECT_EQ(r.SetupSamples(VG_RENDERING_QUALITY_NONANTIALIASED, 1), 1);
    r.Setup(0, 0, W, H, VG_NON_ZERO, nullptr, mask.data());
    Stroke(path, r, s);
    return mask;
  }
};

TEST_F(StrokeSoftwareTest, LineCoversThePixelsWhoseCentresItCovers) {
  StrokeStyle s;
  s.width = 4.0;
  lvPath* line = MakePath({M, L}, {2, 5, 18, 5});
  const std::vector<uint32_t> mask = StrokeIntoMask(line, s);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool want = x >= 2 && x <= 17 && y >= 3 && y <= 6;
      EXPECT_EQ(mask[y * W + x] != 0, want) << x << ", " << y;
    }
  }
}

TEST_F(StrokeSoftwareTest, RoundJoinedCornerIsTheUnionOfItsPieces) {
  // Rectangles around both segments and the disc around the corner; pixel
  // centres within 0.05 of the disc's edge are not judged (5-degree steps).
  StrokeStyle s;
  s.width = 6.0;
  s.join = VG_JOIN_ROUND;
  lvPath* corner = MakePath({M, L, L}, {3, 4, 12, 4, 12, 20});
  const std::vector<uint32_t> mask = StrokeIntoMask(corner, s);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double d = hypot(cx - 12, cy - 4);
      if (fabs(d - 3.0) < 0.05)
        continue;
      const bool first = cx >= 3 && cx <= 12 && fabs(cy - 4) <= 3;
      const bool second = cy >= 4 && cy <= 20 && fabs(cx - 12) <= 3;
      EXPECT_EQ(mask[y * W + x] != 0, first || second || d < 3.0) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace stroketest

namespace stroketest {
namespace {

TEST_F(StrokeSoftwareTest, LoneMoveToWithRoundCapsIsADisc) {
  // Radius 4 around (10, 10); pixel centres within 0.05 of the circle are not
  // judged (5-degree steps).
  StrokeStyle s;
  s.width = 8.0;
  s.cap = VG_CAP_ROUND;
  const std::vector<uint32_t> mask = StrokeIntoMask(MakePath({M, Z}, {10, 10}), s);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const double d = hypot(x + 0.5 - 10, y + 0.5 - 10);
      if (fabs(d - 4.0) < 0.05)
        continue;
      EXPECT_EQ(mask[y * W + x] != 0, d < 4.0) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace stroketest
