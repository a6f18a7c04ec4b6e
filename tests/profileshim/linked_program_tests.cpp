// A program of the common-lite profile links profileshim alone: the loader
// must bring rastercore in behind it and bind every imported name to
// rastercore's function, and the calls must work.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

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
  EXPECT_EQ(eglGetError(), EGL_SUCCESS);
  EXPECT_EQ(eglInitialize(reinterpret_cast<EGLDisplay>(0x10), nullptr, nullptr), EGL_FALSE);
  EXPECT_EQ(eglGetError(), EGL_BAD_DISPLAY);
}

}  // namespace
