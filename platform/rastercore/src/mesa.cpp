/*
 * Opens Mesa's EGL and GL ES libraries, fills the function tables from them and looks after the
 * one EGL display. The loading happens inside libraries(), which each accessor goes through, so
 * callers need no set-up call. The EGL table is filled before the GL table, because GL lookups may
 * fall back on eglGetProcAddress. The display is initialised on request and can be terminated and
 * initialised again.
 */
#include "mesa.h"

#include <dlfcn.h>

namespace rc {
namespace {

struct MesaLibraries {
  void* egl = nullptr;
  void* gles = nullptr;
  MesaEgl eglTable{};
  MesaGl glTable{};
  MesaExtra extraTable{};
  // Set by loadEgl once every EGL entry was found; until then no pointer in eglTable may be called
  // unchecked.
  bool available = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  bool displayInitialised = false;
};

template <typename F>
void lookUp(void* library, const char* name, F& slot) {
  // A missing symbol leaves the slot null, which is what callers test for.
  slot = reinterpret_cast<F>(dlsym(library, name));
}

void loadEgl(MesaLibraries& m) {
  MesaEgl& e = m.eglTable;
  lookUp(m.egl, "eglGetError", e.GetError);
  lookUp(m.egl, "eglGetPlatformDisplay", e.GetPlatformDisplay);
  lookUp(m.egl, "eglInitialize", e.Initialize);
  lookUp(m.egl, "eglTerminate", e.Terminate);
  lookUp(m.egl, "eglGetConfigs", e.GetConfigs);
  lookUp(m.egl, "eglGetConfigAttrib", e.GetConfigAttrib);
  lookUp(m.egl, "eglCreatePbufferSurface", e.CreatePbufferSurface);
  lookUp(m.egl, "eglDestroySurface", e.DestroySurface);
  lookUp(m.egl, "eglBindAPI", e.BindAPI);
  lookUp(m.egl, "eglCreateContext", e.CreateContext);
  lookUp(m.egl, "eglDestroyContext", e.DestroyContext);
  lookUp(m.egl, "eglMakeCurrent", e.MakeCurrent);
  lookUp(m.egl, "eglSwapBuffers", e.SwapBuffers);
  lookUp(m.egl, "eglReleaseThread", e.ReleaseThread);
  lookUp(m.egl, "eglGetProcAddress", e.GetProcAddress);
  m.available = e.GetError && e.GetPlatformDisplay && e.Initialize && e.Terminate && e.GetConfigs &&
                e.GetConfigAttrib && e.CreatePbufferSurface && e.DestroySurface && e.BindAPI &&
                e.CreateContext && e.DestroyContext && e.MakeCurrent && e.SwapBuffers &&
                e.ReleaseThread && e.GetProcAddress;
}

// A GL function comes from the GL ES library when it exports it, else from EGL's
// eglGetProcAddress (the OES framebuffer-object entry points are only found there).
template <typename F>
void lookUpGl(MesaLibraries& m, const char* name, F& slot) {
  slot = m.gles ? reinterpret_cast<F>(dlsym(m.gles, name)) : nullptr;
  if (!slot && m.available)
    slot = reinterpret_cast<F>(m.eglTable.GetProcAddress(name));
}

void loadGl(MesaLibraries& m) {
// The same list declares the members of MesaGl, so a function added to it gets both its slot and
// its lookup. Hooked functions are looked up like the rest.
#define RC_GL(ret, name, params, args) lookUpGl(m, #name, m.glTable.name);
#define RC_GL_HOOK RC_GL
#include "glfunctions.def"
#undef RC_GL_HOOK
#undef RC_GL
  lookUpGl(m, "glDrawTexiOES", m.extraTable.glDrawTexiOES);
}

MesaLibraries& libraries() {
  // A function-local static is initialised exactly once, even if several threads make the first
  // call together.
  static MesaLibraries* instance = [] {
    static MesaLibraries m;
    m.egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    m.gles = dlopen("libGLESv1_CM.so.1", RTLD_NOW | RTLD_LOCAL);
    if (m.egl)
      loadEgl(m);
    loadGl(m);
    return &m;
  }();
  return *instance;
}

}  // namespace

bool mesaAvailable() {
  return libraries().available;
}
const MesaGl& mesaGl() {
  return libraries().glTable;
}
const MesaEgl& mesaEgl() {
  return libraries().eglTable;
}
const MesaExtra& mesaExtra() {
  return libraries().extraTable;
}

EGLDisplay mesaDisplay() {
  MesaLibraries& m = libraries();
  if (!m.available)
    return EGL_NO_DISPLAY;
  if (m.display == EGL_NO_DISPLAY)
    m.display =
        m.eglTable.GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // Kept apart from the handle: after a release the handle is still known and only eglInitialize
  // runs again. A failed attempt is repeated on the next call.
  if (m.display != EGL_NO_DISPLAY && !m.displayInitialised) {
    EGLint major = 0, minor = 0;
    m.displayInitialised = m.eglTable.Initialize(m.display, &major, &minor) == EGL_TRUE;
  }
  return m.displayInitialised ? m.display : EGL_NO_DISPLAY;
}

void mesaReleaseDisplay() {
#ifndef RC_KEEP_MESA_DISPLAY
  MesaLibraries& m = libraries();
  if (m.displayInitialised) {
    m.eglTable.Terminate(m.display);
    m.displayInitialised = false;
  }
#endif
}

}  // namespace rc
