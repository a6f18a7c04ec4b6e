// Seeded random paths built from limit values (zero, the smallest step,
// halves, the largest coordinates) through every path operation on both
// routes: nothing may crash, fire a consistency check or break the shape of
// the flattened list.
#include <random>

#include "pathtest.h"

namespace {

// Flattens and queries pseudo-random paths, then transforms, blends and appends them, with the
// flattened list checked along the way. A round builds one path and runs it on both routes: an
// explicit flattening under a doubling matrix, then the queries. ExpectWellFormed runs after that
// flattening and again after vgPathLength, which needs an identity flattening and so rebuilds the
// list. The edits come last, since vgAppendPath changes the path.
class PathLimitsTest : public PathTest {
 protected:
  static void ExpectWellFormed(const lvPath* path) {
    for (int i = 1; i < path->vertices.Size(); ++i)
      ASSERT_GE(path->vertices[i].length, path->vertices[i - 1].length) << i;
    ASSERT_EQ(path->spans.Size(), path->GetNumSegments());
    for (int s = 0; s < path->spans.Size(); ++s) {
      // A span without vertices has firstVertex one past lastVertex, such as 0 and -1, so both
      // bounds allow for it.
      ASSERT_GE(path->spans[s].firstVertex, -1);
      ASSERT_LE(path->spans[s].firstVertex, path->spans[s].lastVertex + 1);
      ASSERT_LT(path->spans[s].lastVertex, path->vertices.Size());
    }
  }
};

TEST_F(PathLimitsTest, RandomPathsOfLimitValues) {
  const float values[] = {0, 1.0f / 65536, -1.0f / 65536, 0.5f,    -0.5f, 1,      -1,
                          3, 100,          -100,          1000.5f, 32767, -32767, 20000};
  const VGubyte commands[] = {VG_CLOSE_PATH, VG_MOVE_TO,    VG_LINE_TO,   VG_HLINE_TO,
                              VG_VLINE_TO,   VG_QUAD_TO,    VG_CUBIC_TO,  VG_SQUAD_TO,
                              VG_SCUBIC_TO,  VG_SCCWARC_TO, VG_SCWARC_TO, VG_LCCWARC_TO,
                              VG_LCWARC_TO};
  std::mt19937 random(12345);
  // The generator's sequence is fixed by the standard but the library distributions are not, so a
  // plain remainder keeps a failing round repeatable.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 150; ++round) {
    std::vector<VGubyte> segments;
    std::vector<float> data;
    const int count = 1 + pick(8);
    for (int i = 0; i < count; ++i) {
      // The arguments 13 and 14 must follow the lengths of commands and values.
      const VGubyte command = commands[pick(13)];
      // The low bit turns a command into its relative form.
      segments.push_back(static_cast<VGubyte>(command | pick(2)));
      for (int k = 0; k < lvPath::CoordinatesPerCommand(command); ++k)
        data.push_back(values[pick(14)]);
    }
    SCOPED_TRACE(round);
    VGPath p = NewPath();
    AppendF(p, segments, data);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
    for (bool gl : {false, true}) {
      context->useGL = gl;
      lvMatrix3 twice;
      twice[0][0] = twice[1][1] = lvNumber::Two;
      Obj(p)->geometryInSurfaceSpace = 0;
      Obj(p)->Flatten(twice, gl ? lvNumber::Zero : lvNumber::Four);
      ExpectWellFormed(Obj(p));
      // A failed query would answer -1, so this also catches errors.
      EXPECT_GE(vgPathLength(p, 0, count), 0.0f);
      ExpectWellFormed(Obj(p));
      float x, y, tx, ty, w, h;
      vgPointAlongPath(p, 0, count, 10, &x, &y, &tx, &ty);
      vgPathBounds(p, &x, &y, &w, &h);
      vgPathTransformedBounds(p, &x, &y, &w, &h);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    }
    context->useGL = false;
    vgRotate(30);
    VGPath t = NewPath(VG_PATH_DATATYPE_S_16);
    vgTransformPath(t, p);
    // The rotation must not leak into the next round's transformed bounds.
    vgLoadIdentity();
    EXPECT_EQ(Obj(t)->GetNumSegments(), count);
    VGPath blend = NewPath(VG_PATH_DATATYPE_S_8, 0.5f);
    EXPECT_EQ(vgInterpolatePath(blend, p, p, 0.5f), VG_TRUE);
    vgAppendPath(p, t);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    vgDestroyPath(p);
    vgDestroyPath(t);
    vgDestroyPath(blend);
  }
}

}  // namespace
