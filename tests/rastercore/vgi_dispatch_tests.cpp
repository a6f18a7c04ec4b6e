// With EGL_OPENVG_API bound, EGL calls go to the vector library's vgi functions. A fake
// library records what it receives.
#include <dlfcn.h>

#include <string>

#include "fakevgi.h"
#include "rcfixture.h"

namespace rctest {
namespace {

// The call recorder's functions, looked up in the fake library by SetUp. The loader keeps one
// instance of a loaded library, so they read the same log that EGL's vgi calls write to.
struct FakeLog {
  FakeVgiCallCountFn count;
  FakeVgiCallNameFn name;
  FakeVgiCallArgFn arg;
  FakeVgiResetFn reset;
};

// Every test starts with an initialised display, the vector API bound and an empty log, so call 0
// is the first vgi call the test causes.
class VgiDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path has to be set before eglBindAPI below, which fails when the vector library cannot
    // be loaded.
    rcSetVectorLibrary(RC_FAKE_VGI_PATH);
    handle_ = dlopen(RC_FAKE_VGI_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr);
    log_.count = reinterpret_cast<FakeVgiCallCountFn>(dlsym(handle_, "fakeVgiCallCount"));
    log_.name = reinterpret_cast<FakeVgiCallNameFn>(dlsym(handle_, "fakeVgiCallName"));
    log_.arg = reinterpret_cast<FakeVgiCallArgFn>(dlsym(handle_, "fakeVgiCallArg"));
    log_.reset = reinterpret_cast<FakeVgiResetFn>(dlsym(handle_, "fakeVgiReset"));
    ASSERT_TRUE(log_.count && log_.name && log_.arg && log_.reset);
    // The log lives inside the library, which may have stayed loaded since an earlier test, so old
    // entries are dropped.
    log_.reset();
    display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
    config_ = configById(display_, 4);
    ASSERT_NE(config_, nullptr);
    ASSERT_TRUE(eglBindAPI(EGL_OPENVG_API));
  }
  // The bound API, the library path and the call log outlast a test, so each is put back to its
  // default. The test's own handle is closed last, after the display has been terminated.
  void TearDown() override {
    eglBindAPI(EGL_OPENGL_ES_API);
    eglTerminate(display_);
    rcSetVectorLibrary(nullptr);
    rcCallLogEnable(0);
    rcCallLogClear();
    if (handle_)
      dlclose(handle_);
  }

  // The names of the recorded calls from `from` on, comma separated.
  std::string calls(int from = 0) const {
    // A test that notes log_.count() and passes it here later gets only the calls made since then.
    std::string s;
    for (int i = from; i < log_.count(); ++i)
      s += std::string(i > from ? "," : "") + log_.name(i);
    return s;
  }
  // Recorded arguments come back as plain words, and w() turns a handle or pointer into the same
  // form for comparison.
  uintptr_t arg(int call, int a) const { return log_.arg(call, a); }
  static uintptr_t w(const void* p) { return reinterpret_cast<uintptr_t>(p); }

  void* handle_ = nullptr;
  FakeLog log_{};
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
};

// Follows one context and two surfaces from creation through a swap to teardown. The log is read
// in three stretches, starting at 0, made and used.
TEST_F(VgiDispatch, LifecycleCallsArriveInOrderWithTheirRecords) {
  rcNativeWindow* window = rcCreateNativeWindow(5, 4);
  const EGLint pbufferSize[] = {EGL_WIDTH, 6, EGL_HEIGHT, 3, EGL_NONE};

  EGLContext context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(context, EGL_NO_CONTEXT);
  EGLSurface win = eglCreateWindowSurface(display_, config_, rcNativeWindowHandle(window), nullptr);
  ASSERT_NE(win, EGL_NO_SURFACE);
  EGLSurface pbuffer = eglCreatePbufferSurface(display_, config_, pbufferSize);
  ASSERT_NE(pbuffer, EGL_NO_SURFACE);
  EXPECT_EQ(calls(),
            "vgiInitDisplay,vgiInitContext,vgiAllocNewSurface,vgiAllocWindowSurface,"
            "vgiAllocNewSurface,vgiAllocPBufferSurface");
  // Calls 2 and 3 belong to the window and calls 4 and 5 to the pbuffer: a surface is first
  // allocated with its size and then set up for its kind.
  EXPECT_EQ(arg(0, 0), w(display_));
  EXPECT_EQ(arg(1, 0), w(display_));
  EXPECT_EQ(arg(1, 1), w(context));
  EXPECT_EQ(arg(2, 1), w(win));
  EXPECT_EQ(arg(2, 2), 5u);
  EXPECT_EQ(arg(2, 3), 4u);
  EXPECT_EQ(arg(3, 0), w(display_));
  EXPECT_EQ(arg(3, 1), w(config_));
  EXPECT_EQ(arg(3, 2), w(win));
  EXPECT_EQ(arg(4, 2), 6u);
  EXPECT_EQ(arg(4, 3), 3u);
  // The attribute list arrives as the caller's own pointer, so comparing addresses is enough.
  EXPECT_EQ(arg(5, 5), w(pbufferSize));
  // The vector library's words: its GL ES context in context word 4, the native window
  // in surface word 3, its EGL surface in word 6.
  const uintptr_t* ctxWords = static_cast<const uintptr_t*>(context);
  // The handles are addresses of the records themselves, which is why a cast lets the test read
  // them word by word.
  const uintptr_t* winWords = static_cast<const uintptr_t*>(win);
  EXPECT_NE(ctxWords[4], 0u);
  EXPECT_NE(ctxWords[5], 0u);
  EXPECT_EQ(winWords[3], static_cast<uintptr_t>(rcNativeWindowHandle(window)));
  EXPECT_NE(winWords[6], 0u);
  EXPECT_EQ(static_cast<const uintptr_t*>(display_)[94], w(display_));

  EXPECT_EQ(eglCreateWindowSurface(display_, config_, rcNativeWindowHandle(window), nullptr),
            EGL_NO_SURFACE)
      << "a second vector surface on one window";
  EXPECT_EQ(eglGetError(), EGL_BAD_ALLOC);

  // Taken after the refused second surface, so whatever that attempt logged stays out of the next
  // stretch.
  const int made = log_.count();
  ASSERT_TRUE(eglMakeCurrent(display_, win, win, context));
  EXPECT_EQ(eglGetCurrentContext(), context);
  // The vector library draws through GL ES on its context; the swap presents it.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(eglSwapBuffers(display_, win));
  EGLint width = 0;
  ASSERT_TRUE(eglQuerySurface(display_, win, EGL_WIDTH, &width));
  EXPECT_EQ(width, 5);
  ASSERT_TRUE(eglWaitClient());
  EXPECT_EQ(calls(made), "vgiMakeCurrent,vgiSwapBuffers,vgiGetSurfaceDimensions,vgiWaitVG");
  EXPECT_EQ(arg(made, 0), w(display_));
  EXPECT_EQ(arg(made, 1), w(win));
  EXPECT_EQ(arg(made, 2), w(win));
  EXPECT_EQ(arg(made, 3), w(context));
  EXPECT_EQ(arg(made + 1, 1), w(win));
  EXPECT_EQ(arg(made + 1, 3), 1u);
  EXPECT_EQ(rcNativeWindowFrameCount(window), 1u);
  int bpp = 0;
  const uint16_t* frame = static_cast<const uint16_t*>(rcNativeWindowPixels(window, &bpp));
  ASSERT_NE(frame, nullptr);
  // Full blue in 5-6-5, so the frame presented is the one cleared through GL ES just before the
  // swap.
  EXPECT_EQ(frame[0], 0x001F);

  const int used = log_.count();
  ASSERT_TRUE(eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  ASSERT_TRUE(eglDestroySurface(display_, win));
  ASSERT_TRUE(eglDestroySurface(display_, pbuffer));
  ASSERT_TRUE(eglDestroyContext(display_, context));
  // TearDown terminates the display again, which EGL allows.
  ASSERT_TRUE(eglTerminate(display_));
  EXPECT_EQ(
      calls(used),
      "vgiMakeCurrent,vgiDeleteSurfaceMem,vgiDeleteSurfaceMem,vgiWipeContext,vgiCloseDisplay");
  for (int a = 0; a < 4; ++a)
    EXPECT_EQ(arg(used, a), 0u) << "release passes four zeros";
  EXPECT_EQ(arg(used + 1, 2), w(win));
  EXPECT_EQ(arg(used + 3, 0), w(context));
  EXPECT_EQ(arg(used + 4, 0), w(display_));
  rcDestroyNativeWindow(window);
}

// A vector-API context made with a share context hands the library the share context's
// record; a share context of the other API is refused before the library is asked.
TEST_F(VgiDispatch, ShareContextReachesTheLibrary) {
  EGLContext first = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(first, EGL_NO_CONTEXT);
  EGLContext second = eglCreateContext(display_, config_, first, nullptr);
  ASSERT_NE(second, EGL_NO_CONTEXT);
  // vgiInitDisplay appears once for two contexts: it comes with the first context and is not
  // repeated.
  ASSERT_EQ(calls(), "vgiInitDisplay,vgiInitContext,vgiInitContext");
  EXPECT_EQ(arg(1, 1), w(first));
  // Argument 2 of vgiInitContext is the share context, 0 when there is none.
  EXPECT_EQ(arg(1, 2), 0u);
  EXPECT_EQ(arg(2, 1), w(second));
  EXPECT_EQ(arg(2, 2), w(first));

  ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
  EGLContext gl = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(gl, EGL_NO_CONTEXT);
  ASSERT_TRUE(eglBindAPI(EGL_OPENVG_API));
  const int before = log_.count();
  EXPECT_EQ(eglCreateContext(display_, config_, gl, nullptr), EGL_NO_CONTEXT);
  EXPECT_EQ(eglGetError(), EGL_BAD_MATCH);
  EXPECT_EQ(log_.count(), before);
  // gl is destroyed while the vector API is bound, so destruction has to go by the context's own
  // API and not by the bound one.
  for (EGLContext c : {second, first, gl})
    EXPECT_TRUE(eglDestroyContext(display_, c));
}

TEST_F(VgiDispatch, RefusedSurfaceReportsTheLibrarysError) {
  // Making a context first gets vgiInitDisplay and vgiInitContext into the log ahead of the
  // position noted below, leaving only the surface's calls to compare.
  EGLContext context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(context, EGL_NO_CONTEXT);
  // The library refuses a pbuffer of width 0; the platform passes its error on and frees
  // what the library had made for the surface.
  const EGLint empty[] = {EGL_WIDTH, 0, EGL_HEIGHT, 3, EGL_NONE};
  const int before = log_.count();
  EXPECT_EQ(eglCreatePbufferSurface(display_, config_, empty), EGL_NO_SURFACE);
  EXPECT_EQ(eglGetError(), EGL_BAD_ATTRIBUTE);
  EXPECT_EQ(calls(before), "vgiAllocNewSurface,vgiAllocPBufferSurface,vgiDeleteSurfaceMem");
  ASSERT_TRUE(eglDestroyContext(display_, context));
}

// The vector library binds GL ES around its EGL work and restores the API afterwards;
// the call log shows the bracket.
TEST_F(VgiDispatch, CallLogShowsTheApiBracketAroundContextCreation) {
  rcCallLogClear();
  rcCallLogEnable(1);
  EGLContext context = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  rcCallLogEnable(0);
  ASSERT_NE(context, EGL_NO_CONTEXT);
  // The log may hold GL and other calls too, so only names beginning with egl are joined.
  std::string egl;
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string(rcCallLogName(i)).compare(0, 3, "egl") == 0)
      egl += std::string(egl.empty() ? "" : " ") + rcCallLogName(i);
  // The first name is the test's own call. The others are nested in it: the library asks for the
  // bound API, binds GL ES, picks a configuration, makes its GL ES context and binds the earlier
  // API again.
  EXPECT_EQ(egl,
            "eglCreateContext eglQueryAPI eglBindAPI eglChooseConfig eglCreateContext eglBindAPI");
  for (int i = 0; i < rcCallLogCount(); ++i)
    if (std::string(rcCallLogName(i)) == "eglBindAPI") {
      EXPECT_TRUE(rcCallLogArg(i, 0) == EGL_OPENGL_ES_API || rcCallLogArg(i, 0) == EGL_OPENVG_API);
    }
  EXPECT_EQ(eglQueryAPI(), static_cast<EGLenum>(EGL_OPENVG_API));
  ASSERT_TRUE(eglDestroyContext(display_, context));
}

TEST_F(VgiDispatch, VectorContextNeedsAVectorRenderableConfiguration) {
  // EGL treats the red size as a minimum, so asking for 8 bits rules out the 5-6-5 configurations
  // and yields one that the vector API must refuse.
  const EGLint want[] = {
      EGL_RED_SIZE,      8,       EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
      EGL_OPENGL_ES_BIT, EGL_NONE};
  EGLConfig deep = nullptr;
  EGLint n = 0;
  ASSERT_TRUE(eglChooseConfig(display_, want, &deep, 1, &n));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(eglCreateContext(display_, deep, EGL_NO_CONTEXT, nullptr), EGL_NO_CONTEXT);
  EXPECT_EQ(eglGetError(), EGL_BAD_CONFIG);
  // Also shows that SetUp itself causes no vgi call: binding the API and initialising the display
  // leave the log empty.
  EXPECT_EQ(log_.count(), 0) << "nothing reached the vector library";
}

// Needs no fixture, because eglBindAPI works without a display. A failed bind must leave the
// earlier choice, GL ES, in force.
TEST(VgiLibrary, MissingVectorLibraryMakesTheApiUnavailable) {
  rcSetVectorLibrary("/nonexistent/liblvcanvas.so");
  EXPECT_FALSE(eglBindAPI(EGL_OPENVG_API));
  EXPECT_EQ(eglGetError(), EGL_BAD_PARAMETER);
  EXPECT_EQ(eglQueryAPI(), static_cast<EGLenum>(EGL_OPENGL_ES_API));
  rcSetVectorLibrary(nullptr);
}

}  // namespace
}  // namespace rctest
