// The bridge between the platform's EGL and the vector library: the 18 vgi
// functions that rastercore calls when an application creates or destroys a
// display, context or surface for the vector API, makes a context current or
// swaps, and the library's own record behind each platform record.
//
// How the platform drives it:
//   1. vgiInitDisplay: a VGEGLDisplay in the display record.
//   2. vgiInitContext: a VGEGLContext (GL ES context + VGContext) in the
//      context record; given a share context, both share its objects (the
//      GL ES share group, and the drawing context's object sets).
//   3. vgiAllocNewSurface, then vgiAllocWindowSurface or vgiAllocPBufferSurface:
//      a VGEGLSurface with its EGL surface, surface image and drawable.
//   4. vgiMakeCurrent binds drawables and makes the GL context current;
//      vgiSwapBuffers presents.
//   5. vgiDeleteSurfaceMem, vgiWipeContext and vgiCloseDisplay release.
// The platform records are opaque arrays of machine words; only the words
// named below belong to this library.
#pragma once

#include <EGL/egl.h>
#include <stddef.h>
#include <stdint.h>

#include "lvpixelformat.h"

class VGContext;
class lvDrawable;

// Word indices of the platform records (machine words; the byte offsets on
// the 32-bit handheld are four times these).
enum {
  LV_DISPLAY_WORD_VGDISPLAY = 94,  // byte 376: VGEGLDisplay*
  LV_CONTEXT_WORD_GLCONTEXT = 4,   // byte 16: EGL context handle
  LV_CONTEXT_WORD_VGCONTEXT = 5,   // byte 20: VGEGLContext*
  LV_SURFACE_WORD_WINDOW = 3,      // byte 12: native window
  LV_SURFACE_WORD_EGLSURFACE = 6,  // byte 24: EGL surface handle
  LV_SURFACE_WORD_VGSURFACE = 7    // byte 28: VGEGLSurface*
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(LV_DISPLAY_WORD_VGDISPLAY * sizeof(uintptr_t) == 376, "display record layout");
static_assert(LV_CONTEXT_WORD_GLCONTEXT * sizeof(uintptr_t) == 16, "context record layout");
static_assert(LV_CONTEXT_WORD_VGCONTEXT * sizeof(uintptr_t) == 20, "context record layout");
static_assert(LV_SURFACE_WORD_WINDOW * sizeof(uintptr_t) == 12, "surface record layout");
static_assert(LV_SURFACE_WORD_EGLSURFACE * sizeof(uintptr_t) == 24, "surface record layout");
static_assert(LV_SURFACE_WORD_VGSURFACE * sizeof(uintptr_t) == 28, "surface record layout");
#endif

// The configuration every context and surface of the vector API is made with.
enum { LV_EGL_CONFIG_ID = 4 };
// Mask bits of every surface drawable.
enum { LV_SURFACE_MASK_BITS = 8 };

// The library's record of a platform display.
struct VGEGLDisplay {
  void* displayRecord;          // the platform record; also the EGL display handle
  lvPixelFormat surfaceFormat;  // layout of every surface image (RGB 5-6-5)
};

// The library's record of a platform context.
struct VGEGLContext {
  EGLContext glContext;  // the GL ES context of rastercore made for it
  VGContext* context;    // the drawing context, its object sets shared or its own
  void* displayRecord;   // the display it was made on
};

// The library's record of a platform surface.
struct VGEGLSurface {
  EGLSurface eglSurface;  // 0 until a window or pbuffer surface is made
  lvDrawable* drawable;   // holds one reference; NULL until then
  int32_t width;
  int32_t height;
  void* displayRecord;  // set by the window and pbuffer allocators
};

// The current context of the process, or NULL. Written only by vgiMakeCurrent
// (and cleared when the current context is wiped).
extern VGEGLContext* lvCurrentVGEGLContext;

// A copy of the display's surface format with its colour-space flags replaced.
lvPixelFormat lvMakeSurfacePixelFormat(const lvPixelFormat& surfaceFormat, bool nonLinear,
                                       bool premultiplied);

#define LV_VGI_API extern "C" __attribute__((visibility("default")))

LV_VGI_API int vgiInitDisplay(void* display);
LV_VGI_API void vgiCloseDisplay(void* display);
LV_VGI_API int vgiInitContext(void* display, void* context, void* shareContext);
LV_VGI_API int vgiWipeContext(void* context);
LV_VGI_API int vgiMakeCurrent(void* display, void* draw, void* read, void* context);
LV_VGI_API int vgiAllocNewSurface(uintptr_t ignored, void* surface, intptr_t width, intptr_t height,
                                  uintptr_t ignored2);
LV_VGI_API int vgiAllocWindowSurface(void* display, void* config, void* surface, intptr_t width,
                                     intptr_t height, const EGLint* attributes, EGLint* error);
LV_VGI_API int vgiAllocPBufferSurface(void* display, void* config, void* surface, intptr_t width,
                                      intptr_t height, const EGLint* attributes, EGLint* error);
LV_VGI_API void vgiDeleteSurfaceMem(void* display, uintptr_t ignored, void* surface);
LV_VGI_API void vgiGetSurfaceDimensions(void* surface, int* width, int* height);
LV_VGI_API int vgiSwapBuffers(void* display, void* surface, uintptr_t ignored, intptr_t flag);
LV_VGI_API void vgiSwapInterval(uintptr_t ignored, void* surface, intptr_t interval);
LV_VGI_API void vgiWaitVG(void);
LV_VGI_API void vgiProcessAllQueuedPrimitiveLists(uintptr_t, uintptr_t);
LV_VGI_API int vgiMapWindowSurface(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
LV_VGI_API int vgiGetWindowSurfaceDimensions(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
LV_VGI_API void vgiPreserveWindowSurfaceContents(uintptr_t, uintptr_t);
LV_VGI_API int vgiSetWindowSurfaceClipRegion(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
