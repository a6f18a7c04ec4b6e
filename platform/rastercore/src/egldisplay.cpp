// EGL displays, initialisation, configurations, errors and eglGetProcAddress.
#include <string.h>

#include <new>

#include "contextstate.h"
#include "eglinternal.h"
#include "procaddress.h"

namespace rc {
namespace {

// Records are added at the head by eglGetDisplay and never removed, so a display handle stays
// valid after eglTerminate and can be initialised again.
DisplayRecord* displays = nullptr;

bool anyDisplayInitialised() {
  for (DisplayRecord* d = displays; d; d = d->next)
    if (d->initialised)
      return true;
  return false;
}

// The first record of the API in the list that nothing holds; those still held (a
// surface bound, a context current) are marked to go once released.
template <typename Record, typename Held>
Record* firstReleasable(Record* list, Api api, Held held) {
  for (Record* r = list; r; r = r->next) {
    if (r->api != api)
      continue;
    if (!held(r))
      return r;
    // Marking a record again on a later scan changes nothing. The mark is what makes unbindSurface
    // or finishRelease free it at the last release.
    r->destroyed = 1;
  }
  return nullptr;
}

// eglTerminate's clean-up: the vector library's surfaces and contexts first (they own
// GL ES records of ours), then the display's own, then its vgi record. Releasing a
// vector surface or context destroys GL ES records of the same list (its pbuffer, its
// context), so each release starts again from the head of the list.
void releaseDisplayObjects(DisplayRecord* d) {
  const VgiFunctions* v = d->vgInitialised ? vgi() : nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    const Api api = pass == 0 ? Api::Vg : Api::GlEs;
    // The loop ends when only held surfaces of this API remain, all of them marked by then. Each
    // one returned is unlinked before the next search, so the scan always makes progress.
    while (SurfaceRecord* s = firstReleasable(
               d->surfaces, api, [](const SurfaceRecord* r) { return r->bindCount != 0; })) {
      unlinkSurface(s);
      destroySurfaceRecord(s);
    }
    while (ContextRecord* c = firstReleasable(
               d->contexts, api, [](const ContextRecord* r) { return r->current != 0; })) {
      unlinkContext(c);
      destroyContextRecord(c);
    }
  }
  if (v && d->vgInitialised) {
    callVgi(v->closeDisplay, d);
    // Cleared so that vgiFor runs initDisplay again if the display is used after a new
    // eglInitialize.
    d->vgInitialised = 0;
  }
}

}  // namespace

// Error code, bound API and current contexts are per thread, so a failure on one thread is not
// seen by eglGetError on another.
ThreadState& thread() {
  static thread_local ThreadState state;
  return state;
}

// Compares the handle with the list entries and never dereferences it, so a stale or foreign
// handle simply gives NULL.
DisplayRecord* findDisplay(EGLDisplay handle) {
  for (DisplayRecord* d = displays; d; d = d->next)
    if (d == handle)
      return d;
  return nullptr;
}

// Tells the two failures apart: EGL_BAD_DISPLAY for an unknown handle, EGL_NOT_INITIALIZED for a
// known one before eglInitialize or after eglTerminate.
DisplayRecord* initialisedDisplay(EGLDisplay handle) {
  DisplayRecord* d = findDisplay(handle);
  if (!d)
    return fail<DisplayRecord*>(EGL_BAD_DISPLAY, nullptr);
  if (!d->initialised)
    return fail<DisplayRecord*>(EGL_NOT_INITIALIZED, nullptr);
  return d;
}

// Starts the library on a display's first vector use. If initDisplay fails the flag stays clear,
// so the next call tries again.
const VgiFunctions* vgiFor(DisplayRecord* d) {
  const VgiFunctions* v = vgi();
  if (!v)
    return nullptr;
  if (!d->vgInitialised) {
    if (!callVgi(v->initDisplay, d))
      return nullptr;
    d->vgInitialised = 1;
  }
  return v;
}

}  // namespace rc

using namespace rc;

extern "C" {

EGLint eglGetError(void) {
  if (callLogOn())
    logCall("eglGetError");
  // Reading resets the error, so a second call in a row returns EGL_SUCCESS.
  const EGLint e = thread().error;
  thread().error = EGL_SUCCESS;
  return e;
}

EGLDisplay eglGetDisplay(EGLNativeDisplayType native) {
  if (callLogOn())
    logCall("eglGetDisplay", native);
  thread().error = EGL_SUCCESS;
  // The same native display gives the same handle each time, as EGL requires.
  for (DisplayRecord* d = displays; d; d = d->next)
    if (d->native == native)
      return d;
  DisplayRecord* d = new (std::nothrow) DisplayRecord{};
  if (!d)
    return fail(EGL_BAD_ALLOC, EGL_NO_DISPLAY);
  d->magic = kDisplayMagic;
  d->native = native;
  d->next = displays;
  displays = d;
  return d;
}

EGLBoolean eglInitialize(EGLDisplay dpy, EGLint* major, EGLint* minor) {
  if (callLogOn())
    logCall("eglInitialize", dpy, major, minor);
  DisplayRecord* d = findDisplay(dpy);
  if (!d)
    return fail(EGL_BAD_DISPLAY, EGL_FALSE);
  // Initialisation is a flag, not a count: repeated calls skip the matching and still report 1.4,
  // and a single eglTerminate undoes them all.
  if (!d->initialised) {
    const EGLDisplay mesa = mesaDisplay();
    if (mesa == EGL_NO_DISPLAY || !matchConfigs(mesa))
      return fail(EGL_NOT_INITIALIZED, EGL_FALSE);
    d->initialised = 1;
  }
  if (major)
    *major = 1;
  if (minor)
    *minor = 4;
  return succeed(EGL_TRUE);
}

EGLBoolean eglTerminate(EGLDisplay dpy) {
  if (callLogOn())
    logCall("eglTerminate", dpy);
  DisplayRecord* d = findDisplay(dpy);
  if (!d)
    return fail(EGL_BAD_DISPLAY, EGL_FALSE);
  // Terminating a display that is not initialised succeeds and changes nothing.
  if (d->initialised) {
    releaseDisplayObjects(d);
    freeDriverScreen(d);
    d->d3dm = D3DMCallbacks{};
    d->initialised = 0;
    // One Mesa display serves all records, so it stays while another is initialised or this thread
    // still has a context current. The configuration table holds Mesa handles that end with that
    // display, so both are dropped together and the next eglInitialize matches afresh.
    if (!anyDisplayInitialised() && !thread().currentGl && !thread().currentVg) {
      mesaReleaseDisplay();
      forgetConfigs();
    }
  }
  return succeed(EGL_TRUE);
}

const char* eglQueryString(EGLDisplay dpy, EGLint name) {
  if (callLogOn())
    logCall("eglQueryString", dpy, name);
  if (!initialisedDisplay(dpy))
    return nullptr;
  thread().error = EGL_SUCCESS;
  switch (name) {
    case EGL_VENDOR:
      return "rastercore";
    case EGL_VERSION:
      return "1.4 rastercore";
    case EGL_EXTENSIONS:
      return "";
    case EGL_CLIENT_APIS:
      return "OpenGL_ES OpenVG";
    default:
      return fail<const char*>(EGL_BAD_PARAMETER, nullptr);
  }
}

EGLBoolean eglGetConfigs(EGLDisplay dpy, EGLConfig* configs, EGLint size, EGLint* count) {
  if (callLogOn())
    logCall("eglGetConfigs", dpy, configs, size, count);
  if (!initialisedDisplay(dpy))
    return EGL_FALSE;
  if (!count)
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  int n = configCount();
  if (configs) {
    // With 5 configurations offered, a size of 3 stores 3 and a size of -1 stores none; a NULL
    // array just reports 5.
    n = size < n ? (size > 0 ? size : 0) : n;
    for (int i = 0; i < n; ++i)
      configs[i] = configHandle(configAt(i));
  }
  *count = n;
  return succeed(EGL_TRUE);
}

EGLBoolean eglChooseConfig(EGLDisplay dpy, const EGLint* attributes, EGLConfig* configs,
                           EGLint size, EGLint* count) {
  if (callLogOn())
    logCall("eglChooseConfig", dpy, attributes, configs, size, count);
  if (!initialisedDisplay(dpy))
    return EGL_FALSE;
  if (!count)
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  const Config* found[16];
  int n = 0;
  EGLint error = EGL_SUCCESS;
  // The limit of 16 is the length of `found`, so a size of 20 is cut to 16. With a NULL `configs`
  // no results are collected and only the count is asked for.
  const int capacity = configs ? (size < 16 ? size : 16) : 0;
  if (!chooseConfigs(attributes, configs ? found : nullptr, capacity, &n, &error))
    return fail(error, EGL_FALSE);
  for (int i = 0; configs && i < n; ++i)
    configs[i] = configHandle(found[i]);
  *count = n;
  return succeed(EGL_TRUE);
}

EGLBoolean eglGetConfigAttrib(EGLDisplay dpy, EGLConfig config, EGLint attribute, EGLint* value) {
  if (callLogOn())
    logCall("eglGetConfigAttrib", dpy, config, attribute, value);
  if (!initialisedDisplay(dpy))
    return EGL_FALSE;
  const Config* c = findConfig(config);
  if (!c)
    return fail(EGL_BAD_CONFIG, EGL_FALSE);
  EGLint v = 0;
  if (!configAttribute(*c, attribute, &v))
    return fail(EGL_BAD_ATTRIBUTE, EGL_FALSE);
  return storeQueryAnswer(v, value);
}

__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name) {
  if (callLogOn())
    logCall("eglGetProcAddress", name);
  return name ? findProcAddress(name) : nullptr;
}

}  // extern "C"
