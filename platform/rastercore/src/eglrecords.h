// rastercore's EGL records. A handle is the address of its record. Some words of each
// record belong to the vector library (written and read through the vgi interface):
// display word 94, context words 4 and 5, surface words 3 (the native window, which we
// write), 6 and 7. Each record is a run of machine words so those offsets hold on every
// word size.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "mesa.h"
#include "rastercore/private.h"

struct rcNativeWindow;

namespace rc {

struct Config;
struct ContextState;
struct ContextRecord;
struct SurfaceRecord;

constexpr uintptr_t kDisplayMagic = 0x52434450;  // "RCDP"
constexpr uintptr_t kContextMagic = 0x52434358;  // "RCCX"
constexpr uintptr_t kSurfaceMagic = 0x52435346;  // "RCSF"

enum class Api : uintptr_t { GlEs = 0, Vg = 1 };

struct D3DMCallbacks {
  rcWindowIsValidFn isValid;
  rcWindowGetSizeFn getSize;
  rcWindowGetOriginFn getOrigin;
  rcWindowGetPresentRectsFn getPresentRects;
};

struct DisplayRecord {
  uintptr_t magic;              // word 0
  DisplayRecord* next;          // 1
  EGLNativeDisplayType native;  // 2
  uintptr_t initialised;        // 3
  uintptr_t vgInitialised;      // 4: vgiInitDisplay was called
  ContextRecord* contexts;      // 5
  SurfaceRecord* surfaces;      // 6
  D3DMCallbacks d3dm;           // 7-10
  uint16_t* screen;             // 11: screen of the driver windows
  uintptr_t screenWidth;        // 12
  uintptr_t screenHeight;       // 13
  uintptr_t reserved[94 - 14];  // 14-93
  uintptr_t vgDisplay;          // 94: the vector library's display
  uintptr_t reservedTail;       // 95
};

struct ContextRecord {
  uintptr_t magic;         // word 0
  DisplayRecord* display;  // 1
  ContextRecord* next;     // 2
  Api api;                 // 3
  uintptr_t vgGlContext;   // 4: vector library: its GL ES context
  uintptr_t vgContext;     // 5: vector library: its context
  const Config* config;    // 6
  EGLContext mesa;         // 7
  ContextState* state;     // 8
  SurfaceRecord* draw;     // 9: bound while current
  SurfaceRecord* read;     // 10
  uintptr_t current;       // 11: current on some thread
  uintptr_t destroyed;     // 12: eglDestroyContext came while current
};

enum class SurfaceKind : uintptr_t { Window = 1, Pbuffer = 2 };

struct SurfaceRecord {
  uintptr_t magic;                   // word 0
  DisplayRecord* display;            // 1
  SurfaceRecord* next;               // 2
  EGLNativeWindowType nativeWindow;  // 3: read by the vector library
  SurfaceKind kind;                  // 4
  const Config* config;              // 5
  uintptr_t vgEglSurface;            // 6: vector library: its EGL surface
  uintptr_t vgSurface;               // 7: vector library: its surface
  Api api;                           // 8: Vg surfaces are the vector library's
  EGLSurface mesa;                   // 9
  intptr_t width;                    // 10
  intptr_t height;                   // 11
  rcNativeWindow* window;            // 12: our in-memory window (window surfaces)
  uintptr_t driverWindow;            // 13: a driver window (eglInitializeD3DM)
  uintptr_t bindCount;               // 14: contexts that bind it while current
  uintptr_t destroyed;               // 15: eglDestroySurface came while bound
  EGLint largestPbuffer;             // 16
  EGLint vgColorspace;               //
  EGLint vgAlphaFormat;              //
  EGLint swapBehavior;               //
  EGLint multisampleResolve;         //
  EGLint mipmapLevel;                //
  EGLint swapInterval;               //
};

static_assert(offsetof(DisplayRecord, vgDisplay) == 94 * sizeof(void*), "display word 94");
static_assert(offsetof(ContextRecord, vgGlContext) == 4 * sizeof(void*), "context word 4");
static_assert(offsetof(ContextRecord, vgContext) == 5 * sizeof(void*), "context word 5");
static_assert(offsetof(SurfaceRecord, nativeWindow) == 3 * sizeof(void*), "surface word 3");
static_assert(offsetof(SurfaceRecord, vgEglSurface) == 6 * sizeof(void*), "surface word 6");
static_assert(offsetof(SurfaceRecord, vgSurface) == 7 * sizeof(void*), "surface word 7");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(DisplayRecord, vgDisplay) == 376, "display record byte 376");
static_assert(offsetof(ContextRecord, vgGlContext) == 16, "context record byte 16");
static_assert(offsetof(ContextRecord, vgContext) == 20, "context record byte 20");
static_assert(offsetof(SurfaceRecord, nativeWindow) == 12, "surface record byte 12");
static_assert(offsetof(SurfaceRecord, vgEglSurface) == 24, "surface record byte 24");
static_assert(offsetof(SurfaceRecord, vgSurface) == 28, "surface record byte 28");
#endif

// ---- Per-thread EGL state ----
struct ThreadState {
  EGLint error = EGL_SUCCESS;
  EGLenum api = EGL_OPENGL_ES_API;
  ContextRecord* currentGl = nullptr;
  ContextRecord* currentVg = nullptr;
  int insideVgi = 0;  // depth of vgi calls in progress
};
ThreadState& thread();

// Records the error for eglGetError and returns `result`.
template <typename T>
T fail(EGLint error, T result) {
  thread().error = error;
  return result;
}

// Records success for eglGetError and returns `result`.
template <typename T>
T succeed(T result) {
  thread().error = EGL_SUCCESS;
  return result;
}

// The live record behind a handle in one of a display's lists, or NULL; the handle is
// only compared, never dereferenced.
template <typename Record>
Record* findInList(Record* list, const void* handle) {
  for (Record* r = list; r; r = r->next)
    if (r == handle && !r->destroyed)
      return r;
  return nullptr;
}

// Takes a record out of one of a display's lists.
template <typename Record>
void unlinkFromList(Record** list, Record* record) {
  for (Record** link = list; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      return;
    }
  }
}

// Validation: the record behind a handle, or NULL (with no dereference of a stranger).
DisplayRecord* findDisplay(EGLDisplay handle);
ContextRecord* findContext(DisplayRecord* display, EGLContext handle);
SurfaceRecord* findSurface(DisplayRecord* display, EGLSurface handle);

// The GL ES context current on this thread, NULL when there is none.
ContextRecord* currentGlContext();

}  // namespace rc
