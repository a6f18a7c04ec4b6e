// EGL behaviour of rastercore: records, configurations, errors, binding and releasing.
#include <thread>

#include "rcfixture.h"

namespace rctest {
namespace {

// Uses EXPECT and not ASSERT because a fatal gtest assertion returns void and cannot stand in a
// function that returns a value; a failed initialise is reported and the test goes on.
EGLDisplay initialisedDisplay() {
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EXPECT_TRUE(eglInitialize(d, nullptr, nullptr));
  return d;
}

EGLint attribute(EGLDisplay d, EGLConfig c, EGLint a) {
  // Starting from -1 keeps a query that fails without writing from passing as a real 0, such as
  // the alpha size of configuration 4.
  EGLint v = -1;
  EXPECT_TRUE(eglGetConfigAttrib(d, c, a, &v));
  return v;
}

TEST(EglDisplay, InitialiseReportsVersionAndApis) {
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  ASSERT_NE(d, EGL_NO_DISPLAY);
  EXPECT_EQ(eglGetDisplay(EGL_DEFAULT_DISPLAY), d) << "one record per native display";
  EGLint major = 0, minor = 0;
  ASSERT_TRUE(eglInitialize(d, &major, &minor));
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 4);
  // The whole string is compared, so the order of the two names and the single space between them
  // count.
  EXPECT_STREQ(eglQueryString(d, EGL_CLIENT_APIS), "OpenGL_ES OpenVG");
}

TEST(EglConfig, Configuration4IsRgb565WithStencilAndDepth) {
  EGLDisplay d = initialisedDisplay();
  EGLConfig c = configById(d, 4);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(attribute(d, c, EGL_RED_SIZE), 5);
  EXPECT_EQ(attribute(d, c, EGL_GREEN_SIZE), 6);
  EXPECT_EQ(attribute(d, c, EGL_BLUE_SIZE), 5);
  EXPECT_EQ(attribute(d, c, EGL_ALPHA_SIZE), 0);
  EXPECT_EQ(attribute(d, c, EGL_BUFFER_SIZE), 16);
  EXPECT_EQ(attribute(d, c, EGL_STENCIL_SIZE), 8);
  // Depth is a lower bound while the colour and stencil sizes are exact, so a 24-bit depth buffer
  // passes too.
  EXPECT_GE(attribute(d, c, EGL_DEPTH_SIZE), 16);
  // Surface and renderable types are bit masks; each needed bit is tested alone, and further bits
  // may be set.
  const EGLint surfaces = attribute(d, c, EGL_SURFACE_TYPE);
  EXPECT_TRUE(surfaces & EGL_WINDOW_BIT);
  EXPECT_TRUE(surfaces & EGL_PBUFFER_BIT);
  const EGLint apis = attribute(d, c, EGL_RENDERABLE_TYPE);
  EXPECT_TRUE(apis & EGL_OPENGL_ES_BIT);
  EXPECT_TRUE(apis & EGL_OPENVG_BIT);
}

// The 3-D driver's request (16-bit colour, depth 16, stencil 4, a window by default)
// must land on a 5-6-5 configuration with both buffers.
TEST(EglConfig, DriverRequestChoosesA565WindowConfiguration) {
  EGLDisplay d = initialisedDisplay();
  // EGL treats these sizes as minimums, so a stencil request of 4 is met by the 8 bits of
  // configuration 4. EGL_SURFACE_TYPE is left out because its default is EGL_WINDOW_BIT.
  const EGLint want[] = {EGL_RED_SIZE,   5,  EGL_GREEN_SIZE,   6, EGL_BLUE_SIZE, 5,
                         EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 4, EGL_NONE};
  EGLConfig c = nullptr;
  EGLint n = 0;
  // With room for one handle, n is at most 1 however many configurations match, so c is the first
  // in EGL's sort order and the ID check below tests that order.
  ASSERT_TRUE(eglChooseConfig(d, want, &c, 1, &n));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(attribute(d, c, EGL_CONFIG_ID), 4);
}

TEST(EglConfig, ChooseCountsWithoutAnArrayAndSortsDeeperColourFirst) {
  EGLDisplay d = initialisedDisplay();
  // EGL counts a colour component in its sort only if the request for it is neither 0 nor
  // EGL_DONT_CARE. Asking for 1 bit of red admits both the 5-bit and the 8-bit configurations and
  // puts the deeper ones first.
  const EGLint want[] = {EGL_RED_SIZE, 1, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLint total = 0;
  ASSERT_TRUE(eglChooseConfig(d, want, nullptr, 0, &total));
  ASSERT_GE(total, 2);
  EGLConfig configs[16];
  EGLint n = 0;
  ASSERT_TRUE(eglChooseConfig(d, want, configs, 16, &n));
  // The second call caps n at the 16 slots of the array, so this equality also needs the total to
  // stay at 16 or below.
  EXPECT_EQ(n, total);
  EXPECT_EQ(attribute(d, configs[0], EGL_RED_SIZE), 8);
  EXPECT_EQ(attribute(d, configs[n - 1], EGL_RED_SIZE), 5);
}

// One refused call. The function returns true when EGL gave its failure value, and the error code
// is compared separately by the test. The lambdas capture nothing, as they must to convert to a
// plain function pointer. Names have to stay distinct once all but letters and digits are dropped,
// because they become test names.
struct ErrorCase {
  const char* name;
  EGLint expected;
  bool (*call)(EGLDisplay good, EGLConfig config);
};

// A stranger is the address of a local int: non-null, but never handed out by EGL. The refusal
// therefore has to come from not knowing the handle, and a null check alone would not give it.
const ErrorCase kErrorCases[] = {
    {"initialise a stranger", EGL_BAD_DISPLAY,
     [](EGLDisplay, EGLConfig) {
       int stranger = 0;
       return eglInitialize(reinterpret_cast<EGLDisplay>(&stranger), nullptr, nullptr) == EGL_FALSE;
     }},
    {"config of a stranger", EGL_BAD_CONFIG,
     [](EGLDisplay d, EGLConfig) {
       int stranger = 0;
       EGLint v;
       return eglGetConfigAttrib(d, reinterpret_cast<EGLConfig>(&stranger), EGL_RED_SIZE, &v) ==
              EGL_FALSE;
     }},
    {"unknown config attribute", EGL_BAD_ATTRIBUTE,
     [](EGLDisplay d, EGLConfig c) {
       EGLint v;
       return eglGetConfigAttrib(d, c, 0x7777, &v) == EGL_FALSE;
     }},
    {"choose with an unknown attribute", EGL_BAD_ATTRIBUTE,
     [](EGLDisplay d, EGLConfig) {
       const EGLint bad[] = {0x7777, 1, EGL_NONE};
       EGLint n;
       EGLConfig c;
       return eglChooseConfig(d, bad, &c, 1, &n) == EGL_FALSE;
     }},
    {"choose without a count", EGL_BAD_PARAMETER,
     [](EGLDisplay d, EGLConfig) {
       // A null attribute list is legal and means the defaults, and a null array only asks for the
       // count, so the null count pointer is the sole fault here.
       return eglChooseConfig(d, nullptr, nullptr, 0, nullptr) == EGL_FALSE;
     }},
    {"window on a stranger", EGL_BAD_NATIVE_WINDOW,
     [](EGLDisplay d, EGLConfig c) {
       int stranger = 0;
       return eglCreateWindowSurface(d, c, reinterpret_cast<EGLNativeWindowType>(&stranger),
                                     nullptr) == EGL_NO_SURFACE;
     }},
    {"window attribute not for windows", EGL_BAD_ATTRIBUTE,
     [](EGLDisplay d, EGLConfig c) {
       // The window is real so that only the attribute is wrong: EGL_WIDTH belongs to pbuffers. It
       // is destroyed before the test reads the error, so rcDestroyNativeWindow must leave the
       // pending EGL error as it is.
       rcNativeWindow* w = rcCreateNativeWindow(4, 4);
       const EGLint bad[] = {EGL_WIDTH, 4, EGL_NONE};
       const bool refused =
           eglCreateWindowSurface(d, c, rcNativeWindowHandle(w), bad) == EGL_NO_SURFACE;
       rcDestroyNativeWindow(w);
       return refused;
     }},
    {"pbuffer of negative size", EGL_BAD_PARAMETER,
     [](EGLDisplay d, EGLConfig c) {
       // The height is valid, which leaves the negative width as the only reason to refuse.
       const EGLint bad[] = {EGL_WIDTH, -1, EGL_HEIGHT, 4, EGL_NONE};
       return eglCreatePbufferSurface(d, c, bad) == EGL_NO_SURFACE;
     }},
    {"context for GL ES 2", EGL_BAD_CONFIG,
     [](EGLDisplay d, EGLConfig c) {
       // The expected error blames the configuration and not the attribute: in EGL, asking for a
       // client version that the configuration cannot render is a bad configuration.
       const EGLint es2[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
       return eglCreateContext(d, c, EGL_NO_CONTEXT, es2) == EGL_NO_CONTEXT;
     }},
    {"share a stranger", EGL_BAD_CONTEXT,
     [](EGLDisplay d, EGLConfig c) {
       int stranger = 0;
       return eglCreateContext(d, c, reinterpret_cast<EGLContext>(&stranger), nullptr) ==
              EGL_NO_CONTEXT;
     }},
    {"make a stranger current", EGL_BAD_CONTEXT,
     [](EGLDisplay d, EGLConfig) {
       int stranger = 0;
       return eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE,
                             reinterpret_cast<EGLContext>(&stranger)) == EGL_FALSE;
     }},
    {"surfaces without a context", EGL_BAD_MATCH,
     [](EGLDisplay d, EGLConfig) {
       // The draw handle is unknown as well, yet the expected error is EGL_BAD_MATCH. The check
       // for surfaces without a context thus has to come before the handle lookup, which would
       // answer EGL_BAD_SURFACE.
       int stranger = 0;
       return eglMakeCurrent(d, reinterpret_cast<EGLSurface>(&stranger), EGL_NO_SURFACE,
                             EGL_NO_CONTEXT) == EGL_FALSE;
     }},
    {"destroy a stranger surface", EGL_BAD_SURFACE,
     [](EGLDisplay d, EGLConfig) {
       int stranger = 0;
       return eglDestroySurface(d, reinterpret_cast<EGLSurface>(&stranger)) == EGL_FALSE;
     }},
    {"swap a stranger", EGL_BAD_SURFACE,
     [](EGLDisplay d, EGLConfig) {
       int stranger = 0;
       return eglSwapBuffers(d, reinterpret_cast<EGLSurface>(&stranger)) == EGL_FALSE;
     }},
    {"bind an unknown API", EGL_BAD_PARAMETER,
     [](EGLDisplay, EGLConfig) { return eglBindAPI(0x1234) == EGL_FALSE; }},
    {"query a display never initialised", EGL_NOT_INITIALIZED,
     [](EGLDisplay, EGLConfig) {
       // The display passed in is already initialised, so this case needs a second record, under a
       // native id that no test here initialises.
       EGLDisplay other = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(0x5150));
       return eglQueryString(other, EGL_VENDOR) == nullptr;
     }},
    {"query string name", EGL_BAD_PARAMETER,
     [](EGLDisplay d, EGLConfig) { return eglQueryString(d, 0x7777) == nullptr; }},
    {"pixmap surface", EGL_BAD_MATCH,
     [](EGLDisplay d, EGLConfig c) {
       // The pixmap handle is 0, yet the refusal must name the mismatch and not
       // EGL_BAD_NATIVE_PIXMAP.
       return eglCreatePixmapSurface(d, c, 0, nullptr) == EGL_NO_SURFACE;
     }},
};

class EglErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EglErrors, BadInputGetsItsError) {
  EGLDisplay d = initialisedDisplay();
  EGLConfig c = configById(d, 4);
  ASSERT_NE(c, nullptr);
  // Drops whatever the set-up left pending, so the code read after the call belongs to the case.
  eglGetError();
  EXPECT_TRUE(GetParam().call(d, c));
  EXPECT_EQ(eglGetError(), GetParam().expected);
  EXPECT_EQ(eglGetError(), EGL_SUCCESS) << "reading the error clears it";
}

INSTANTIATE_TEST_SUITE_P(All, EglErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           // gtest accepts only letters, digits and underscores in a parameter
                           // name, so "bind an unknown API" becomes "bindanunknownAPI". The cast
                           // keeps a negative char out of isalnum, where it would be undefined.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (isalnum(static_cast<unsigned char>(*p)))
                               name += *p;
                           return name;
                         });

TEST(EglErrorsPerThread, EachThreadSeesItsOwnError) {
  EGLDisplay d = initialisedDisplay();
  eglGetError();
  EXPECT_EQ(eglQueryString(d, 0x7777), nullptr);
  // -1 is no EGL error code, so the check fails if the thread never stores its result.
  EGLint other = -1;
  std::thread t([&other] { other = eglGetError(); });
  t.join();
  EXPECT_EQ(other, EGL_SUCCESS);
  // The other thread's eglGetError cleared only its own state; the error raised here before it
  // started must still be pending.
  EXPECT_EQ(eglGetError(), EGL_BAD_PARAMETER);
}

class EglCurrent : public GlSurfaceTest {};

TEST_F(EglCurrent, AllFourZeroReleasesTheCurrentContext) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 4, 4);
  EXPECT_EQ(eglGetCurrentContext(), context_);
  EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), surface_);
  EXPECT_EQ(eglGetCurrentDisplay(), display_);
  // Naming no display is accepted for a release, where other EGL implementations may answer
  // EGL_BAD_DISPLAY. The fake library's vgiMakeCurrent releases with exactly this call.
  ASSERT_TRUE(eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  EXPECT_EQ(eglGetError(), EGL_SUCCESS);
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
  EXPECT_EQ(eglGetCurrentDisplay(), EGL_NO_DISPLAY);
  // The context can be made current again afterwards.
  ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // One 5-6-5 pixel fills p exactly. Full green is 63 << 5 = 0x07E0, which shows that the context
  // draws again after the release.
  uint16_t p = 0;
  glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &p);
  EXPECT_EQ(p, 0x07E0);
}

TEST_F(EglCurrent, DestroyingTheCurrentContextWaitsForItsRelease) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 4, 4);
  // EGL only marks a current context or surface for deletion; the real destruction waits until
  // neither is current on a thread.
  ASSERT_TRUE(eglDestroyContext(display_, context_));
  ASSERT_TRUE(eglDestroySurface(display_, surface_));
  // Still current: GL keeps working until the release.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  uint16_t p = 0;
  glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &p);
  EXPECT_EQ(p, 0xF800);
  EXPECT_EQ(eglGetCurrentContext(), context_);
  // The handles still serve the binding in place but can no longer start a new one, even on the
  // same thread.
  EXPECT_FALSE(eglMakeCurrent(display_, surface_, surface_, context_)) << "already destroyed";
  ASSERT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  // Both handles died with the release, so the members inherited from GlSurfaceTest must not go on
  // holding them.
  context_ = EGL_NO_CONTEXT;
  surface_ = EGL_NO_SURFACE;
  // 1 cannot be the address of a context record, so the handle has to be refused without being
  // followed.
  EXPECT_FALSE(eglDestroyContext(display_, reinterpret_cast<EGLContext>(1)));
}

TEST_F(EglCurrent, ContextCurrentOnAnotherThreadCannotBeBound) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 4, 4);
  // Both start at the opposite of what is expected, so a thread that stored nothing would fail the
  // checks. They are read only after join, which orders the accesses.
  EGLBoolean made = EGL_TRUE;
  EGLint error = 0;
  std::thread t([&] {
    made = eglMakeCurrent(display_, surface_, surface_, context_);
    // Read inside the thread because the error is kept per thread; the main thread would not see
    // it.
    error = eglGetError();
  });
  t.join();
  EXPECT_EQ(made, EGL_FALSE);
  EXPECT_EQ(error, EGL_BAD_ACCESS);
}

TEST(EglApi, BindAndQueryTheClientApi) {
  // GL ES is the API a thread starts with, so this relies on earlier tests in the same thread
  // leaving the binding as they found it.
  EXPECT_EQ(eglQueryAPI(), static_cast<EGLenum>(EGL_OPENGL_ES_API));
  // A refused bind must leave the previous API in place, as the second query confirms.
  EXPECT_FALSE(eglBindAPI(EGL_OPENGL_API));
  EXPECT_EQ(eglGetError(), EGL_BAD_PARAMETER);
  EXPECT_EQ(eglQueryAPI(), static_cast<EGLenum>(EGL_OPENGL_ES_API));
}

TEST(EglProcAddress, GivesRastercoresOwnFunctions) {
  // Equal addresses show that the lookup yields the very function the program links against, not a
  // wrapper round it.
  EXPECT_EQ(reinterpret_cast<void*>(eglGetProcAddress("glClearColorx")),
            reinterpret_cast<void*>(&glClearColorx));
  EXPECT_EQ(reinterpret_cast<void*>(eglGetProcAddress("glBindFramebufferOES")),
            reinterpret_cast<void*>(&glBindFramebufferOES));
  // These two names can be had only through this lookup; the exports tests check that dlsym does
  // not find them.
  EXPECT_NE(eglGetProcAddress("glSetAPIMode"), nullptr);
  EXPECT_NE(eglGetProcAddress("glInitShaderStateD3DM"), nullptr);
  EXPECT_EQ(eglGetProcAddress("glNoSuchFunction"), nullptr);
}

}  // namespace
}  // namespace rctest
