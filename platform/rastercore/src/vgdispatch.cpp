/*
 * Loads the vector library on demand and hands out a table of its functions. The first vgi() call
 * picks a name, opens the library and looks up each entry; later calls reuse that outcome, good or
 * bad. rcSetVectorLibrary shares the same static record and resets it, so the next vgi() call
 * loads again.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rastercore/testing.h"
#include "vgifunctions.h"

namespace rc {
namespace {

constexpr const char* kDefaultLibrary = "liblvcanvas.so";
constexpr size_t kPathSize = 1024;

struct VectorLibrary {
  char overridePath[kPathSize] = {};
  bool tried = false;
  bool loaded = false;
  VgiFunctions functions{};
};

// A local static is built on first use, so this also works when called while other static objects
// are being initialised.
VectorLibrary& library() {
  static VectorLibrary v;
  return v;
}

template <typename F>
bool find(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

// The lookup stands before "&& ok" so that it runs even after a failure and each slot is written.
// Written the other way round, the first missing name would skip the rest.
bool findAll(void* h, VgiFunctions& f) {
  bool ok = find(h, "vgiInitDisplay", f.initDisplay);
  ok = find(h, "vgiCloseDisplay", f.closeDisplay) && ok;
  ok = find(h, "vgiInitContext", f.initContext) && ok;
  ok = find(h, "vgiWipeContext", f.wipeContext) && ok;
  ok = find(h, "vgiMakeCurrent", f.makeCurrent) && ok;
  ok = find(h, "vgiAllocNewSurface", f.allocNewSurface) && ok;
  ok = find(h, "vgiAllocWindowSurface", f.allocWindowSurface) && ok;
  ok = find(h, "vgiAllocPBufferSurface", f.allocPBufferSurface) && ok;
  ok = find(h, "vgiDeleteSurfaceMem", f.deleteSurfaceMem) && ok;
  ok = find(h, "vgiGetSurfaceDimensions", f.getSurfaceDimensions) && ok;
  ok = find(h, "vgiSwapBuffers", f.swapBuffers) && ok;
  ok = find(h, "vgiSwapInterval", f.swapInterval) && ok;
  ok = find(h, "vgiWaitVG", f.waitVG) && ok;
  ok = find(h, "vgiProcessAllQueuedPrimitiveLists", f.processAllQueuedPrimitiveLists) && ok;
  ok = find(h, "vgiMapWindowSurface", f.mapWindowSurface) && ok;
  ok = find(h, "vgiGetWindowSurfaceDimensions", f.getWindowSurfaceDimensions) && ok;
  ok = find(h, "vgiPreserveWindowSurfaceContents", f.preserveWindowSurfaceContents) && ok;
  ok = find(h, "vgiSetWindowSurfaceClipRegion", f.setWindowSurfaceClipRegion) && ok;
  return ok;
}

// The library by name (the loader's search and an already loaded copy), else beside
// rastercore itself (an installed tree keeps both in one directory).
void* openLibrary(const char* name) {
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call. RTLD_LOCAL keeps the
  // library's names from satisfying lookups by others.
  void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  // A name with a slash is a path, so it is tried only as given.
  if (h || strchr(name, '/'))
    return h;
  Dl_info self;
  if (!dladdr(reinterpret_cast<void*>(&openLibrary), &self) || !self.dli_fname)
    return nullptr;
  char path[kPathSize];
  const char* slash = strrchr(self.dli_fname, '/');
  if (!slash)
    return nullptr;
  // For "/usr/lib/a.so" this is 8, the length of "/usr/lib"; the slash is added again by the
  // format.
  const int dirLength = static_cast<int>(slash - self.dli_fname);
  // snprintf returns the length it needed, so a result of at least the buffer size means the path
  // was cut off.
  if (snprintf(path, sizeof path, "%.*s/%s", dirLength, self.dli_fname, name) >=
      static_cast<int>(sizeof path))
    return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

const VgiFunctions* vgi() {
  VectorLibrary& v = library();
  if (!v.tried) {
    // Set before the attempt, so a failed load is remembered and not repeated on each call.
    v.tried = true;
    // The override wins over the environment variable, and an empty or unset variable falls back
    // to the default name.
    const char* name = v.overridePath[0] ? v.overridePath : getenv("RASTERCORE_VECTOR_LIBRARY");
    void* h = openLibrary(name && name[0] ? name : kDefaultLibrary);
    v.loaded = h && findAll(h, v.functions);
  }
  return v.loaded ? &v.functions : nullptr;
}

}  // namespace rc

// A null, empty or overlong path clears the override, and the environment variable or default name
// applies again. Nothing is opened here. A table pointer obtained earlier refers to the same
// record, which the next load refills.
extern "C" void rcSetVectorLibrary(const char* path) {
  rc::VectorLibrary& v = rc::library();
  v.overridePath[0] = '\0';
  if (path && strlen(path) < sizeof v.overridePath)
    strcpy(v.overridePath, path);
  v.tried = false;
  v.loaded = false;
}
