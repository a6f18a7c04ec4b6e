// In-memory native windows. A window surface made on one of these renders into a GL
// buffer of the window's size; each eglSwapBuffers copies the finished frame into the
// window, where programs and tests read it.
//
//   rcNativeWindow* w = rcCreateNativeWindow(240, 320);
//   EGLSurface s = eglCreateWindowSurface(display, config, rcNativeWindowHandle(w), NULL);
//   ... draw, eglSwapBuffers(display, s) ...
//   const uint16_t* rows = (const uint16_t*)rcNativeWindowPixels(w, &bytesPerPixel);
#pragma once

#include <EGL/egl.h>
#include <stdint.h>

#include "rastercore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rcNativeWindow rcNativeWindow;

// A window of the given size (each side 1 to 4096); NULL for other sizes or when out of memory.
RC_API rcNativeWindow* rcCreateNativeWindow(int width, int height);
// Destroys a window; surfaces still made on it stop presenting into it.
RC_API void rcDestroyNativeWindow(rcNativeWindow* window);

// The value to pass to eglCreateWindowSurface as the native window.
RC_API EGLNativeWindowType rcNativeWindowHandle(rcNativeWindow* window);

RC_API int rcNativeWindowWidth(const rcNativeWindow* window);
RC_API int rcNativeWindowHeight(const rcNativeWindow* window);
// Number of frames presented so far.
RC_API unsigned rcNativeWindowFrameCount(const rcNativeWindow* window);
// The last presented frame, NULL before the first. Rows run from the bottom row up and
// are tightly packed; a pixel is a 16-bit RGB 5-6-5 value (bytes per pixel 2) or four
// bytes R, G, B, A (bytes per pixel 4), as the surface's configuration has it.
RC_API const void* rcNativeWindowPixels(const rcNativeWindow* window, int* bytesPerPixel);

#ifdef __cplusplus
}
#endif
