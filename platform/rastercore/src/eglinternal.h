// Helpers shared by the EGL units.
#pragma once

#include "calllog.h"
#include "configs.h"
#include "eglrecords.h"
#include "vgifunctions.h"

namespace rc {

// Validation in EGL's order: the display exists (EGL_BAD_DISPLAY), is initialised
// (EGL_NOT_INITIALIZED). NULL with the error recorded otherwise.
DisplayRecord* initialisedDisplay(EGLDisplay handle);

// The same order for calls on one object of a display: the display as above, then the
// object (EGL_BAD_SURFACE, EGL_BAD_CONTEXT). NULL with the error recorded otherwise.
SurfaceRecord* surfaceOnDisplay(EGLDisplay display, EGLSurface handle);
ContextRecord* contextOnDisplay(EGLDisplay display, EGLContext handle);

// The end of an attribute query: stores the answer, or EGL_BAD_PARAMETER when there is
// nowhere to store it.
inline EGLBoolean storeQueryAnswer(EGLint answer, EGLint* value) {
  if (!value)
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  *value = answer;
  return succeed(EGL_TRUE);
}

// The vector library for a display, after vgiInitDisplay on it once; NULL when the
// library is missing or refused the display.
const VgiFunctions* vgiFor(DisplayRecord* display);

// Calls a vgi function. While the vector library runs, the EGL objects it makes through
// us are GL ES objects whatever API is bound (it makes its pbuffers without binding GL ES).
template <typename F, typename... A>
auto callVgi(F function, A... args) {
  struct Depth {
    Depth() { ++thread().insideVgi; }
    ~Depth() { --thread().insideVgi; }
  } depth;
  return function(args...);
}

// The API that an object made now belongs to.
inline Api creationApi() {
  return thread().api == EGL_OPENVG_API && thread().insideVgi == 0 ? Api::Vg : Api::GlEs;
}

// Frees a context or surface record and its Mesa object (no checks).
void destroyContextRecord(ContextRecord* context);
void destroySurfaceRecord(SurfaceRecord* surface);
// Unlinks from the display's lists.
void unlinkContext(ContextRecord* context);
void unlinkSurface(SurfaceRecord* surface);

// Drops this thread's current context of `api`, if any: releases Mesa's binding or asks
// the vector library, and completes destruction of records deleted while current.
void releaseCurrent(Api api);

// Copies the finished frame of a window surface (current on this thread) into its native
// window or, for a driver window, onto the display's screen.
void presentWindowSurface(SurfaceRecord* surface);

// The driver-window part of presenting (d3dm.cpp).
void presentDriverWindow(DisplayRecord* display, SurfaceRecord* surface, const void* frame,
                         int bytesPerPixel);
void freeDriverScreen(DisplayRecord* display);

// Reads the colour buffer of framebuffer 0 of the current context (bottom row first,
// tight rows, RGB 5-6-5 shorts or RGBA bytes) into `out`.
void readDrawBuffer(int width, int height, int bytesPerPixel, void* out);

}  // namespace rc
