// A stand-in vector library for rastercore's dispatch tests: it exports the 18 vgi
// functions, records every call with its arguments, and does the EGL work the real one
// does (a GL ES context and surfaces of configuration 4, made under an API bracket), so
// that a vector-API context drawn through GL presents through EGL.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <stdlib.h>
#include <string.h>

#include "rastercore/private.h"

// C linkage keeps the names unmangled and default visibility keeps them in the dynamic symbol
// table, so that dlsym can find them by plain name.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

// The name is kept as a pointer, so it must outlive the log; the callers pass literals. Arguments
// are stored as machine words: a pointer is logged as its address, not with what it pointed to.
struct Call {
  const char* name;
  uintptr_t args[7];
};

Call calls[256];
int callCount = 0;

// Arguments that a call doesn't have are logged as 0. Once 256 calls are held, later ones are
// dropped until fakeVgiReset.
void record(const char* name, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0, uintptr_t d = 0,
            uintptr_t e = 0, uintptr_t f = 0, uintptr_t g = 0) {
  if (callCount < 256)
    calls[callCount++] = Call{name, {a, b, c, d, e, f, g}};
}

// The C-style cast takes pointers and integers alike. Negative values wrap, so an interval of -1
// is logged as a word with all bits set.
template <typename T>
uintptr_t w(T v) {
  return (uintptr_t)(v);
}

// Treats a caller's record as an array of machine words, so index 7 is byte 56 with 8-byte words.
// In a surface, word 3 holds the native window, 6 the EGL surface and 7 the FakeSurface; in a
// context, word 4 holds the GL context and 5 the FakeContext.
uintptr_t& word(void* record, int index) {
  return static_cast<uintptr_t*>(record)[index];
}

// Keeps the display because vgiWipeContext receives only the context, yet eglDestroyContext needs
// both.
struct FakeContext {
  EGLContext gl;
  EGLDisplay display;
};
// Zero-filled by vgiAllocNewSurface, so egl stays null until the window or pbuffer call fills it
// in.
struct FakeSurface {
  EGLSurface egl;
  intptr_t width, height;
  EGLDisplay display;
};

// When EGL_CONFIG_ID is given, EGL ignores the other criteria, so the default window bit does not
// narrow the choice. The result is null if nothing matches.
EGLConfig config4(EGLDisplay d) {
  const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
  EGLConfig c = nullptr;
  EGLint n = 0;
  eglChooseConfig(d, want, &c, 1, &n);
  return c;
}

// Context creation and binding act on the thread's current API, which may be the vector one when
// these functions are called. The member initialiser runs before the constructor body, so saved
// holds the caller's API and not the GL ES one just bound.
struct ApiBracket {
  EGLenum saved = eglQueryAPI();
  ApiBracket() { eglBindAPI(EGL_OPENGL_ES_API); }
  ~ApiBracket() { eglBindAPI(saved); }
};

// Checks names only, not values, and writes the error only on failure. A null list passes.
// EGL_WIDTH is accepted for a pbuffer but gives EGL_BAD_ATTRIBUTE for a window.
bool parseVgAttributes(const EGLint* a, bool window, EGLint* error) {
  for (; a && a[0] != EGL_NONE; a += 2) {
    const bool common = a[0] == EGL_VG_COLORSPACE || a[0] == EGL_VG_ALPHA_FORMAT;
    const bool own = window
                         ? a[0] == EGL_RENDER_BUFFER
                         : (a[0] == EGL_WIDTH || a[0] == EGL_HEIGHT || a[0] == EGL_LARGEST_PBUFFER);
    if (!common && !own) {
      *error = EGL_BAD_ATTRIBUTE;
      return false;
    }
  }
  return true;
}

}  // namespace

FAKE_API int fakeVgiCallCount(void) {
  return callCount;
}
FAKE_API const char* fakeVgiCallName(int i) {
  return i >= 0 && i < callCount ? calls[i].name : nullptr;
}
// An index out of range yields 0, just as an unused argument does, so compare the call count
// first.
FAKE_API uintptr_t fakeVgiCallArg(int i, int a) {
  return i >= 0 && i < callCount && a >= 0 && a < 7 ? calls[i].args[a] : 0;
}
// Old entries stay in the array but cannot be reached, because the readers stop at callCount.
FAKE_API void fakeVgiReset(void) {
  callCount = 0;
}

FAKE_API int vgiInitDisplay(void* display) {
  record("vgiInitDisplay", w(display));
  if (!display)
    return 0;
  // The record's own address serves as a non-zero mark that vgiCloseDisplay clears. The record
  // must be at least 95 words long.
  word(display, 94) = w(display);
  return 1;
}

FAKE_API void vgiCloseDisplay(void* display) {
  record("vgiCloseDisplay", w(display));
  if (display)
    word(display, 94) = 0;
}

FAKE_API int vgiInitContext(void* display, void* context, void* shareContext) {
  record("vgiInitContext", w(display), w(context), w(shareContext));
  if (!context)
    return 0;
  FakeContext* c = static_cast<FakeContext*>(calloc(1, sizeof(FakeContext)));
  if (!c)
    return 0;
  c->display = display;
  {
    // The inner block ends the bracket as soon as the context exists, which puts the caller's API
    // back.
    ApiBracket bracket;
    c->gl = eglCreateContext(display, config4(display), EGL_NO_CONTEXT, nullptr);
  }
  word(context, 4) = w(c->gl);
  word(context, 5) = w(c);
  return 1;
}

FAKE_API int vgiWipeContext(void* context) {
  record("vgiWipeContext", w(context));
  if (!context)
    return 0;
  FakeContext* c = reinterpret_cast<FakeContext*>(word(context, 5));
  // Word 5 is zeroed below, so wiping a context twice succeeds and does nothing the second time.
  if (!c)
    return 1;
  eglDestroyContext(c->display, c->gl);
  free(c);
  word(context, 5) = 0;
  return 1;
}

FAKE_API int vgiMakeCurrent(void* display, void* draw, void* read, void* context) {
  record("vgiMakeCurrent", w(display), w(draw), w(read), w(context));
  ApiBracket bracket;
  // One null argument is enough to turn the call into a release of whatever is current.
  if (!display || !draw || !read || !context) {
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return 1;
  }
  FakeSurface* ds = reinterpret_cast<FakeSurface*>(word(draw, 7));
  FakeSurface* rs = reinterpret_cast<FakeSurface*>(word(read, 7));
  FakeContext* c = reinterpret_cast<FakeContext*>(word(context, 5));
  if (ds && rs && c)
    eglMakeCurrent(display, ds->egl, rs->egl, c->gl);
  return 1;
}

// First of two steps: it hangs an empty FakeSurface on word 7, and the window or pbuffer call then
// gives it an EGL surface. The size stored here is the one vgiGetSurfaceDimensions reports later.
FAKE_API int vgiAllocNewSurface(uintptr_t a, void* surface, intptr_t width, intptr_t height,
                                uintptr_t e) {
  record("vgiAllocNewSurface", a, w(surface), w(width), w(height), e);
  if (!surface)
    return 0;
  FakeSurface* s = static_cast<FakeSurface*>(calloc(1, sizeof(FakeSurface)));
  if (!s)
    return 0;
  s->width = width;
  s->height = height;
  word(surface, 7) = w(s);
  return 1;
}

FAKE_API int vgiAllocWindowSurface(void* display, void* config, void* surface, intptr_t width,
                                   intptr_t height, const EGLint* attributes, EGLint* error) {
  record("vgiAllocWindowSurface", w(display), w(config), w(surface), w(width), w(height),
         w(attributes), w(error));
  FakeSurface* s = surface ? reinterpret_cast<FakeSurface*>(word(surface, 7)) : nullptr;
  // Without the earlier vgiAllocNewSurface there is nothing to fill in. The error pointer is
  // written unchecked, so it must not be null.
  if (!s)
    return (*error = EGL_BAD_PARAMETER, 0);
  s->display = display;
  if (!parseVgAttributes(attributes, true, error))
    return 0;
  ApiBracket bracket;
  // The attributes have been checked but are not passed on; the window itself comes from word 3,
  // which the caller must have set.
  s->egl = eglCreateWindowSurface(display, config4(display),
                                  static_cast<EGLNativeWindowType>(word(surface, 3)), nullptr);
  word(surface, 6) = w(s->egl);
  return 1;
}

FAKE_API int vgiAllocPBufferSurface(void* display, void* config, void* surface, intptr_t width,
                                    intptr_t height, const EGLint* attributes, EGLint* error) {
  record("vgiAllocPBufferSurface", w(display), w(config), w(surface), w(width), w(height),
         w(attributes), w(error));
  FakeSurface* s = surface ? reinterpret_cast<FakeSurface*>(word(surface, 7)) : nullptr;
  if (!s)
    return (*error = EGL_BAD_PARAMETER, 0);
  s->display = display;
  if (!parseVgAttributes(attributes, false, error))
    return 0;
  if (width < 1 || height < 1)
    return (*error = EGL_BAD_ATTRIBUTE, 0);
  // Unlike the window case the list is forwarded, since EGL takes the pbuffer's size from it; the
  // width and height arguments are only checked.
  s->egl = eglCreatePbufferSurface(display, config4(display), attributes);
  word(surface, 6) = w(s->egl);
  return 1;
}

// The EGL surface goes before the FakeSurface that names it. Clearing word 7 makes a second call
// return early.
FAKE_API void vgiDeleteSurfaceMem(void* display, uintptr_t b, void* surface) {
  record("vgiDeleteSurfaceMem", w(display), b, w(surface));
  FakeSurface* s = surface ? reinterpret_cast<FakeSurface*>(word(surface, 7)) : nullptr;
  if (!s)
    return;
  if (s->egl)
    eglDestroySurface(display, s->egl);
  free(s);
  word(surface, 7) = 0;
}

// Without a FakeSurface nothing is written, so the caller's initial values remain.
FAKE_API void vgiGetSurfaceDimensions(void* surface, int* width, int* height) {
  record("vgiGetSurfaceDimensions", w(surface), w(width), w(height));
  FakeSurface* s = surface ? reinterpret_cast<FakeSurface*>(word(surface, 7)) : nullptr;
  if (!s)
    return;
  if (width)
    *width = static_cast<int>(s->width);
  if (height)
    *height = static_cast<int>(s->height);
}

FAKE_API int vgiSwapBuffers(void* display, void* surface, uintptr_t c, intptr_t flag) {
  record("vgiSwapBuffers", w(display), w(surface), c, w(flag));
  // A zero flag returns before the flush, so nothing is flushed or presented.
  if (!display || !flag)
    return 0;
  zglAPI_glFlush();
  FakeSurface* s = surface ? reinterpret_cast<FakeSurface*>(word(surface, 7)) : nullptr;
  if (s) {
    ApiBracket bracket;
    eglSwapBuffers(display, s->egl);
  }
  return 1;
}

FAKE_API void vgiSwapInterval(uintptr_t a, void* surface, intptr_t interval) {
  record("vgiSwapInterval", a, w(surface), w(interval));
  ApiBracket bracket;
}

FAKE_API void vgiWaitVG(void) {
  record("vgiWaitVG");
  zglAPI_glFinish();
}

// From here on the functions only log their arguments, and those returning int answer 0.
FAKE_API void vgiProcessAllQueuedPrimitiveLists(uintptr_t a, uintptr_t b) {
  record("vgiProcessAllQueuedPrimitiveLists", a, b);
}
FAKE_API int vgiMapWindowSurface(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  record("vgiMapWindowSurface", a, b, c, d);
  return 0;
}
FAKE_API int vgiGetWindowSurfaceDimensions(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  record("vgiGetWindowSurfaceDimensions", a, b, c, d);
  return 0;
}
FAKE_API void vgiPreserveWindowSurfaceContents(uintptr_t a, uintptr_t b) {
  record("vgiPreserveWindowSurfaceContents", a, b);
}
FAKE_API int vgiSetWindowSurfaceClipRegion(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
  record("vgiSetWindowSurfaceClipRegion", a, b, c, d);
  return 0;
}
