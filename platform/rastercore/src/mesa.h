// Mesa, the GL ES 1.1 + EGL implementation under rastercore.
//
// Mesa is opened with dlopen(RTLD_LOCAL) on first use and never linked: its exported
// names are the same as ours and would otherwise bind to themselves. Every real function
// is reached through the tables below:
//   rc::mesaGl().glClear(mask);       // Mesa's glClear (a null pointer when missing)
//   rc::mesaEgl().MakeCurrent(...);   // Mesa's eglMakeCurrent
#pragma once

// The standard headers declare GL ES and EGL functions without an export attribute on
// Linux; rastercore publishes them, so its own declarations carry one. This header comes
// before any other GL or EGL include in rastercore's units.
#ifndef GL_API
#define GL_API __attribute__((visibility("default")))
#endif
#ifndef EGLAPI
#define EGLAPI __attribute__((visibility("default")))
#endif

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace rc {

struct MesaGl {
#define RC_GL(ret, name, params, args) ret(GL_APIENTRY* name) params;
#define RC_GL_HOOK RC_GL
#include "glfunctions.def"
#undef RC_GL_HOOK
#undef RC_GL
};

struct MesaEgl {
  EGLint(EGLAPIENTRY* GetError)(void);
  EGLDisplay(EGLAPIENTRY* GetPlatformDisplay)(EGLenum, void*, const EGLAttrib*);
  EGLBoolean(EGLAPIENTRY* Initialize)(EGLDisplay, EGLint*, EGLint*);
  EGLBoolean(EGLAPIENTRY* Terminate)(EGLDisplay);
  EGLBoolean(EGLAPIENTRY* GetConfigs)(EGLDisplay, EGLConfig*, EGLint, EGLint*);
  EGLBoolean(EGLAPIENTRY* GetConfigAttrib)(EGLDisplay, EGLConfig, EGLint, EGLint*);
  EGLSurface(EGLAPIENTRY* CreatePbufferSurface)(EGLDisplay, EGLConfig, const EGLint*);
  EGLBoolean(EGLAPIENTRY* DestroySurface)(EGLDisplay, EGLSurface);
  EGLBoolean(EGLAPIENTRY* BindAPI)(EGLenum);
  EGLContext(EGLAPIENTRY* CreateContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint*);
  EGLBoolean(EGLAPIENTRY* DestroyContext)(EGLDisplay, EGLContext);
  EGLBoolean(EGLAPIENTRY* MakeCurrent)(EGLDisplay, EGLSurface, EGLSurface, EGLContext);
  EGLBoolean(EGLAPIENTRY* SwapBuffers)(EGLDisplay, EGLSurface);
  EGLBoolean(EGLAPIENTRY* ReleaseThread)(void);
  __eglMustCastToProperFunctionPointerType(EGLAPIENTRY* GetProcAddress)(const char*);
};

// Mesa functions that rastercore uses itself but does not export.
struct MesaExtra {
  void(GL_APIENTRY* glDrawTexiOES)(GLint x, GLint y, GLint z, GLint width, GLint height);
};

// True when Mesa's EGL and GL ES libraries were opened and the EGL functions above found.
bool mesaAvailable();
const MesaGl& mesaGl();
const MesaEgl& mesaEgl();
const MesaExtra& mesaExtra();

// The one Mesa display (surfaceless platform), initialised on first request; EGL_NO_DISPLAY
// when Mesa cannot give one.
EGLDisplay mesaDisplay();
// Releases Mesa's display when nothing of ours uses it any more (kept for the process in
// sanitizer builds, where Mesa's terminate leaves a block that cannot be suppressed).
void mesaReleaseDisplay();

}  // namespace rc
