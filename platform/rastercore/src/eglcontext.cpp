// EGL contexts, the client API binding and making current.
#include <new>

#include "contextstate.h"
#include "eglinternal.h"

namespace rc {
namespace {

// Returns a reference so that releaseCurrent can clear the slot through it. The two APIs have
// separate slots, so a thread can have a GL ES and a vector context current together.
ContextRecord*& currentSlot(Api api) {
  return api == Api::Vg ? thread().currentVg : thread().currentGl;
}

Api boundApi() {
  return thread().api == EGL_OPENVG_API ? Api::Vg : Api::GlEs;
}

// Drops one binding. A surface marked destroyed while bound stays in its display's list until the
// last binding goes, and is unlinked and freed here.
void unbindSurface(SurfaceRecord* s) {
  if (!s || !s->bindCount)
    return;
  if (--s->bindCount == 0 && s->destroyed) {
    unlinkSurface(s);
    destroySurfaceRecord(s);
  }
}

// Bookkeeping once a context stopped being current on this thread.
void finishRelease(ContextRecord* c) {
  // The surfaces are copied out and the fields cleared first, since unbinding may free the
  // surfaces. The context itself may be freed at the end, so a caller must not rely on `c`
  // afterwards.
  SurfaceRecord* draw = c->draw;
  SurfaceRecord* read = c->read;
  c->draw = c->read = nullptr;
  c->current = 0;
  unbindSurface(draw);
  // bindSurfaces counts a surface used for both drawing and reading once, so it is released once.
  // A second release would take away another holder's count or touch a freed record.
  if (read != draw)
    unbindSurface(read);
  if (c->destroyed) {
    unlinkContext(c);
    destroyContextRecord(c);
  }
}

void bindSurfaces(ContextRecord* c, SurfaceRecord* draw, SurfaceRecord* read) {
  c->draw = draw;
  c->read = read;
  c->current = 1;
  if (draw)
    ++draw->bindCount;
  if (read && read != draw)
    ++read->bindCount;
}

// Walks name and value pairs up to EGL_NONE; a NULL list is accepted. A client version of 2 stops
// the walk with EGL_BAD_CONFIG, and *error is written only on failure.
bool parseGlEsAttributes(const EGLint* a, EGLint* error) {
  for (; a && a[0] != EGL_NONE; a += 2) {
    if (a[0] != EGL_CONTEXT_CLIENT_VERSION) {
      *error = EGL_BAD_ATTRIBUTE;
      return false;
    }
    if (a[1] != 1) {
      *error = EGL_BAD_CONFIG;  // only GL ES 1.x contexts exist here
      return false;
    }
  }
  return true;
}

// Fills in the record's Mesa context and its state. On failure the record may hold a Mesa context
// but no state; the caller hands it to destroyContextRecord, which copes with either being absent.
EGLContext createGlEsContext(DisplayRecord* d, const Config* c, ContextRecord* share,
                             ContextRecord* record) {
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  // EGL creates a context for the API bound on the calling thread, so GL ES must be bound in Mesa
  // before CreateContext.
  mesaEgl().BindAPI(EGL_OPENGL_ES_API);
  record->mesa = mesaEgl().CreateContext(mesaDisplay(), c->mesa,
                                         share ? share->mesa : EGL_NO_CONTEXT, attributes);
  if (record->mesa == EGL_NO_CONTEXT)
    return fail(EGL_BAD_ALLOC, EGL_NO_CONTEXT);
  record->state = newContextState(share ? share->state : nullptr);
  if (!record->state)
    return fail(EGL_BAD_ALLOC, EGL_NO_CONTEXT);
  (void)d;
  return record;
}

EGLBoolean makeGlEsCurrent(ContextRecord* c, SurfaceRecord* draw, SurfaceRecord* read) {
  ContextRecord* previous = thread().currentGl;
  // The CPU copies belong to the outgoing context and are written back through GL, so this has to
  // happen before Mesa switches away from it.
  if (previous && previous != c)
    syncPendingStorage();
  // Mesa switches before the bookkeeping changes, so on failure the thread's slot and the
  // surfaces' bind counts stay as they were.
  if (!mesaEgl().MakeCurrent(mesaDisplay(), draw->mesa, read->mesa, c->mesa))
    return fail(EGL_BAD_ALLOC, EGL_FALSE);
  if (previous)
    finishRelease(previous);
  bindSurfaces(c, draw, read);
  thread().currentGl = c;
  return EGL_TRUE;
}

EGLBoolean makeVgCurrent(DisplayRecord* d, ContextRecord* c, SurfaceRecord* draw,
                         SurfaceRecord* read) {
  // This starts the vector library for the display if no earlier call did, and can therefore fail
  // here.
  const VgiFunctions* v = vgiFor(d);
  if (!v)
    return fail(EGL_BAD_ALLOC, EGL_FALSE);
  ContextRecord* previous = thread().currentVg;
  callVgi(v->makeCurrent, d, draw, read, c);
  if (previous)
    finishRelease(previous);
  bindSurfaces(c, draw, read);
  thread().currentVg = c;
  return EGL_TRUE;
}

}  // namespace

ContextRecord* currentGlContext() {
  return thread().currentGl;
}

// Looks at the GL ES slot only, so the answer is NULL when just a vector context is current.
ContextState* currentContextState() {
  ContextRecord* c = thread().currentGl;
  return c ? c->state : nullptr;
}

ContextRecord* findContext(DisplayRecord* d, EGLContext handle) {
  return d ? findInList(d->contexts, handle) : nullptr;
}

// Sets the EGL error itself: initialisedDisplay reports a bad or uninitialised display, and an
// unknown handle gives EGL_BAD_CONTEXT. Callers only return their failure value.
ContextRecord* contextOnDisplay(EGLDisplay display, EGLContext handle) {
  DisplayRecord* d = initialisedDisplay(display);
  if (!d)
    return nullptr;
  ContextRecord* c = findContext(d, handle);
  return c ? c : fail(EGL_BAD_CONTEXT, c);
}

void unlinkContext(ContextRecord* c) {
  unlinkFromList(&c->display->contexts, c);
}

// The caller unlinks the record first if it was in the display's list. A GL ES record whose
// creation stopped half-way is accepted too.
void destroyContextRecord(ContextRecord* c) {
  if (c->api == Api::Vg)
    if (const VgiFunctions* v = vgi())
      callVgi(v->wipeContext, c);
  if (c->mesa != EGL_NO_CONTEXT)
    mesaEgl().DestroyContext(mesaDisplay(), c->mesa);
  deleteContextState(c->state);
  delete c;
}

void releaseCurrent(Api api) {
  ContextRecord*& slot = currentSlot(api);
  ContextRecord* c = slot;
  if (!c)
    return;
  if (api == Api::Vg) {
    if (const VgiFunctions* v = vgi())
      callVgi(v->makeCurrent, nullptr, nullptr, nullptr, nullptr);
  } else {
    // Pending copies go back while the context is still current in Mesa; after the release GL
    // would have no context to write them to.
    syncPendingStorage();
    mesaEgl().MakeCurrent(mesaDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // The slot is cleared before finishRelease, which may free the context, so the thread never
  // keeps a pointer to a freed record.
  slot = nullptr;
  finishRelease(c);
}

}  // namespace rc

using namespace rc;

extern "C" {

EGLBoolean eglBindAPI(EGLenum api) {
  if (callLogOn())
    logCall("eglBindAPI", api);
  if (api != EGL_OPENGL_ES_API && api != EGL_OPENVG_API)
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  // OpenVG can be bound only if the vector library's functions are available.
  if (api == EGL_OPENVG_API && !vgi())
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  thread().api = api;
  return succeed(EGL_TRUE);
}

EGLenum eglQueryAPI(void) {
  if (callLogOn())
    logCall("eglQueryAPI");
  return thread().api;
}

EGLContext eglCreateContext(EGLDisplay dpy, EGLConfig config, EGLContext shareContext,
                            const EGLint* attributes) {
  if (callLogOn())
    logCall("eglCreateContext", dpy, config, shareContext, attributes);
  DisplayRecord* d = initialisedDisplay(dpy);
  if (!d)
    return EGL_NO_CONTEXT;
  const Config* c = findConfig(config);
  if (!c)
    return fail(EGL_BAD_CONFIG, EGL_NO_CONTEXT);
  const Api api = creationApi();
  ContextRecord* share = nullptr;
  if (shareContext != EGL_NO_CONTEXT) {
    share = findContext(d, shareContext);
    if (!share)
      return fail(EGL_BAD_CONTEXT, EGL_NO_CONTEXT);
    if (share->api != api)
      return fail(EGL_BAD_MATCH, EGL_NO_CONTEXT);
  }
  const EGLint needed = api == Api::Vg ? EGL_OPENVG_BIT : EGL_OPENGL_ES_BIT;
  if (!(c->renderableType & needed))
    return fail(EGL_BAD_CONFIG, EGL_NO_CONTEXT);
  EGLint error = EGL_SUCCESS;
  if (api == Api::GlEs && !parseGlEsAttributes(attributes, &error))
    return fail(error, EGL_NO_CONTEXT);
  // Vector contexts take no attributes: only NULL or a list that starts with EGL_NONE passes.
  if (api == Api::Vg && attributes && attributes[0] != EGL_NONE)
    return fail(EGL_BAD_ATTRIBUTE, EGL_NO_CONTEXT);

  ContextRecord* r = new (std::nothrow) ContextRecord{};
  if (!r)
    return fail(EGL_BAD_ALLOC, EGL_NO_CONTEXT);
  r->magic = kContextMagic;
  r->display = d;
  r->api = api;
  r->config = c;
  if (api == Api::GlEs) {
    if (createGlEsContext(d, c, share, r) == EGL_NO_CONTEXT) {
      // The record is not in the display's list yet, so it is destroyed without unlinking.
      // createGlEsContext has already set the error.
      destroyContextRecord(r);
      return EGL_NO_CONTEXT;
    }
  } else {
    const VgiFunctions* v = vgiFor(d);
    // The library shares its objects (and its GL ES objects) with the share
    // context's.
    if (!v || !callVgi(v->initContext, d, r, share)) {
      // Deleted directly, because destroyContextRecord would ask the library to wipe a context
      // that it did not initialise.
      delete r;
      return fail(EGL_BAD_ALLOC, EGL_NO_CONTEXT);
    }
  }
  // Linked only once complete, so findContext cannot return a half-made context.
  r->next = d->contexts;
  d->contexts = r;
  return succeed<EGLContext>(r);
}

EGLBoolean eglDestroyContext(EGLDisplay dpy, EGLContext context) {
  if (callLogOn())
    logCall("eglDestroyContext", dpy, context);
  ContextRecord* c = contextOnDisplay(dpy, context);
  if (!c)
    return EGL_FALSE;
  // A current context is only marked, and finishRelease unlinks and frees it later. Until then its
  // handle is still found in the list, and the caller gets EGL_TRUE in both cases.
  if (c->current) {
    c->destroyed = 1;  // goes when it stops being current
  } else {
    unlinkContext(c);
    destroyContextRecord(c);
  }
  return succeed(EGL_TRUE);
}

EGLBoolean eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext context) {
  if (callLogOn())
    logCall("eglMakeCurrent", dpy, draw, read, context);
  // The bound API decides only which slot a release empties. When a context is given, its own API
  // selects the slot, whatever is bound.
  const Api api = boundApi();
  // The platform's promise: all four zero releases the current context and surfaces.
  if (dpy == EGL_NO_DISPLAY && draw == EGL_NO_SURFACE && read == EGL_NO_SURFACE &&
      context == EGL_NO_CONTEXT) {
    releaseCurrent(api);
    return succeed(EGL_TRUE);
  }
  DisplayRecord* d = initialisedDisplay(dpy);
  if (!d)
    return EGL_FALSE;
  if (context == EGL_NO_CONTEXT) {
    if (draw != EGL_NO_SURFACE || read != EGL_NO_SURFACE)
      return fail(EGL_BAD_MATCH, EGL_FALSE);
    releaseCurrent(api);
    return succeed(EGL_TRUE);
  }
  ContextRecord* c = findContext(d, context);
  if (!c)
    return fail(EGL_BAD_CONTEXT, EGL_FALSE);
  if (draw == EGL_NO_SURFACE || read == EGL_NO_SURFACE)
    return fail(EGL_BAD_MATCH, EGL_FALSE);
  SurfaceRecord* ds = findSurface(d, draw);
  SurfaceRecord* rs = findSurface(d, read);
  if (!ds || !rs)
    return fail(EGL_BAD_SURFACE, EGL_FALSE);
  ContextRecord* mine = currentSlot(c->api);
  // A context that is current but not in this thread's slot is held by another thread.
  if (c->current && mine != c)
    return fail(EGL_BAD_ACCESS, EGL_FALSE);
  // Compatibility is judged by the Mesa configuration, so two table entries that map onto the same
  // one can be mixed.
  if (ds->api != c->api || rs->api != c->api || ds->config->mesa != c->config->mesa ||
      rs->config->mesa != c->config->mesa)
    return fail(EGL_BAD_MATCH, EGL_FALSE);
  // A vector-API context draws into and reads from one surface.
  if (c->api == Api::Vg && ds != rs)
    return fail(EGL_BAD_MATCH, EGL_FALSE);
  if (mine == c && c->draw == ds && c->read == rs) {
    if (c->api == Api::GlEs) {
      return succeed(EGL_TRUE);
    }
  }
  const EGLBoolean ok =
      c->api == Api::Vg ? makeVgCurrent(d, c, ds, rs) : makeGlEsCurrent(c, ds, rs);
  // The two helpers leave the error alone on success, so it is reset here; on failure the code
  // they set must survive.
  if (ok)
    thread().error = EGL_SUCCESS;
  return ok;
}

EGLContext eglGetCurrentContext(void) {
  if (callLogOn())
    logCall("eglGetCurrentContext");
  ContextRecord* c = currentSlot(boundApi());
  return c ? c : EGL_NO_CONTEXT;
}

EGLSurface eglGetCurrentSurface(EGLint which) {
  if (callLogOn())
    logCall("eglGetCurrentSurface", which);
  if (which != EGL_DRAW && which != EGL_READ)
    return fail(EGL_BAD_PARAMETER, EGL_NO_SURFACE);
  ContextRecord* c = currentSlot(boundApi());
  if (!c)
    return EGL_NO_SURFACE;
  return which == EGL_DRAW ? c->draw : c->read;
}

EGLDisplay eglGetCurrentDisplay(void) {
  if (callLogOn())
    logCall("eglGetCurrentDisplay");
  ContextRecord* c = currentSlot(boundApi());
  return c ? c->display : EGL_NO_DISPLAY;
}

EGLBoolean eglQueryContext(EGLDisplay dpy, EGLContext context, EGLint attribute, EGLint* value) {
  if (callLogOn())
    logCall("eglQueryContext", dpy, context, attribute, value);
  ContextRecord* c = contextOnDisplay(dpy, context);
  if (!c)
    return EGL_FALSE;
  EGLint v = 0;
  switch (attribute) {
    case EGL_CONFIG_ID:
      v = c->config->id;
      break;
    case EGL_CONTEXT_CLIENT_TYPE:
      v = c->api == Api::Vg ? EGL_OPENVG_API : EGL_OPENGL_ES_API;
      break;
    case EGL_CONTEXT_CLIENT_VERSION:
      v = c->api == Api::Vg ? 0 : 1;
      break;
    case EGL_RENDER_BUFFER:
      // `draw` is set only while the context is current, so a context that is not current answers
      // EGL_NONE.
      v = c->draw ? EGL_BACK_BUFFER : EGL_NONE;
      break;
    default:
      return fail(EGL_BAD_ATTRIBUTE, EGL_FALSE);
  }
  return storeQueryAnswer(v, value);
}

EGLBoolean eglWaitGL(void) {
  if (callLogOn())
    logCall("eglWaitGL");
  if (thread().currentGl) {
    // The copies are written back first so that glFinish also waits for those uploads.
    syncPendingStorage();
    if (mesaGl().glFinish)
      mesaGl().glFinish();
  }
  return succeed(EGL_TRUE);
}

EGLBoolean eglWaitClient(void) {
  if (callLogOn())
    logCall("eglWaitClient");
  // Only the bound API is waited for. With OpenVG bound but no vector context current, this
  // succeeds without doing anything.
  if (boundApi() == Api::Vg) {
    if (thread().currentVg)
      if (const VgiFunctions* v = vgi())
        callVgi(v->waitVG);
    return succeed(EGL_TRUE);
  }
  return eglWaitGL();
}

EGLBoolean eglWaitNative(EGLint engine) {
  if (callLogOn())
    logCall("eglWaitNative", engine);
  if (engine != EGL_CORE_NATIVE_ENGINE)
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  return succeed(EGL_TRUE);
}

EGLBoolean eglReleaseThread(void) {
  if (callLogOn())
    logCall("eglReleaseThread");
  // Both slots are emptied, whichever API is bound, and the thread returns to GL ES as its bound
  // API.
  releaseCurrent(Api::Vg);
  releaseCurrent(Api::GlEs);
  thread().api = EGL_OPENGL_ES_API;
  return succeed(EGL_TRUE);
}

}  // extern "C"
