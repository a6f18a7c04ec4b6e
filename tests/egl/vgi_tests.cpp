// The EGL-side interface seen from outside: what the vgi functions ask of EGL, what
// they refuse, and what is left after bindings and deletions.
#include <math.h>

#include "vgfixture.h"

namespace egltest {
namespace {

using VgiTest = VgEglTest;

// Converts a logged argument to an unsigned machine word, so handles, pointers and enum values can
// all be compared in one type. The entry and the argument are both zero-based.
uintptr_t Arg(int entry, int arg) {
  return static_cast<uintptr_t>(rcCallLogArg(entry, arg));
}

TEST_F(VgiTest, ReleasingTheContextUnbindsEverythingAndRestoresTheApi) {
  EGLSurface surface = MakeWindowSurface(8, 8);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  MakeCurrent(surface);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  // Logging starts after the binding above, so the log holds only what the release itself causes.
  StartLog();
  ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  // After the application's own call: the library's release with four zeros, bracketed
  // by binding GL ES and restoring the vector API.
  int inner = -1;
  // The scan begins at 1 so that entry 0 can never count as the library's nested release. When
  // several entries match, the last one is kept, and inner stays -1 when none does.
  for (int i = 1; i < rcCallLogCount(); ++i) {
    if (std::string("eglMakeCurrent") == rcCallLogName(i) && Arg(i, 0) == 0 && Arg(i, 1) == 0 &&
        Arg(i, 2) == 0 && Arg(i, 3) == 0)
      inner = i;
  }
  ASSERT_GT(inner, 0);
  // Only the position of the last eglBindAPI matters. If the library bound GL ES for its release
  // and never switched back, that last bind would come before inner and the order check would
  // fail.
  int lastBind = -1;
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string("eglBindAPI") == rcCallLogName(i))
      lastBind = i;
  ASSERT_GT(lastBind, inner);
  EXPECT_EQ(Arg(lastBind, 0), static_cast<uintptr_t>(EGL_OPENVG_API));
  // Asks EGL for its actual state as well, so the test doesn't rest on the log alone.
  EXPECT_EQ(eglQueryAPI(), static_cast<EGLenum>(EGL_OPENVG_API));
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
}

// Each case swaps exactly one of the four arguments for a zeroed record and keeps the other three
// valid, so a failure points at the check for that one argument.
TEST_F(VgiTest, MakeCurrentWithARecordLackingLibraryDataMakesNothingCurrent) {
  EGLSurface surface = MakeWindowSurface(8, 8);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  FakeRecord bare;
  struct Case {
    const char* name;
    void* display;
    void* draw;
    void* read;
    void* context;
  } cases[] = {
      {"display", &bare, surface, surface, context_},
      {"draw surface", display_, &bare, surface, context_},
      {"read surface", display_, surface, &bare, context_},
      {"context", display_, surface, surface, &bare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case first gets a working binding. Without it, the VG_NO_CONTEXT_ERROR expected at the
    // end could be left over from the previous case instead of being caused by this call.
    MakeCurrent(surface);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
    StartLog();
    // The result is 1 although no context ends up current, so a caller can't take the return value
    // as proof of a binding.
    EXPECT_EQ(vgiMakeCurrent(c.display, c.draw, c.read, c.context), 1);
    // The eglMakeCurrent made by the fixture's MakeCurrent comes before StartLog and isn't
    // counted. Zero therefore means the vgi call itself did not go to EGL.
    EXPECT_EQ(CountLogged("eglMakeCurrent"), 0);
    EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
    rcCallLogEnable(0);
  }
}

// Binds the same pair three times, then draws and presents. If a repeated bind dropped or replaced
// the drawable, the clear would not reach the window's frame.
TEST_F(VgiTest, MakingTheSameContextCurrentAgainKeepsItsTarget) {
  EGLSurface surface = MakeWindowSurface(4, 4);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  MakeCurrent(surface);
  MakeCurrent(surface);
  MakeCurrent(surface);
  const VGfloat blue[] = {0, 0, 1, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, blue);
  vgClear(0, 0, 4, 4);
  ASSERT_TRUE(eglSwapBuffers(display_, surface));
  // (3, 3) is the corner farthest from the origin of the 4 x 4 window, and full blue is 31 in its
  // five bits.
  EXPECT_EQ(PresentedPixel(Window(), 3, 3), Rgb565(0, 0, 31));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// sRGB-encoded value c in [0, 1] to linear light, by the standard's transfer function.
double LinearOf(double c) {
  // Small values lie on a straight segment and the rest on a power curve. For c = 0.5 this gives
  // (0.555 / 1.055) ^ 2.4, about 0.214.
  return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

TEST_F(VgiTest, WindowAttributesChooseTheSurfaceColourSpace) {
  const EGLint onlyNone[] = {EGL_NONE};
  const EGLint linear[] = {EGL_VG_COLORSPACE, EGL_VG_COLORSPACE_LINEAR, EGL_NONE};
  const EGLint srgb[] = {EGL_VG_COLORSPACE, EGL_VG_COLORSPACE_sRGB, EGL_NONE};
  const EGLint pre[] = {EGL_VG_ALPHA_FORMAT, EGL_VG_ALPHA_FORMAT_PRE, EGL_NONE};
  const EGLint nonpre[] = {EGL_VG_ALPHA_FORMAT, EGL_VG_ALPHA_FORMAT_NONPRE, EGL_NONE};
  const EGLint backBuffer[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
  // The clear colour is given as non-premultiplied sRGB, and the stored red shows how the surface
  // encodes it. Opaque 0.5 stays 0.5 on an sRGB surface and becomes about 0.214 on a linear one.
  // Red 1 with alpha 0.5 is stored as 0.5 when premultiplied and as 1.0 when not.
  struct Case {
    const char* name;
    const EGLint* attributes;
    VGfloat clear[4];
    double expectedRed;  // of the presented pixel, in [0, 1]
  } cases[] = {
      {"no list", nullptr, {0.5f, 0, 0, 1}, 0.5},
      {"only EGL_NONE", onlyNone, {0.5f, 0, 0, 1}, 0.5},
      {"sRGB", srgb, {0.5f, 0, 0, 1}, 0.5},
      {"linear", linear, {0.5f, 0, 0, 1}, LinearOf(0.5)},
      {"premultiplied", pre, {1, 0, 0, 0.5f}, 0.5},
      {"not premultiplied", nonpre, {1, 0, 0, 0.5f}, 1.0},
      {"render buffer", backBuffer, {0.5f, 0, 0, 1}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EGLSurface surface = MakeWindowSurface(4, 4, c.attributes);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    MakeCurrent(surface);
    vgSetfv(VG_CLEAR_COLOR, 4, c.clear);
    vgClear(0, 0, 4, 4);
    ASSERT_TRUE(eglSwapBuffers(display_, surface));
    // Red occupies the top five bits of a 5-6-5 pixel, so the shift leaves a value in 0..31. The
    // window just made is the last in windows_, since every case adds its own.
    const int red = PresentedPixel(windows_.back(), 1, 1) >> 11;
    // The tolerance of one step absorbs rounding: 0.5 * 31 = 15.5 accepts 15 or 16. The linear
    // case expects about 6.6 and accepts 6 or 7, so the two encodings can't be mistaken for each
    // other.
    EXPECT_NEAR(red, c.expectedRed * 31, 1.0);
  }
}

TEST_F(VgiTest, EachSurfaceKindAcceptsOnlyItsAttributes) {
  const EGLint windowWithWidth[] = {EGL_WIDTH, 4, EGL_NONE};
  const EGLint windowWithLargest[] = {EGL_LARGEST_PBUFFER, EGL_TRUE, EGL_NONE};
  const EGLint windowUnknown[] = {EGL_CONFIG_ID, 4, EGL_NONE};
  EGLint error = EGL_SUCCESS;
  // The three lists hold a pbuffer size, a pbuffer-only flag and an attribute that belongs to
  // configurations, none of which a window surface takes.
  for (const EGLint* attributes : {windowWithWidth, windowWithLargest, windowUnknown}) {
    StartLog();
    EXPECT_EQ(MakeWindowSurface(4, 4, attributes), EGL_NO_SURFACE);
    error = eglGetError();
    EXPECT_EQ(error, EGL_BAD_ATTRIBUTE);
    // Only the application's call: no GL surface was made for the refused list.
    EXPECT_EQ(CountLogged("eglCreateWindowSurface"), 1);
  }

  const EGLint pbufferWithRenderBuffer[] = {
      EGL_WIDTH, 4, EGL_HEIGHT, 4, EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
  const EGLint pbufferOfWidthZero[] = {EGL_WIDTH, 0, EGL_HEIGHT, 4, EGL_NONE};
  // The first list has a valid size and fails only on the render buffer, which is a window
  // attribute. The second has only permitted attributes and fails on the value 0.
  for (const EGLint* attributes : {pbufferWithRenderBuffer, pbufferOfWidthZero}) {
    StartLog();
    EXPECT_EQ(eglCreatePbufferSurface(display_, config_, attributes), EGL_NO_SURFACE);
    EXPECT_EQ(eglGetError(), EGL_BAD_ATTRIBUTE);
    EXPECT_EQ(CountLogged("eglCreatePbufferSurface"), 1);
  }

  const EGLint pbufferFull[] = {EGL_WIDTH,
                                4,
                                EGL_HEIGHT,
                                3,
                                EGL_LARGEST_PBUFFER,
                                EGL_FALSE,
                                EGL_VG_COLORSPACE,
                                EGL_VG_COLORSPACE_LINEAR,
                                EGL_VG_ALPHA_FORMAT,
                                EGL_VG_ALPHA_FORMAT_PRE,
                                EGL_NONE};
  EGLSurface pbuffer = eglCreatePbufferSurface(display_, config_, pbufferFull);
  ASSERT_NE(pbuffer, EGL_NO_SURFACE);
  surfaces_.push_back(pbuffer);
  EGLint width = 0, height = 0;
  EXPECT_TRUE(eglQuerySurface(display_, pbuffer, EGL_WIDTH, &width));
  EXPECT_TRUE(eglQuerySurface(display_, pbuffer, EGL_HEIGHT, &height));
  // Width and height differ, so swapping them on the way through the attribute list would show
  // here.
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
}

// Configuration 4 offers the linear colour space and premultiplied alpha (its surfaces
// draw them: see WindowAttributesChooseTheSurfaceColourSpace); a configuration without
// them refuses them with EGL_BAD_MATCH, and values EGL does not define are refused with
// EGL_BAD_ATTRIBUTE, by the platform and by the library alike.
TEST_F(VgiTest, SurfaceColourAttributesMustBeKnownAndOffered) {
  // Both bits are tested together: a configuration passes only if type & formats equals the whole
  // mask, not merely if it is nonzero.
  const EGLint formats = EGL_VG_COLORSPACE_LINEAR_BIT | EGL_VG_ALPHA_FORMAT_PRE_BIT;
  EGLint type = 0;
  ASSERT_TRUE(eglGetConfigAttrib(display_, config_, EGL_SURFACE_TYPE, &type));
  EXPECT_EQ(type & formats, formats);
  const EGLint wantFormats[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT | formats, EGL_RENDERABLE_TYPE,
                                EGL_OPENVG_BIT, EGL_NONE};
  EGLConfig found[8] = {};
  EGLint count = 0;
  ASSERT_TRUE(eglChooseConfig(display_, wantFormats, found, 8, &count));
  EXPECT_GE(count, 1);
  // EGL_SURFACE_TYPE is matched as a mask, so the configurations found may have further bits but
  // must have all those requested.
  for (EGLint i = 0; i < count; ++i) {
    EGLint t = 0;
    eglGetConfigAttrib(display_, found[i], EGL_SURFACE_TYPE, &t);
    EXPECT_EQ(t & formats, formats);
  }

  const EGLint byId[] = {EGL_CONFIG_ID, 1, EGL_NONE};
  EGLConfig plain = nullptr;
  ASSERT_TRUE(eglChooseConfig(display_, byId, &plain, 1, &count));
  ASSERT_EQ(count, 1);
  ASSERT_TRUE(eglGetConfigAttrib(display_, plain, EGL_SURFACE_TYPE, &type));
  // This is fatal because the EGL_BAD_MATCH entries in the onPlain column hold only for a
  // configuration that offers neither format.
  ASSERT_EQ(type & formats, 0);

  struct Case {
    const char* name;
    EGLint attribute, value;
    EGLint onConfig4, onPlain;  // EGL_SUCCESS: the surface is made
  } cases[] = {
      {"linear", EGL_VG_COLORSPACE, EGL_VG_COLORSPACE_LINEAR, EGL_SUCCESS, EGL_BAD_MATCH},
      {"premultiplied", EGL_VG_ALPHA_FORMAT, EGL_VG_ALPHA_FORMAT_PRE, EGL_SUCCESS, EGL_BAD_MATCH},
      {"sRGB", EGL_VG_COLORSPACE, EGL_VG_COLORSPACE_sRGB, EGL_SUCCESS, EGL_SUCCESS},
      {"not premultiplied", EGL_VG_ALPHA_FORMAT, EGL_VG_ALPHA_FORMAT_NONPRE, EGL_SUCCESS,
       EGL_SUCCESS},
      {"unknown colour space", EGL_VG_COLORSPACE, 0x1234, EGL_BAD_ATTRIBUTE, EGL_BAD_ATTRIBUTE},
      {"unknown alpha format", EGL_VG_ALPHA_FORMAT, 0x1234, EGL_BAD_ATTRIBUTE, EGL_BAD_ATTRIBUTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same attribute pair goes into both lists. The pbuffer list also needs a size, because a
    // pbuffer has no native window to take one from.
    const EGLint window[] = {c.attribute, c.value, EGL_NONE};
    const EGLint pbuffer[] = {EGL_WIDTH, 4, EGL_HEIGHT, 4, c.attribute, c.value, EGL_NONE};
    for (EGLConfig config : {config_, plain}) {
      const EGLint want = config == config_ ? c.onConfig4 : c.onPlain;
      rcNativeWindow* native = rcCreateNativeWindow(4, 4);
      ASSERT_NE(native, nullptr);
      windows_.push_back(native);
      EGLSurface made[2] = {
          eglCreateWindowSurface(display_, config, rcNativeWindowHandle(native), window),
          EGL_NO_SURFACE};
      // The error is read before the pbuffer call, because eglGetError reports only the latest EGL
      // call and resets the code when read.
      const EGLint windowError = eglGetError();
      made[1] = eglCreatePbufferSurface(display_, config, pbuffer);
      const EGLint pbufferError = eglGetError();
      for (EGLSurface s : made) {
        EXPECT_EQ(s != EGL_NO_SURFACE, want == EGL_SUCCESS);
        if (s != EGL_NO_SURFACE)
          surfaces_.push_back(s);
      }
      EXPECT_EQ(windowError, want);
      EXPECT_EQ(pbufferError, want);
    }
    // The library refuses unknown values itself, whoever calls it.
    if (c.onConfig4 == EGL_BAD_ATTRIBUTE) {
      // The record must first get its library data from vgiAllocNewSurface. A bare one would be
      // refused with EGL_BAD_PARAMETER before the attribute list could decide the result.
      FakeRecord surface;
      ASSERT_EQ(vgiAllocNewSurface(0, &surface, 4, 4, 0), 1);
      EGLint error = EGL_SUCCESS;
      EXPECT_EQ(vgiAllocWindowSurface(display_, config_, &surface, 4, 4, window, &error), 0);
      EXPECT_EQ(error, EGL_BAD_ATTRIBUTE);
      // Reset so that the second allocator has to write the error itself; otherwise the value from
      // the first call would satisfy the check.
      error = EGL_SUCCESS;
      EXPECT_EQ(vgiAllocPBufferSurface(display_, config_, &surface, 4, 4, window, &error), 0);
      EXPECT_EQ(error, EGL_BAD_ATTRIBUTE);
      // A refused allocation leaves the library's surface record in place, so the caller still has
      // to delete it.
      vgiDeleteSurfaceMem(display_, 0, &surface);
    }
  }
}

// The sizes cover zero, negative, and 16385 on each side. The last pair multiplies to 2^60, which
// is 0 in 32 bits, so a limit applied only to a 32-bit product would let it through.
TEST_F(VgiTest, PbufferSizesTheLibraryCannotStoreAreRefused) {
  struct Case {
    intptr_t width, height;
  } cases[] = {{0, 4}, {4, 0}, {-3, 4}, {16385, 1}, {1, 16385}, {0x40000000, 0x40000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    FakeRecord surface;
    // Making the surface record succeeds even for these sizes; the refusal belongs to the pbuffer
    // allocator.
    ASSERT_EQ(vgiAllocNewSurface(0, &surface, c.width, c.height, 0), 1);
    StartLog();
    EGLint error = EGL_SUCCESS;
    EXPECT_EQ(
        vgiAllocPBufferSurface(display_, config_, &surface, c.width, c.height, nullptr, &error), 0);
    EXPECT_EQ(error, EGL_BAD_ATTRIBUTE);
    // The size is rejected before EGL is asked for a surface, so there is no GL surface to undo.
    EXPECT_EQ(CountLogged("eglCreatePbufferSurface"), 0);
    vgiDeleteSurfaceMem(display_, 0, &surface);
    // Word 7 refers to the library's surface record, and deletion must zero it so that the
    // platform record doesn't keep a dangling pointer.
    EXPECT_EQ(surface.words[7], 0u);
  }
}

TEST_F(VgiTest, SurfaceAllocatorsWithoutTheirRecordsReportBadParameter) {
  FakeRecord bare;
  FakeRecord bareDisplay;
  EGLint error = EGL_SUCCESS;
  StartLog();
  // The three calls leave out one thing each: the surface's library data, the surface record
  // itself, and the display's library data.
  EXPECT_EQ(vgiAllocWindowSurface(display_, config_, &bare, 4, 4, nullptr, &error), 0);
  EXPECT_EQ(error, EGL_BAD_PARAMETER);
  error = EGL_SUCCESS;
  EXPECT_EQ(vgiAllocPBufferSurface(display_, config_, nullptr, 4, 4, nullptr, &error), 0);
  EXPECT_EQ(error, EGL_BAD_PARAMETER);
  // A display without its library record (never initialised, or closed).
  FakeRecord surface;
  ASSERT_EQ(vgiAllocNewSurface(0, &surface, 4, 4, 0), 1);
  error = EGL_SUCCESS;
  EXPECT_EQ(vgiAllocPBufferSurface(&bareDisplay, config_, &surface, 4, 4, nullptr, &error), 0);
  EXPECT_EQ(error, EGL_BAD_PARAMETER);
  // Parameter checks come before any EGL or GL work, so nothing at all is logged for the three
  // refusals.
  EXPECT_EQ(rcCallLogCount(), 0);
  vgiDeleteSurfaceMem(display_, 0, &surface);
}

TEST_F(VgiTest, FailedEglCreationsAreReportedAndLeaveNothing) {
  // A display the platform does not know: choosing the configuration fails, so no
  // context is made.
  FakeRecord unknownDisplay;
  // Initialising succeeds for any non-null record because it only attaches library data. That the
  // platform doesn't know this display shows only once EGL is used.
  ASSERT_EQ(vgiInitDisplay(&unknownDisplay), 1);
  FakeRecord context;
  EXPECT_EQ(vgiInitContext(&unknownDisplay, &context, nullptr), 0);
  // Words 4 and 5 of the context record must stay zero after a failure, so a later wipe finds
  // nothing half-made.
  EXPECT_EQ(context.words[4], 0u);
  EXPECT_EQ(context.words[5], 0u);
  FakeRecord surface;
  ASSERT_EQ(vgiAllocNewSurface(0, &surface, 4, 4, 0), 1);
  EGLint error = EGL_SUCCESS;
  EXPECT_EQ(vgiAllocPBufferSurface(&unknownDisplay, config_, &surface, 4, 4, nullptr, &error), 0);
  // Only the presence of an error is required here, not a particular code.
  EXPECT_NE(error, EGL_SUCCESS);
  vgiCloseDisplay(&unknownDisplay);

  // A native window that does not exist: the GL window surface is refused, and its error
  // comes back.
  surface.words[3] = 0x1234;
  error = EGL_SUCCESS;
  StartLog();
  // The surface record is reused from the first half. Its word 3 holds the native window handle,
  // and 0x1234 was not obtained from rcCreateNativeWindow.
  EXPECT_EQ(vgiAllocWindowSurface(display_, config_, &surface, 4, 4, nullptr, &error), 0);
  EXPECT_EQ(error, EGL_BAD_NATIVE_WINDOW);
  // Unlike a bad attribute or size, a bad window is found by EGL itself, so one creation call is
  // expected. Word 6, which is set when a surface is completed, stays zero.
  EXPECT_EQ(CountLogged("eglCreateWindowSurface"), 1);
  EXPECT_EQ(surface.words[6], 0u);
  vgiDeleteSurfaceMem(display_, 0, &surface);
}

// Word 94 of the display record refers to the library's data. Closing frees that data and zeroes
// the word, which is what makes a second close harmless.
TEST_F(VgiTest, DisplayRecordComesAndGoes) {
  EXPECT_EQ(vgiInitDisplay(nullptr), 0);
  FakeRecord display;
  ASSERT_EQ(vgiInitDisplay(&display), 1);
  EXPECT_NE(display.words[94], 0u);
  vgiCloseDisplay(&display);
  EXPECT_EQ(display.words[94], 0u);
  vgiCloseDisplay(&display);  // nothing left to free
  vgiCloseDisplay(nullptr);
}

TEST_F(VgiTest, SwapWithFlagZeroNeitherFlushesNorSwaps) {
  EGLSurface surface = MakeWindowSurface(4, 4);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  MakeCurrent(surface);
  // The count is taken before the refused swaps, so later checks measure the change and don't
  // depend on frames already presented.
  const unsigned frames = rcNativeWindowFrameCount(Window());
  StartLog();
  // A zero flag and a null display both return 0 and do no work, not even a flush.
  EXPECT_EQ(vgiSwapBuffers(display_, surface, 0, 0), 0);
  EXPECT_EQ(vgiSwapBuffers(nullptr, surface, 0, 1), 0);
  EXPECT_EQ(rcCallLogCount(), 0);
  EXPECT_EQ(rcNativeWindowFrameCount(Window()), frames);

  // The same surface with a nonzero flag gives exactly one flush, one swap and one new frame,
  // which shows that the arguments above caused the refusals.
  EXPECT_EQ(vgiSwapBuffers(display_, surface, 0, 1), 1);
  EXPECT_EQ(CountLogged("zglAPI_glFlush"), 1);
  EXPECT_EQ(CountLogged("eglSwapBuffers"), 1);
  EXPECT_EQ(rcNativeWindowFrameCount(Window()), frames + 1);
}

TEST_F(VgiTest, SwapOfASurfaceWithoutLibraryRecordsTouchesNothingMissing) {
  FakeRecord bare;
  StartLog();
  // With a valid display and a nonzero flag the result is 1 even if the surface has nothing to
  // swap, so 1 doesn't mean that a frame was presented.
  EXPECT_EQ(vgiSwapBuffers(display_, &bare, 0, 1), 1);
  EXPECT_EQ(CountLogged("eglSwapBuffers"), 0);
  // A record made but never completed into a window or pbuffer has no drawable.
  FakeRecord unfinished;
  ASSERT_EQ(vgiAllocNewSurface(0, &unfinished, 4, 4, 0), 1);
  EXPECT_EQ(vgiSwapBuffers(display_, &unfinished, 0, 1), 1);
  vgiDeleteSurfaceMem(display_, 0, &unfinished);
}

TEST_F(VgiTest, SurfaceDimensionsFillOnlyTheOutputsGiven) {
  FakeRecord surface;
  ASSERT_EQ(vgiAllocNewSurface(0, &surface, 7, 9, 0), 1);
  // -1 marks an output that was not written. The sizes 7 and 9 differ, so exchanged outputs would
  // be caught.
  int width = -1, height = -1;
  vgiGetSurfaceDimensions(&surface, &width, nullptr);
  EXPECT_EQ(width, 7);
  vgiGetSurfaceDimensions(&surface, nullptr, &height);
  EXPECT_EQ(height, 9);
  width = height = -1;
  vgiGetSurfaceDimensions(&surface, &width, &height);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 9);
  FakeRecord bare;
  width = height = -1;
  // Neither a record without library data nor a null surface writes the outputs, so callers must
  // initialise them beforehand.
  vgiGetSurfaceDimensions(&bare, &width, &height);
  vgiGetSurfaceDimensions(nullptr, &width, &height);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(height, -1);
  vgiDeleteSurfaceMem(display_, 0, &surface);
  EXPECT_EQ(surface.words[7], 0u);
}

TEST_F(VgiTest, WipeOfNoContextOrABareRecord) {
  // A null context is the only failure here. A bare record counts as already wiped and returns 1
  // without an EGL or GL call.
  EXPECT_EQ(vgiWipeContext(nullptr), 0);
  FakeRecord bare;
  StartLog();
  EXPECT_EQ(vgiWipeContext(&bare), 1);
  EXPECT_EQ(rcCallLogCount(), 0);
}

TEST_F(VgiTest, WipingTheCurrentContextLeavesNoCurrentContext) {
  EGLSurface surface = MakeWindowSurface(4, 4);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  MakeCurrent(surface);
  ASSERT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgiWipeContext(context_), 1);
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
  // After the wipe, drawing must be ignored and object creation must return an invalid handle
  // instead of reaching the freed context.
  vgClear(0, 0, 4, 4);
  EXPECT_EQ(vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER), VG_INVALID_HANDLE);
  // The platform's own release and destruction find nothing of ours left.
  EXPECT_EQ(vgiWipeContext(context_), 1);
}

TEST_F(VgiTest, DeletingABoundSurfaceLeavesItsPixelsInMemory) {
  EGLSurface surface = MakeWindowSurface(4, 4);
  ASSERT_NE(surface, EGL_NO_SURFACE);
  MakeCurrent(surface);
  // Four different colours make a shifted or reordered row visible. A row is 4 pixels of 2 bytes,
  // hence the stride of 8.
  const uint16_t written[4] = {Rgb565(31, 0, 0), Rgb565(0, 63, 0), Rgb565(0, 0, 31),
                               Rgb565(31, 63, 31)};
  vgWritePixels(written, 8, VG_sRGB_565, 0, 0, 4, 1);
  // The surface is deleted while still bound, so the pixels must be carried over to memory before
  // its GL surface goes.
  vgiDeleteSurfaceMem(display_, 0, surface);
  // The context still binds the drawable; it now works on memory alone.
  uint16_t read[4] = {};
  vgReadPixels(read, 8, VG_sRGB_565, 0, 0, 4, 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read[i], written[i]) << i;
  const VGfloat green[] = {0, 1, 0, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, green);
  vgClear(0, 0, 4, 4);
  vgReadPixels(read, 8, VG_sRGB_565, 0, 0, 4, 1);
  // Pixel 2 was blue before the clear, so green here proves that drawing still reaches the
  // drawable and that the earlier row was not simply read again.
  EXPECT_EQ(read[2], Rgb565(0, 63, 0));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

}  // namespace
}  // namespace egltest
