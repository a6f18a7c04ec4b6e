// EGL surfaces: window surfaces (a Mesa pbuffer of the window's size whose frames are
// copied into the native window at each swap), pbuffers, queries and swapping.
#include <stdlib.h>

#include <new>

#include "contextstate.h"
#include "eglinternal.h"
#include "nativewindow.h"

namespace rc {
namespace {

// Creates, queries, swaps and destroys EGL surfaces, each held in a SurfaceRecord whose address is
// its handle. A create call checks the display, the configuration and the attribute list in that
// order, fills a record, and links it to the display only once its drawing surface exists. Later
// calls look the handle up in that list before they touch the record. A GL ES window surface draws
// into a Mesa pbuffer, and a swap reads the frame back and copies it to the window. Surfaces of
// the vector API are handed to the vector library, which calls back into these entry points for
// its own GL ES surface.
struct SurfaceAttributes {
  EGLint width = 0;
  EGLint height = 0;
  EGLint largestPbuffer = EGL_FALSE;
  EGLint vgColorspace = EGL_VG_COLORSPACE_sRGB;
  EGLint vgAlphaFormat = EGL_VG_ALPHA_FORMAT_NONPRE;
};

// The vector API's colour space and alpha format: EGL's values only.
bool knownVgValue(EGLint attribute, EGLint value) {
  // An attribute other than EGL_VG_COLORSPACE is judged as an alpha format, so callers pass only
  // these two names.
  if (attribute == EGL_VG_COLORSPACE)
    return value == EGL_VG_COLORSPACE_sRGB || value == EGL_VG_COLORSPACE_LINEAR;
  return value == EGL_VG_ALPHA_FORMAT_NONPRE || value == EGL_VG_ALPHA_FORMAT_PRE;
}

// Reads EGL_VG_COLORSPACE or EGL_VG_ALPHA_FORMAT; false with EGL_BAD_ATTRIBUTE for a
// value EGL does not define.
bool parseVgAttribute(const EGLint* a, SurfaceAttributes* out, EGLint* error) {
  // `a` points at one name and value pair. The value is checked before the store, so a refused
  // value leaves `out` as it was.
  if (!knownVgValue(a[0], a[1]))
    return (*error = EGL_BAD_ATTRIBUTE, false);
  (a[0] == EGL_VG_COLORSPACE ? out->vgColorspace : out->vgAlphaFormat) = a[1];
  return true;
}

// A linear colour space or premultiplied alpha only on configurations that offer them.
bool configSuitsVgAttributes(const Config* c, const SurfaceAttributes& a) {
  // The defaults, sRGB and non-premultiplied, pass on any configuration. Each of the other two
  // values needs its own bit in surfaceType, and callers turn false into EGL_BAD_MATCH.
  if (a.vgColorspace == EGL_VG_COLORSPACE_LINEAR &&
      !(c->surfaceType & EGL_VG_COLORSPACE_LINEAR_BIT))
    return false;
  return a.vgAlphaFormat != EGL_VG_ALPHA_FORMAT_PRE ||
         (c->surfaceType & EGL_VG_ALPHA_FORMAT_PRE_BIT);
}

// Walks name and value pairs up to EGL_NONE, so a list that is not NULL must end with it. A NULL
// or empty list keeps the defaults, and when a name comes twice the later value wins.
bool parseWindowAttributes(const EGLint* a, SurfaceAttributes* out, EGLint* error) {
  for (; a && a[0] != EGL_NONE; a += 2) {
    switch (a[0]) {
      case EGL_RENDER_BUFFER:
        // Both values are legal but neither is stored: drawing goes to the pbuffer either way, and
        // eglQuerySurface answers EGL_BACK_BUFFER.
        if (a[1] != EGL_BACK_BUFFER && a[1] != EGL_SINGLE_BUFFER)
          return (*error = EGL_BAD_ATTRIBUTE, false);
        break;
      case EGL_VG_COLORSPACE:
      case EGL_VG_ALPHA_FORMAT:
        if (!parseVgAttribute(a, out, error))
          return false;
        break;
      default:
        *error = EGL_BAD_ATTRIBUTE;
        return false;
    }
  }
  return true;
}

// Walks the list as parseWindowAttributes does, but also takes the size, which stays 0 by 0 when
// the list names none. An unknown name ends the walk at once with EGL_BAD_ATTRIBUTE, ahead of the
// check on the size.
bool parsePbufferAttributes(const EGLint* a, SurfaceAttributes* out, EGLint* error) {
  for (; a && a[0] != EGL_NONE; a += 2) {
    switch (a[0]) {
      case EGL_WIDTH:
        out->width = a[1];
        break;
      case EGL_HEIGHT:
        out->height = a[1];
        break;
      case EGL_LARGEST_PBUFFER:
        out->largestPbuffer = a[1];
        break;
      case EGL_VG_COLORSPACE:
      case EGL_VG_ALPHA_FORMAT:
        if (!parseVgAttribute(a, out, error))
          return false;
        break;
      case EGL_TEXTURE_FORMAT:
      case EGL_TEXTURE_TARGET:
        // No configuration binds to textures.
        if (a[1] != EGL_NO_TEXTURE)
          return (*error = EGL_BAD_MATCH, false);
        break;
      case EGL_MIPMAP_TEXTURE:
        break;
      default:
        *error = EGL_BAD_ATTRIBUTE;
        return false;
    }
  }
  // The sign is checked after the loop, so only the last value of a repeated name counts:
  // EGL_WIDTH -1 followed by EGL_WIDTH 64 passes as 64. Zero is accepted.
  if (out->width < 0 || out->height < 0)
    return (*error = EGL_BAD_PARAMETER, false);
  return true;
}

// The configuration behind a handle when it makes surfaces of the kind: NULL with
// EGL_BAD_CONFIG for a stranger, EGL_BAD_MATCH for a configuration without the kind.
const Config* configForSurface(EGLConfig handle, EGLint surfaceBit) {
  const Config* c = findConfig(handle);
  if (!c)
    return fail(EGL_BAD_CONFIG, c);
  if (!(c->surfaceType & surfaceBit))
    return fail(EGL_BAD_MATCH, static_cast<const Config*>(nullptr));
  return c;
}

// Returns NULL without recording an error, which is left to the caller. The record is not in the
// display's list yet, so until linkSurface a plain delete is enough to drop it.
SurfaceRecord* newSurfaceRecord(DisplayRecord* d, const Config* c, SurfaceKind kind,
                                const SurfaceAttributes& a) {
  // The braces zero the whole record, so the Mesa surface, bindCount, destroyed, driverWindow and
  // mipmapLevel start empty without being set below.
  SurfaceRecord* s = new (std::nothrow) SurfaceRecord{};
  if (!s)
    return nullptr;
  s->magic = kSurfaceMagic;
  s->display = d;
  s->kind = kind;
  s->config = c;
  // While a vgi call runs this gives Api::GlEs even if OpenVG is bound. The surface that the
  // vector library makes from inside createVgSurface therefore gets a Mesa pbuffer instead of
  // entering the library again.
  s->api = creationApi();
  s->width = a.width;
  s->height = a.height;
  s->largestPbuffer = a.largestPbuffer;
  s->vgColorspace = a.vgColorspace;
  s->vgAlphaFormat = a.vgAlphaFormat;
  s->swapBehavior = EGL_BUFFER_PRESERVED;
  s->multisampleResolve = EGL_MULTISAMPLE_RESOLVE_DEFAULT;
  s->swapInterval = 1;
  return s;
}

// Pushes the record at the head of the list. From here on findSurface can see it, so it must be
// complete by now.
EGLSurface linkSurface(DisplayRecord* d, SurfaceRecord* s) {
  s->next = d->surfaces;
  d->surfaces = s;
  return succeed<EGLSurface>(s);
}

// The Mesa pbuffer behind a GL ES surface of ours.
bool makeMesaSurface(SurfaceRecord* s) {
  // Width and height must be final before this call, since the pbuffer takes its size from the
  // record.
  const EGLint attributes[] = {EGL_WIDTH, static_cast<EGLint>(s->width), EGL_HEIGHT,
                               static_cast<EGLint>(s->height), EGL_NONE};
  s->mesa = mesaEgl().CreatePbufferSurface(mesaDisplay(), s->config->mesa, attributes);
  return s->mesa != EGL_NO_SURFACE;
}

// A vector-library surface: its record goes to the library, which makes its own GL ES
// surface through us.
EGLSurface createVgSurface(DisplayRecord* d, SurfaceRecord* s, const EGLint* attributes,
                           bool window) {
  // Two steps: allocNewSurface sets up the library's part of the record, then the window or
  // pbuffer call makes the drawing surface. If the first fails only the record is freed; if the
  // second fails deleteSurfaceMem has to undo the first while the record still exists.
  const VgiFunctions* v = vgiFor(d);
  if (!v || !callVgi(v->allocNewSurface, 0, s, s->width, s->height, 0)) {
    delete s;
    return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
  }
  // Starts as success so that a library failure that sets no error can be told apart, and is then
  // reported as EGL_BAD_ALLOC.
  EGLint error = EGL_SUCCESS;
  const Config* c = s->config;
  // The size comes from the record, where an oversized pbuffer is already clamped, while
  // `attributes` is the application's list unchanged.
  const int made = window ? callVgi(v->allocWindowSurface, d, configHandle(c), s, s->width,
                                    s->height, attributes, &error)
                          : callVgi(v->allocPBufferSurface, d, configHandle(c), s, s->width,
                                    s->height, attributes, &error);
  if (!made) {
    callVgi(v->deleteSurfaceMem, d, 0, s);
    delete s;
    return fail(error != EGL_SUCCESS ? error : EGL_BAD_ALLOC, EGL_NO_SURFACE);
  }
  return linkSurface(d, s);
}

// Gives a new record its drawing surface, the vector library's or a Mesa pbuffer, and
// links it to the display; frees the record when that fails.
EGLSurface finishSurface(DisplayRecord* d, SurfaceRecord* s, const EGLint* attributes, bool vg,
                         bool window) {
  // Takes over the record: on failure it is already deleted, so the caller must not touch it after
  // this call.
  if (vg)
    return createVgSurface(d, s, attributes, window);
  if (!makeMesaSurface(s)) {
    delete s;
    return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
  }
  return linkSurface(d, s);
}

// A window takes one surface of each API: the vector library's surface makes its own
// GL ES surface on the same window.
bool windowInUse(DisplayRecord* d, EGLNativeWindowType w, Api api) {
  // The new record is not linked yet, so it cannot find itself here. Records marked destroyed are
  // skipped, which lets a window take a new surface while its old one is still bound to a context.
  for (SurfaceRecord* s = d->surfaces; s; s = s->next)
    if (s->kind == SurfaceKind::Window && s->api == api && s->nativeWindow == w && !s->destroyed)
      return true;
  return false;
}

// The size of a native window: ours, or a driver window through its callbacks.
bool nativeWindowSize(DisplayRecord* d, EGLNativeWindowType w, SurfaceRecord* s) {
  // Our own windows are tried first. Any other handle needs the display's driver callbacks and a
  // yes from isValid before its size is asked for.
  if (rcNativeWindow* ours = findNativeWindow(w)) {
    s->width = rcNativeWindowWidth(ours);
    s->height = rcNativeWindowHeight(ours);
    return true;
  }
  void* handle = reinterpret_cast<void*>(w);
  if (!d->d3dm.isValid || !handle || !d->d3dm.isValid(handle))
    return false;
  int32_t width = 0, height = 0;
  d->d3dm.getSize(handle, &width, &height);
  // A driver window must measure 1 to 4096 each way: 4096 by 4096 passes, 0 by 480 does not. Both
  // sizes start at 0, so a callback that writes nothing is refused too.
  if (width < 1 || height < 1 || width > 4096 || height > 4096)
    return false;
  s->width = width;
  s->height = height;
  s->driverWindow = 1;
  return true;
}

// The frame is read through the context current on this thread, so the surface has to be that
// context's draw surface. Swapping a pbuffer succeeds and copies nothing.
EGLBoolean swapGlEsSurface(SurfaceRecord* s) {
  ContextRecord* c = currentGlContext();
  if (!c || c->draw != s)
    return fail(EGL_BAD_SURFACE, EGL_FALSE);
  if (s->kind == SurfaceKind::Window)
    presentWindowSurface(s);
  return succeed(EGL_TRUE);
}

}  // namespace

SurfaceRecord* findSurface(DisplayRecord* d, EGLSurface handle) {
  return d ? findInList(d->surfaces, handle) : nullptr;
}

// initialisedDisplay has already recorded the error when the display is refused. A surface marked
// destroyed counts as unknown, so it gives EGL_BAD_SURFACE although its record still exists.
SurfaceRecord* surfaceOnDisplay(EGLDisplay display, EGLSurface handle) {
  DisplayRecord* d = initialisedDisplay(display);
  if (!d)
    return nullptr;
  SurfaceRecord* s = findSurface(d, handle);
  return s ? s : fail(EGL_BAD_SURFACE, s);
}

// Must come before destroySurfaceRecord, because it reads the record's display and next link.
void unlinkSurface(SurfaceRecord* s) {
  unlinkFromList(&s->display->surfaces, s);
}

// The library is given the record itself, so its part goes first and the delete comes last. The
// caller has unlinked the record beforehand; otherwise the display's list would keep a dangling
// pointer.
void destroySurfaceRecord(SurfaceRecord* s) {
  if (s->api == Api::Vg)
    if (const VgiFunctions* v = vgi())
      callVgi(v->deleteSurfaceMem, s->display, 0, s);
  if (s->mesa != EGL_NO_SURFACE)
    mesaEgl().DestroySurface(mesaDisplay(), s->mesa);
  delete s;
}

// Needs a current context. The framebuffer binding and the pack alignment belong to the
// application, so both are saved, changed for the read and put back.
void readDrawBuffer(int width, int height, int bytesPerPixel, void* out) {
  const MesaGl& gl = mesaGl();
  GLint framebuffer = 0, alignment = 4;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
  gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  if (framebuffer)
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  // Alignment 2 keeps 16-bit rows tight: 3 pixels take 6 bytes, which alignment 4 would pad to 8.
  // RGBA rows are multiples of 4 already.
  gl.glPixelStorei(GL_PACK_ALIGNMENT, bytesPerPixel == 2 ? 2 : 4);
  if (bytesPerPixel == 2)
    gl.glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out);
  else
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
  gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  if (framebuffer)
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(framebuffer));
}

// Runs on the thread where the surface is current, as both glFinish and the read act on the
// current context. Drawing is finished before the pixels are fetched.
void presentWindowSurface(SurfaceRecord* s) {
  syncPendingStorage();
  mesaGl().glFinish();
  const int bpp = bytesPerPixel(*s->config);
  // The casts make the product size_t arithmetic rather than int. A 640 by 480 surface at 2 bytes
  // per pixel needs 614400 bytes.
  const size_t size = static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * bpp;
  void* frame = malloc(size);
  if (!frame)
    return;
  readDrawBuffer(static_cast<int>(s->width), static_cast<int>(s->height), bpp, frame);
  // The window is looked up again for each frame instead of keeping a pointer from creation. If it
  // is neither ours nor a driver window, the frame is dropped.
  if (rcNativeWindow* w = findNativeWindow(s->nativeWindow))
    presentToWindow(w, frame, bpp);
  else if (s->driverWindow)
    presentDriverWindow(s->display, s, frame, bpp);
  free(frame);
}

}  // namespace rc

using namespace rc;

extern "C" {

EGLSurface eglCreateWindowSurface(EGLDisplay dpy, EGLConfig config, EGLNativeWindowType window,
                                  const EGLint* attributes) {
  if (callLogOn())
    logCall("eglCreateWindowSurface", dpy, config, window, attributes);
  DisplayRecord* d = initialisedDisplay(dpy);
  if (!d)
    return EGL_NO_SURFACE;
  const Config* c = configForSurface(config, EGL_WINDOW_BIT);
  if (!c)
    return EGL_NO_SURFACE;
  SurfaceAttributes a;
  EGLint error = EGL_SUCCESS;
  if (!parseWindowAttributes(attributes, &a, &error))
    return fail(error, EGL_NO_SURFACE);
  if (!configSuitsVgAttributes(c, a))
    return fail(EGL_BAD_MATCH, EGL_NO_SURFACE);
  const bool vg = creationApi() == Api::Vg;
  if (vg && !(c->renderableType & EGL_OPENVG_BIT))
    return fail(EGL_BAD_MATCH, EGL_NO_SURFACE);
  SurfaceRecord* s = newSurfaceRecord(d, c, SurfaceKind::Window, a);
  if (!s)
    return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
  // Set before finishSurface, because the vector library reads the window from the record.
  s->nativeWindow = window;
  if (!nativeWindowSize(d, window, s)) {
    delete s;
    return fail(EGL_BAD_NATIVE_WINDOW, EGL_NO_SURFACE);
  }
  // Compares within one API, so the GL ES surface that the vector library makes on the same window
  // is not refused because of the OpenVG one.
  if (windowInUse(d, window, s->api)) {
    delete s;
    return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
  }
  return finishSurface(d, s, attributes, vg, true);
}

EGLSurface eglCreatePbufferSurface(EGLDisplay dpy, EGLConfig config, const EGLint* attributes) {
  if (callLogOn())
    logCall("eglCreatePbufferSurface", dpy, config, attributes);
  DisplayRecord* d = initialisedDisplay(dpy);
  if (!d)
    return EGL_NO_SURFACE;
  const Config* c = configForSurface(config, EGL_PBUFFER_BIT);
  if (!c)
    return EGL_NO_SURFACE;
  SurfaceAttributes a;
  EGLint error = EGL_SUCCESS;
  if (!parsePbufferAttributes(attributes, &a, &error))
    return fail(error, EGL_NO_SURFACE);
  if (!configSuitsVgAttributes(c, a))
    return fail(EGL_BAD_MATCH, EGL_NO_SURFACE);
  // Each side is clamped by itself, before the record copies the size. With EGL_LARGEST_PBUFFER
  // set, 5000 by 3000 becomes 4096 by 3000; without it the call fails.
  if (a.width > 4096 || a.height > 4096) {
    if (!a.largestPbuffer)
      return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
    a.width = a.width > 4096 ? 4096 : a.width;
    a.height = a.height > 4096 ? 4096 : a.height;
  }
  const bool vg = creationApi() == Api::Vg;
  if (vg && !(c->renderableType & EGL_OPENVG_BIT))
    return fail(EGL_BAD_MATCH, EGL_NO_SURFACE);
  SurfaceRecord* s = newSurfaceRecord(d, c, SurfaceKind::Pbuffer, a);
  if (!s)
    return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
  return finishSurface(d, s, attributes, vg, false);
}

EGLSurface eglCreatePixmapSurface(EGLDisplay dpy, EGLConfig config, EGLNativePixmapType pixmap,
                                  const EGLint* attributes) {
  if (callLogOn())
    logCall("eglCreatePixmapSurface", dpy, config, pixmap, attributes);
  if (!initialisedDisplay(dpy))
    return EGL_NO_SURFACE;
  // The lookup only chooses the error: EGL_BAD_CONFIG for an unknown handle, EGL_BAD_MATCH for a
  // real configuration.
  const Config* c = findConfig(config);
  if (!c)
    return fail(EGL_BAD_CONFIG, EGL_NO_SURFACE);
  // No configuration renders into native pixmaps.
  return fail(EGL_BAD_MATCH, EGL_NO_SURFACE);
}

EGLSurface eglCreatePbufferFromClientBuffer(EGLDisplay dpy, EGLenum type, EGLClientBuffer buffer,
                                            EGLConfig config, const EGLint* attributes) {
  if (callLogOn())
    logCall("eglCreatePbufferFromClientBuffer", dpy, type, buffer, config, attributes);
  if (!initialisedDisplay(dpy))
    return EGL_NO_SURFACE;
  if (!findConfig(config))
    return fail(EGL_BAD_CONFIG, EGL_NO_SURFACE);
  return fail(EGL_BAD_PARAMETER, EGL_NO_SURFACE);
}

EGLBoolean eglDestroySurface(EGLDisplay dpy, EGLSurface surface) {
  if (callLogOn())
    logCall("eglDestroySurface", dpy, surface);
  SurfaceRecord* s = surfaceOnDisplay(dpy, surface);
  if (!s)
    return EGL_FALSE;
  // Freeing a bound surface would leave a context pointing at freed memory. A marked record stays
  // in the list but findInList skips it, so a second eglDestroySurface on the handle gives
  // EGL_BAD_SURFACE.
  if (s->bindCount) {
    s->destroyed = 1;  // goes when no current context binds it
  } else {
    unlinkSurface(s);
    destroySurfaceRecord(s);
  }
  return succeed(EGL_TRUE);
}

EGLBoolean eglQuerySurface(EGLDisplay dpy, EGLSurface surface, EGLint attribute, EGLint* value) {
  if (callLogOn())
    logCall("eglQuerySurface", dpy, surface, attribute, value);
  SurfaceRecord* s = surfaceOnDisplay(dpy, surface);
  if (!s)
    return EGL_FALSE;
  EGLint v = 0;
  switch (attribute) {
    case EGL_WIDTH:
    case EGL_HEIGHT: {
      // The record's size is the starting value, so it remains the answer for a vector surface
      // when the library is not there to be asked.
      int width = static_cast<int>(s->width), height = static_cast<int>(s->height);
      if (s->api == Api::Vg)
        if (const VgiFunctions* f = vgi())
          callVgi(f->getSurfaceDimensions, s, &width, &height);
      v = attribute == EGL_WIDTH ? width : height;
      break;
    }
    case EGL_CONFIG_ID:
      v = s->config->id;
      break;
    case EGL_LARGEST_PBUFFER:
      v = s->largestPbuffer;
      break;
    case EGL_TEXTURE_FORMAT:
    case EGL_TEXTURE_TARGET:
      v = EGL_NO_TEXTURE;
      break;
    case EGL_MIPMAP_TEXTURE:
      v = EGL_FALSE;
      break;
    case EGL_MIPMAP_LEVEL:
      v = s->mipmapLevel;
      break;
    case EGL_RENDER_BUFFER:
      v = EGL_BACK_BUFFER;
      break;
    case EGL_SWAP_BEHAVIOR:
      v = s->swapBehavior;
      break;
    case EGL_MULTISAMPLE_RESOLVE:
      v = s->multisampleResolve;
      break;
    case EGL_HORIZONTAL_RESOLUTION:
    case EGL_VERTICAL_RESOLUTION:
    case EGL_PIXEL_ASPECT_RATIO:
      v = EGL_UNKNOWN;
      break;
    case EGL_VG_COLORSPACE:
      v = s->vgColorspace;
      break;
    case EGL_VG_ALPHA_FORMAT:
      v = s->vgAlphaFormat;
      break;
    default:
      // An unknown attribute is reported before `value` is looked at, so it gives
      // EGL_BAD_ATTRIBUTE even when `value` is NULL.
      return fail(EGL_BAD_ATTRIBUTE, EGL_FALSE);
  }
  return storeQueryAnswer(v, value);
}

EGLBoolean eglSurfaceAttrib(EGLDisplay dpy, EGLSurface surface, EGLint attribute, EGLint value) {
  if (callLogOn())
    logCall("eglSurfaceAttrib", dpy, surface, attribute, value);
  SurfaceRecord* s = surfaceOnDisplay(dpy, surface);
  if (!s)
    return EGL_FALSE;
  switch (attribute) {
    case EGL_MIPMAP_LEVEL:
      s->mipmapLevel = value;
      break;
    case EGL_SWAP_BEHAVIOR:
      if (value != EGL_BUFFER_PRESERVED && value != EGL_BUFFER_DESTROYED)
        return fail(EGL_BAD_PARAMETER, EGL_FALSE);
      s->swapBehavior = value;
      break;
    case EGL_MULTISAMPLE_RESOLVE:
      // Only the default is accepted, and the record holds it from creation, so there is nothing
      // to store.
      if (value != EGL_MULTISAMPLE_RESOLVE_DEFAULT)
        return fail(EGL_BAD_MATCH, EGL_FALSE);
      break;
    default:
      return fail(EGL_BAD_ATTRIBUTE, EGL_FALSE);
  }
  return succeed(EGL_TRUE);
}

EGLBoolean eglBindTexImage(EGLDisplay dpy, EGLSurface surface, EGLint buffer) {
  if (callLogOn())
    logCall("eglBindTexImage", dpy, surface, buffer);
  if (!surfaceOnDisplay(dpy, surface))
    return EGL_FALSE;
  return fail(EGL_BAD_MATCH, EGL_FALSE);  // no surface has a texture format
}

EGLBoolean eglReleaseTexImage(EGLDisplay dpy, EGLSurface surface, EGLint buffer) {
  if (callLogOn())
    logCall("eglReleaseTexImage", dpy, surface, buffer);
  if (!surfaceOnDisplay(dpy, surface))
    return EGL_FALSE;
  return fail(EGL_BAD_MATCH, EGL_FALSE);
}

EGLBoolean eglSwapInterval(EGLDisplay dpy, EGLint interval) {
  if (callLogOn())
    logCall("eglSwapInterval", dpy, interval);
  DisplayRecord* d = initialisedDisplay(dpy);
  if (!d)
    return EGL_FALSE;
  // The interval belongs to the draw surface of the context current for the bound API, so that
  // context must exist and be on this display.
  const bool vg = thread().api == EGL_OPENVG_API;
  ContextRecord* c = vg ? thread().currentVg : thread().currentGl;
  if (!c || c->display != d)
    return fail(EGL_BAD_CONTEXT, EGL_FALSE);
  if (!c->draw)
    return fail(EGL_BAD_SURFACE, EGL_FALSE);
  // The record keeps 0 or 1: -3 becomes 0 and 5 becomes 1. The vector library below gets the value
  // as passed.
  c->draw->swapInterval = interval < 0 ? 0 : (interval > 1 ? 1 : interval);
  if (vg)
    if (const VgiFunctions* v = vgi())
      callVgi(v->swapInterval, 0, c->draw, interval);
  return succeed(EGL_TRUE);
}

EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface) {
  if (callLogOn())
    logCall("eglSwapBuffers", dpy, surface);
  SurfaceRecord* s = surfaceOnDisplay(dpy, surface);
  if (!s)
    return EGL_FALSE;
  // The surface's own API decides, not the one bound to the thread. The vector library's own GL ES
  // surface therefore takes this path even while OpenVG is bound.
  if (s->api == Api::GlEs)
    return swapGlEsSurface(s);
  const VgiFunctions* v = vgi();
  if (!v || !callVgi(v->swapBuffers, s->display, s, 0, 1))
    return fail(EGL_BAD_SURFACE, EGL_FALSE);
  return succeed(EGL_TRUE);
}

EGLBoolean eglCopyBuffers(EGLDisplay dpy, EGLSurface surface, EGLNativePixmapType target) {
  if (callLogOn())
    logCall("eglCopyBuffers", dpy, surface, target);
  if (!surfaceOnDisplay(dpy, surface))
    return EGL_FALSE;
  return fail(EGL_BAD_NATIVE_PIXMAP, EGL_FALSE);  // no native pixmaps exist here
}

}  // extern "C"
