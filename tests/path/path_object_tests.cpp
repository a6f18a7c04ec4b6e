// Creating paths, their capabilities, and appending and modifying path data.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "pathtest.h"

namespace {

using PathObjectTest = PathTest;

// The first row is wrong in format, datatype and scale at once, so the error it expects shows
// which check runs first. The other rows have a valid format and fail on datatype or scale;
// negative zero counts as a zero scale.
TEST_F(PathObjectTest, CreateChecksArgumentsInOrder) {
  struct Case {
    VGint format;
    // An int, so that 4 and -1, which lie outside the enumeration, can be listed and cast at the
    // call.
    int datatype;
    float scale;
    VGErrorCode error;
  } cases[] = {
      {1, 4, 0.0f, VG_UNSUPPORTED_PATH_FORMAT_ERROR},  // format before datatype
      {0, 4, 1.0f, VG_ILLEGAL_ARGUMENT_ERROR},
      {0, -1, 1.0f, VG_ILLEGAL_ARGUMENT_ERROR},
      {0, VG_PATH_DATATYPE_F, 0.0f, VG_ILLEGAL_ARGUMENT_ERROR},
      {0, VG_PATH_DATATYPE_S_8, -0.0f, VG_ILLEGAL_ARGUMENT_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vgCreatePath(c.format, static_cast<VGPathDatatype>(c.datatype), c.scale, 0.0f, 0, 0,
                           VG_PATH_CAPABILITY_ALL),
              VG_INVALID_HANDLE);
    EXPECT_EQ(vgGetError(), c.error) << c.format << " " << c.datatype << " " << c.scale;
  }
}

// Numbers count in steps of 1/65536, so 1e-7 is about 0.007 of a step and would become zero, a
// scale that creation refuses. The path keeps one step of the same sign instead.
TEST_F(PathObjectTest, ScaleSmallerThanTheStepIsKeptAsTheStep) {
  EXPECT_EQ(Obj(NewPath(VG_PATH_DATATYPE_F, 1e-7f))->GetScale().Raw(), 1);
  EXPECT_EQ(Obj(NewPath(VG_PATH_DATATYPE_F, -1e-7f))->GetScale().Raw(), -1);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// The defined capabilities fill the low twelve bits, 0xFFF. Bits above them are dropped on
// creation and on clearing, and ignored on removal.
TEST_F(PathObjectTest, CapabilitiesKeepOnlyTheDefinedBits) {
  VGPath p = NewPath(VG_PATH_DATATYPE_F, 1.0f, 0.0f, 0xFFFFFFFFu);
  EXPECT_EQ(vgGetPathCapabilities(p), 0xFFFu);
  vgRemovePathCapabilities(p, 0x1000);
  EXPECT_EQ(vgGetPathCapabilities(p), 0xFFFu);
  // APPEND_TO is bit 1, so 0xFFF becomes 0xFFD; the 0xF000 part has no effect.
  vgRemovePathCapabilities(p, VG_PATH_CAPABILITY_APPEND_TO | 0xF000);
  EXPECT_EQ(vgGetPathCapabilities(p), 0xFFDu);
  // Clearing replaces the capabilities instead of narrowing them, so the removed bit comes back.
  vgClearPath(p, 0xFFFFFFFFu);
  EXPECT_EQ(vgGetPathCapabilities(p), 0xFFFu);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(PathObjectTest, ClearEmptiesThePath) {
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_LINE_TO_ABS}, {1, 2, 3, 4});
  vgClearPath(p, VG_PATH_CAPABILITY_APPEND_TO);
  EXPECT_EQ(Obj(p)->GetNumSegments(), 0);
  EXPECT_EQ(Obj(p)->GetNumCoords(), 0);
  EXPECT_EQ(vgGetPathCapabilities(p), static_cast<VGbitfield>(VG_PATH_CAPABILITY_APPEND_TO));
}

TEST_F(PathObjectTest, WithoutContextNothingHappens) {
  VGPath p = NewPath();
  // With no current context the calls give their failure answers and vgDestroyPath does nothing.
  // The context is made current again before the last checks, which show that the path survived
  // and that no error was recorded.
  lvMakeContextCurrent(nullptr);
  EXPECT_EQ(vgCreatePath(0, VG_PATH_DATATYPE_F, 1, 0, 0, 0, 0), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetPathCapabilities(p), 0u);
  EXPECT_EQ(vgPathLength(p, 0, 1), -1.0f);
  EXPECT_EQ(vgInterpolatePath(p, p, p, 0.5f), VG_FALSE);
  vgDestroyPath(p);
  lvMakeContextCurrent(context);
  EXPECT_TRUE(context->IsValidPath(p));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(PathObjectTest, HandlesOutsideThePathSetAreRejected) {
  VGPath live = NewPath();
  VGPath gone = NewPath();
  vgDestroyPath(gone);
  EXPECT_FALSE(context->IsValidPath(gone));
  const VGubyte seg = VG_CLOSE_PATH;
  float x = 0, y = 0, w = 0, h = 0;
  // Three kinds of bad handle: the invalid handle 0, one whose path was destroyed, and a number
  // that was not handed out here.
  for (VGPath bad : {static_cast<VGPath>(0), gone, static_cast<VGPath>(0x1234)}) {
    // The lambdas capture bad by reference, so the array is built anew inside the loop. Calls that
    // take several paths get live ones in the other places, which leaves the bad handle as the
    // only cause of the error.
    const std::function<void()> calls[] = {
        [&] { vgClearPath(bad, 0); },
        [&] { vgDestroyPath(bad); },
        [&] { vgRemovePathCapabilities(bad, 1); },
        [&] { EXPECT_EQ(vgGetPathCapabilities(bad), 0u); },
        [&] { vgAppendPathData(bad, 1, &seg, &x); },
        [&] { vgModifyPathCoords(bad, 0, 1, &x); },
        [&] { vgAppendPath(live, bad); },
        [&] { vgAppendPath(bad, live); },
        [&] { vgTransformPath(live, bad); },
        [&] { EXPECT_EQ(vgInterpolatePath(live, live, bad, 0), VG_FALSE); },
        [&] { EXPECT_EQ(vgPathLength(bad, 0, 1), -1.0f); },
        [&] { vgPointAlongPath(bad, 0, 1, 0, &x, &y, &w, &h); },
        [&] { vgPathBounds(bad, &x, &y, &w, &h); },
        [&] { vgPathTransformedBounds(bad, &x, &y, &w, &h); },
    };
    for (const auto& call : calls) {
      call();
      // vgGetError also clears the error, so one call's result can't stand in for the next one's.
      EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    }
  }
}

// The count and both pointers are invalid too, so a capability error proves that this check comes
// first.
TEST_F(PathObjectTest, AppendChecksCapabilityBeforeArguments) {
  VGPath p =
      NewPath(VG_PATH_DATATYPE_F, 1, 0, VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_APPEND_TO);
  vgAppendPathData(p, 0, nullptr, nullptr);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
}

TEST_F(PathObjectTest, AppendRejectsBadArgumentsAndChangesNothing) {
  // The buffer is aligned to 4, which makes data + 1 and data + 2 misaligned for certain: the
  // first for 16-bit values, the second for 32-bit values and floats.
  alignas(4) unsigned char data[64] = {};
  const VGubyte line = VG_LINE_TO_ABS;
  // The highest command is VG_LCWARC_TO, 24, and the low bit only selects relative, so 26 is the
  // first value past the valid commands.
  const VGubyte bad = 0x1A;  // command 26
  struct Case {
    VGPathDatatype type;
    VGint count;
    const VGubyte* segments;
    const void* data;
  } cases[] = {
      {VG_PATH_DATATYPE_F, 0, &line, data},        {VG_PATH_DATATYPE_F, -1, &line, data},
      {VG_PATH_DATATYPE_F, 1, nullptr, data},      {VG_PATH_DATATYPE_F, 1, &line, nullptr},
      {VG_PATH_DATATYPE_S_16, 1, &line, data + 1}, {VG_PATH_DATATYPE_S_32, 1, &line, data + 2},
      {VG_PATH_DATATYPE_F, 1, &line, data + 2},    {VG_PATH_DATATYPE_F, 1, &bad, data},
  };
  // A fresh path per row keeps the checks for zero segments and coordinates independent of earlier
  // rows.
  for (const Case& c : cases) {
    VGPath p = NewPath(c.type);
    vgAppendPathData(p, c.count, c.segments, c.data);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR) << c.type << " " << c.count;
    EXPECT_EQ(Obj(p)->GetNumSegments(), 0);
    EXPECT_EQ(Obj(p)->GetNumCoords(), 0);
  }
  // Byte data needs no alignment.
  VGPath p = NewPath(VG_PATH_DATATYPE_S_8);
  vgAppendPathData(p, 1, &line, data + 1);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(Obj(p)->GetNumCoords(), 2);
}

// 0x22 is VG_MOVE_TO with an extra high bit. It still takes two coordinates, which with two for
// the line makes four, but the byte is kept with the extra bit in place.
TEST_F(PathObjectTest, SegmentBytesAreStoredAsGiven) {
  VGPath p = NewPath();
  AppendF(p, {0x22, VG_LINE_TO_REL, VG_CLOSE_PATH}, {1, 2, 3, 4});
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(Segments(p), (std::vector<int>{0x22, VG_LINE_TO_REL, VG_CLOSE_PATH}));
  EXPECT_EQ(Coords(p), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(PathObjectTest, IntegerCoordinatesAreCopiedAndReadThroughScaleAndBias) {
  const VGubyte move = VG_MOVE_TO_ABS;
  const int32_t big[2] = {40000, -3};
  VGPath p32 = NewPath(VG_PATH_DATATYPE_S_32);
  vgAppendPathData(p32, 1, &move, big);
  // The stored bytes equal the caller's; scale and bias come in only on reading.
  EXPECT_EQ(memcmp(Obj(p32)->coords.Data(), big, sizeof big), 0);
  // Only the low 16 bits of the integer reach the number.
  EXPECT_EQ(Coords(p32), (std::vector<double>{40000 - 65536, -3}));

  const int8_t small[2] = {-128, 127};
  // Reading gives stored * scale + bias: -128 becomes -63 and 127 becomes 64.5. The fractions used
  // in this test are exact in binary, so the doubles can be compared for equality.
  VGPath p8 = NewPath(VG_PATH_DATATYPE_S_8, 0.5f, 1.0f);
  vgAppendPathData(p8, 1, &move, small);
  EXPECT_EQ(Coords(p8), (std::vector<double>{-128 * 0.5 + 1, 127 * 0.5 + 1}));

  const int16_t mid[2] = {-30000, 1234};
  VGPath p16 = NewPath(VG_PATH_DATATYPE_S_16, 0.25f, -2.0f);
  vgAppendPathData(p16, 1, &move, mid);
  EXPECT_EQ(Coords(p16), (std::vector<double>{-30000 * 0.25 - 2, 1234 * 0.25 - 2}));
}

// Float input is stored as 16.16 fixed point without scale or bias: 1.0 is 0x10000 and -0.75 is
// -0xC000. Reading then applies them, giving 1 * 2 + 1 = 3 and -0.75 * 2 + 1 = -0.5.
TEST_F(PathObjectTest, FloatCoordinatesAreStoredAsNumbers) {
  VGPath p = NewPath(VG_PATH_DATATYPE_F, 2.0f, 1.0f);
  AppendF(p, {VG_MOVE_TO_ABS}, {1.0f, -0.75f});
  int32_t raw[2];
  memcpy(raw, Obj(p)->coords.Data(), sizeof raw);
  EXPECT_EQ(raw[0], 0x10000);
  EXPECT_EQ(raw[1], -0xC000);
  EXPECT_EQ(Coords(p), (std::vector<double>{3.0, -0.5}));
}

// The stored value is floor((value - bias) / scale + 0.5). So 5 with scale 2 and bias 1 gives 2,
// -0.5 gives 0 and not -1, and -2.7 gives -3. A value out of range wraps instead of clamping: -200
// + 256 = 56.
TEST_F(PathObjectTest, AppendPathReencodesRoundingHalfUp) {
  struct Case {
    float value;
    float scale, bias;
    int stored;
  } cases[] = {
      {0.3f, 1, 0, 0},   {0.5f, 1, 0, 1}, {-0.5f, 1, 0, 0},    {2.7f, 1, 0, 3},
      {-2.7f, 1, 0, -3}, {5.0f, 2, 1, 2}, {-200.0f, 1, 0, 56},  // -200 keeps its low 8 bits
  };
  for (const Case& c : cases) {
    VGPath src = NewPath();
    AppendF(src, {VG_MOVE_TO_ABS}, {c.value, 0});
    VGPath dst = NewPath(VG_PATH_DATATYPE_S_8, c.scale, c.bias);
    vgAppendPath(dst, src);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    ASSERT_EQ(Obj(dst)->GetNumCoords(), 2);
    // The cast reads the stored byte as signed, so that -3 compares as -3.
    EXPECT_EQ(static_cast<int8_t>(Obj(dst)->coords[0]), c.stored) << c.value;
  }
}

// Source and destination are one path, so the append must work from the size the path had at the
// start and must not read from storage that growing has replaced. With scale 0.5 the stored 2, 4,
// 6, -8 read as 1, 2, 3, -4, and re-encoding brings back the same values.
TEST_F(PathObjectTest, AppendPathToItselfDoublesIt) {
  VGPath p = NewPath(VG_PATH_DATATYPE_S_16, 0.5f);
  const VGubyte segs[2] = {VG_MOVE_TO_ABS, VG_LINE_TO_REL};
  const int16_t data[4] = {2, 4, 6, -8};
  vgAppendPathData(p, 2, segs, data);
  vgAppendPath(p, p);
  EXPECT_EQ(Segments(p),
            (std::vector<int>{VG_MOVE_TO_ABS, VG_LINE_TO_REL, VG_MOVE_TO_ABS, VG_LINE_TO_REL}));
  EXPECT_EQ(Coords(p), (std::vector<double>{1, 2, 3, -4, 1, 2, 3, -4}));
}

// The source needs APPEND_FROM and the destination APPEND_TO. Each call pairs a path that lacks
// one of them with a fully capable one, so one missing bit is enough to fail.
TEST_F(PathObjectTest, AppendPathChecksBothCapabilities) {
  VGPath full = NewPath();
  VGPath noFrom = NewPath(VG_PATH_DATATYPE_F, 1, 0, VG_PATH_CAPABILITY_APPEND_TO);
  VGPath noTo = NewPath(VG_PATH_DATATYPE_F, 1, 0, VG_PATH_CAPABILITY_APPEND_FROM);
  vgAppendPath(full, noFrom);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  vgAppendPath(noTo, full);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
}

TEST_F(PathObjectTest, ModifyRejectsBadRangesAndChangesNothing) {
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_LINE_TO_ABS}, {1, 2, 3, 4});
  alignas(4) float data[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // The path has two segments, so start 1 with count 2 runs one past the end. With count
  // INT32_MAX, start + count doesn't fit in 32 bits, so a range check on a wrapped sum would let
  // it through.
  struct Case {
    VGint start, count;
    const void* data;
  } cases[] = {
      {-1, 1, data},
      {0, 0, data},
      {0, -1, data},
      {1, 2, data},
      {1, INT32_MAX, data},
      {0, 1, nullptr},
      {0, 1, reinterpret_cast<const char*>(data) + 2},
  };
  for (const Case& c : cases) {
    vgModifyPathCoords(p, c.start, c.count, c.data);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR) << c.start << " " << c.count;
  }
  // APPEND_TO is kept so that the path can be filled; the modify capability is what it lacks.
  VGPath fixed = NewPath(VG_PATH_DATATYPE_F, 1, 0, VG_PATH_CAPABILITY_APPEND_TO);
  AppendF(fixed, {VG_MOVE_TO_ABS}, {1, 2});
  vgModifyPathCoords(fixed, 0, 1, data);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  EXPECT_EQ(Coords(p), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(Coords(fixed), (std::vector<double>{1, 2}));
}

// The first coordinate to write is found by adding up the coordinates of the segments before
// start. MOVE_TO takes 2, so writing begins at index 2, and HLINE_TO, CLOSE_PATH and LINE_TO take
// 1 + 0 + 2 = 3 values from changed.
TEST_F(PathObjectTest, ModifyOverwritesOnlyTheChosenSegments) {
  VGPath p = NewPath(VG_PATH_DATATYPE_S_16);
  const VGubyte segs[4] = {VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_CLOSE_PATH, VG_LINE_TO_ABS};
  const int16_t data[5] = {1, 2, 3, 4, 5};
  vgAppendPathData(p, 4, segs, data);
  const int16_t changed[3] = {-7, 8, 9};
  vgModifyPathCoords(p, 1, 3, changed);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(Coords(p), (std::vector<double>{1, 2, -7, 8, 9}));
  EXPECT_EQ(Segments(p)[1], VG_HLINE_TO_ABS);
}

// Every edit releases the cached strips and the flattening; an edit that
// writes no coordinate keeps them.
TEST_F(PathObjectTest, EditsReleaseTheDerivedProducts) {
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_CLOSE_PATH}, {0, 0, 5, 5});
  lvPath* path = Obj(p);
  auto fillCaches = [&] {
    path->Flatten(lvMatrix3(), lvNumber::Zero);
    path->fillCacheData = lvNewArray<int32_t>(6);
    path->fillCacheCount = 3;
    path->fillCacheValid = 1;
    path->strokeCacheData = lvNewArray<int32_t>(6);
    path->strokeCacheCount = 3;
    path->strokeCacheValid = 1;
  };
  const float coords[2] = {1, 1};
  fillCaches();
  vgModifyPathCoords(p, 2, 1, coords);  // CLOSE_PATH: no coordinates
  EXPECT_TRUE(path->fillCacheValid && path->strokeCacheValid);
  EXPECT_NE(path->vertices.Size(), 0);
  // The strips survived the edit above, so they are released by hand before the loop plants new
  // ones.
  path->FreeFillCache();
  path->FreeStrokeCache();

  // Clearing comes last because it empties the path; the entries before it need segments to work
  // on, and the first needs segment 1 to be a line.
  const std::function<void()> edits[] = {
      [&] { vgModifyPathCoords(p, 1, 1, coords); },
      [&] { AppendF(p, {VG_CLOSE_PATH}, {}); },
      [&] { vgAppendPath(p, p); },
      [&] { vgTransformPath(p, p); },
      [&] { vgInterpolatePath(p, p, p, 0.5f); },
      [&] { vgClearPath(p, VG_PATH_CAPABILITY_ALL); },
  };
  for (const auto& edit : edits) {
    // This append releases the products too, so it must come before fillCaches; otherwise the
    // checks would pass whatever the edit did.
    AppendF(p, {VG_MOVE_TO_ABS, VG_LINE_TO_ABS}, {0, 0, 5, 5});
    fillCaches();
    edit();
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_FALSE(path->fillCacheValid);
    EXPECT_EQ(path->fillCacheData, nullptr);
    EXPECT_FALSE(path->strokeCacheValid);
    EXPECT_EQ(path->vertices.Size(), 0);
    EXPECT_EQ(path->spans.Size(), 0);
  }
  // Destroying releases the strips even while another reference keeps the path.
  fillCaches();
  // The extra reference keeps the object readable after vgDestroyPath. Release then returns the
  // count left, 0, without deleting, so the test deletes the path itself.
  path->AddRef();
  vgDestroyPath(p);
  EXPECT_FALSE(path->fillCacheValid || path->strokeCacheValid);
  EXPECT_EQ(path->Release(), 0);
  delete path;
}

TEST_F(PathObjectTest, FailedAllocationsLeaveNothingBehind) {
  for (long successes : {0L, 1L}) {
    // Lets the given number of allocations succeed and fails the later ones; -1 switches failing
    // off. Both 0 and 1 must make creation fail, so it needs at least two allocations, and a
    // failure at the second has to undo the first step as well.
    wcFailAllocationsAfter(successes);
    VGPath p = vgCreatePath(0, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
    wcFailAllocationsAfter(-1);
    EXPECT_EQ(p, VG_INVALID_HANDLE) << successes;
    EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(context->pathSet->Size(), 0);
  }
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS}, {1, 2});
  // An append grows both the segment and the coordinate storage. When the second allocation fails,
  // what the first one made room for must not show up as extra segments.
  for (long successes : {0L, 1L}) {
    wcFailAllocationsAfter(successes);
    AppendF(p, {VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS}, {3, 4, 5, 6, 7, 8});
    wcFailAllocationsAfter(-1);
    EXPECT_EQ(Segments(p), (std::vector<int>{VG_MOVE_TO_ABS})) << successes;
    EXPECT_EQ(Coords(p), (std::vector<double>{1, 2}));
    EXPECT_EQ(vgGetError(), VG_OUT_OF_MEMORY_ERROR);
  }
  // The forced failures raise check reports of their own, which are expected here and are
  // discarded.
  ForgetChecks();
}

// Failing each allocation of an edit in turn: the edit either completes
// without an error or leaves the destination as it was and reports
// VG_OUT_OF_MEMORY_ERROR; vgInterpolatePath then answers VG_FALSE.
TEST_F(PathObjectTest, EditsThatCannotGetMemoryReportItAndKeepThePath) {
  // The middle segments differ, a relative quadratic against an absolute cubic, yet the two paths
  // can be interpolated: the last case below expects VG_TRUE once memory suffices.
  VGPath a = NewPath();
  AppendF(a, {VG_MOVE_TO_ABS, VG_QUAD_TO_REL, VG_LINE_TO_ABS}, {1, 2, 3, 4, 5, 6, 7, 8});
  VGPath b = NewPath();
  AppendF(b, {VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS, VG_LINE_TO_REL}, {2, 3, 4, 5, 6, 7, 8, 9, 1, 1});
  // The edits without an answer of their own say VG_TRUE.
  struct Case {
    const char* name;
    std::function<VGboolean(VGPath)> edit;
    int segmentsAdded;
    // True if the edit returns a result of its own, which must then be VG_FALSE on failure. The
    // other lambdas return a constant VG_TRUE.
    bool answers;
  } cases[] = {
      {"vgAppendPathData",
       [](VGPath d) {
         AppendF(d, {VG_LINE_TO_ABS, VG_HLINE_TO_ABS}, {9, 9, 4});
         return VG_TRUE;
       },
       2, false},
      {"vgAppendPath",
       [&](VGPath d) {
         vgAppendPath(d, a);
         return VG_TRUE;
       },
       3, false},
      {"vgTransformPath",
       [&](VGPath d) {
         vgTransformPath(d, b);
         return VG_TRUE;
       },
       3, false},
      {"vgInterpolatePath", [&](VGPath d) { return vgInterpolatePath(d, a, b, 0.25f); }, 3, true},
  };
  for (const Case& c : cases) {
    int failures = 0, successes = 0;
    // Small n fails early in the edit, and 24 is meant to exceed the allocations an edit makes.
    // The two counters checked after the loop prove that both outcomes occurred, so the range must
    // grow if an edit comes to need more.
    for (long n = 0; n < 24; ++n) {
      SCOPED_TRACE(testing::Message() << c.name << " after " << n << " allocations");
      VGPath d = NewPath(VG_PATH_DATATYPE_S_16);
      AppendF(d, {VG_MOVE_TO_ABS, VG_LINE_TO_ABS}, {5, 6, 7, 8});
      // The snapshot is taken before failing is switched on, and failing is off again before the
      // results are read, so only the edit itself meets the failures.
      const std::vector<int> segments = Segments(d);
      const std::vector<double> coords = Coords(d);
      wcFailAllocationsAfter(n);
      const VGboolean result = c.edit(d);
      wcFailAllocationsAfter(-1);
      const VGErrorCode error = vgGetError();
      if (error == VG_OUT_OF_MEMORY_ERROR) {
        ++failures;
        EXPECT_EQ(result, c.answers ? VG_FALSE : VG_TRUE);
        EXPECT_EQ(Segments(d), segments);
        EXPECT_EQ(Coords(d), coords);
      } else {
        ++successes;
        EXPECT_EQ(error, VG_NO_ERROR);
        EXPECT_EQ(result, VG_TRUE);
        // The destination starts with two segments, so a completed vgAppendPath, for example,
        // leaves 2 + 3 = 5. A partial append that reported no error would be caught here.
        EXPECT_EQ(vgGetParameteri(d, VG_PATH_NUM_SEGMENTS), 2 + c.segmentsAdded);
      }
      vgDestroyPath(d);
    }
    EXPECT_GT(failures, 0) << c.name;
    EXPECT_GT(successes, 0) << c.name;
  }
  ForgetChecks();
}

}  // namespace
