// A program of the common-lite profile links profileshim alone: the loader
// must bring rastercore in behind it and bind every imported name to
// rastercore's function, and the calls must work.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// RTLD_NOLOAD never loads anything: it gives a handle only if rastercore is already in the
// process, so a non-null result proves that linking brought it in. The handle counts as a
// reference, which callers give back with dlclose.
void* RastercoreHandle() {
  void* handle = dlopen(RASTERCORE_SONAME, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr) << "linking profileshim must load rastercore";
  return handle;
}

TEST(LinkedProgram, ImportedNamesAreRastercoresFunctions) {
  void* rastercore = RastercoreHandle();
  ASSERT_NE(rastercore, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(&glClearColorx), dlsym(rastercore, "glClearColorx"));
  EXPECT_EQ(reinterpret_cast<void*>(&eglGetDisplay), dlsym(rastercore, "eglGetDisplay"));
  EXPECT_EQ(reinterpret_cast<void*>(&glViewport), dlsym(rastercore, "glViewport"));
  dlclose(rastercore);
}

TEST(LinkedProgram, EglCallsThroughTheImportsWork) {
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  ASSERT_NE(display, EGL_NO_DISPLAY);
  EGLint major = 0, minor = 0;
  ASSERT_EQ(eglInitialize(display, &major, &minor), EGL_TRUE);
  EXPECT_EQ(major, 1);
  // eglGetError also resets the stored error, so the bad-display check below starts from a clean
  // state.
  EXPECT_EQ(eglGetError(), EGL_SUCCESS);
  // 0x10 is no handle that eglGetDisplay returned, so the call must fail and leave EGL_BAD_DISPLAY
  // behind.
  EXPECT_EQ(eglInitialize(reinterpret_cast<EGLDisplay>(0x10), nullptr, nullptr), EGL_FALSE);
  EXPECT_EQ(eglGetError(), EGL_BAD_DISPLAY);
}

// The imports reach rastercore itself: its call log sees them.
TEST(LinkedProgram, CallsReachRastercoresCallLog) {
  void* rastercore = RastercoreHandle();
  ASSERT_NE(rastercore, nullptr);
  using EnableFn = void (*)(int);
  using ClearFn = void (*)();
  using CountFn = int (*)();
  using NameFn = const char* (*)(int);
  // The log functions are looked up by name at run time, since the program does not link the
  // library that holds them.
  auto enable = reinterpret_cast<EnableFn>(dlsym(rastercore, "rcCallLogEnable"));
  auto clear = reinterpret_cast<ClearFn>(dlsym(rastercore, "rcCallLogClear"));
  auto count = reinterpret_cast<CountFn>(dlsym(rastercore, "rcCallLogCount"));
  auto name = reinterpret_cast<NameFn>(dlsym(rastercore, "rcCallLogName"));
  ASSERT_TRUE(enable && clear && count && name);
  // Emptying the log before switching it on leaves only the two calls below in it. Recording stops
  // before the entries are read.
  clear();
  enable(1);
  EXPECT_NE(eglGetDisplay(EGL_DEFAULT_DISPLAY), EGL_NO_DISPLAY);
  glClearColorx(0x10000, 0, 0, 0x10000);
  enable(0);
  std::string calls;
  for (int i = 0; i < count(); ++i)
    calls += std::string(name(i)) + " ";
  EXPECT_NE(calls.find("eglGetDisplay"), std::string::npos) << calls;
  EXPECT_NE(calls.find("glClearColorx"), std::string::npos) << calls;
  clear();
  dlclose(rastercore);
}

}  // namespace
