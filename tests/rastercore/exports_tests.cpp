// The names a program links against resolve to rastercore itself, never to Mesa.
#include <dlfcn.h>

#include <string>

#include "rcfixture.h"

namespace rctest {
namespace {

// Names are grouped by where callers expect them; adding one here is enough to have it checked.
const char* const kNames[] = {
    // common profile, fixed and float forms
    "glClearColorx",
    "glClearColor",
    "glOrthox",
    "glOrthof",
    "glLightxv",
    "glLightfv",
    "glTexEnvx",
    "glTexEnvf",
    "glReadPixels",
    "glTexImage2D",
    "glDrawArrays",
    "glBufferData",
    "glPointSizePointerOES",
    // OES framebuffer objects, texture generation, blend subtract
    "glGenFramebuffersOES",
    "glFramebufferRenderbufferOES",
    "glRenderbufferStorageOES",
    "glGenerateMipmapOES",
    "glTexGeniOES",
    "glTexGenxvOES",
    "glBlendEquationOES",
    "glBlendEquationEXT",
    // EGL
    "eglGetDisplay",
    "eglInitialize",
    "eglChooseConfig",
    "eglCreateWindowSurface",
    "eglMakeCurrent",
    "eglSwapBuffers",
    "eglBindAPI",
    "eglGetProcAddress",
    "eglWaitNative",
    // private entry points
    "zglAPI_glFlush",
    "zglAPI_glFinish",
    "eglInitializeD3DM",
    "glGetRenderBufferPointerKVR",
    "glPrivateEntrypoint2KVR",
    "glSecondaryColorPointerExt",
    "glD3DMLightRange",
    "glD3DMSpecularEnable",
    "glSetAmbientMaterialSource",
    "glSetDiffuseMaterialSource",
    "glSetSpecularMaterialSource",
    "glSetRenderStateLocalViewer",
    "glSetRenderStateColorVertex",
};

TEST(Exports, EveryNameResolvesToRastercore) {
  Dl_info self{};
  // rcCreateNativeWindow serves as the reference: the file that holds it is taken as rastercore,
  // and each name must resolve into that same file.
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&rcCreateNativeWindow), &self));
  const std::string library = self.dli_fname;
  for (const char* name : kNames) {
    // RTLD_DEFAULT searches in the loader's own order and the first match wins, so a system GL
    // library placed ahead of rastercore would show up here.
    void* address = dlsym(RTLD_DEFAULT, name);
    // A null address stops the test since dladdr needs a real one, whereas a wrong library is only
    // noted and the loop goes on.
    ASSERT_NE(address, nullptr) << name;
    Dl_info where{};
    ASSERT_TRUE(dladdr(address, &where)) << name;
    EXPECT_EQ(library, where.dli_fname) << name;
  }
}

TEST(Exports, FunctionsFoundOnlyByNameAreNotExported) {
  // The search covers the global scope of the process, so no other library there may export these
  // names either.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "glSetAPIMode"), nullptr);
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "glInitShaderStateD3DM"), nullptr);
}

}  // namespace
}  // namespace rctest
