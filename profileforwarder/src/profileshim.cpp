// profileshim: programs written for the common-lite profile load this library
// by name and get rastercore. Every export is a GNU indirect function whose
// resolver answers rastercore's function of the same name, so the loader binds
// callers straight to rastercore and no code of this library is on the call
// path. Besides the exports there is only DllMain.
#include <dlfcn.h>
#include <wincore/dllentry.h>

#include "forwardednames.h"

#ifndef PROFILESHIM_TARGET_SONAME
#error "PROFILESHIM_TARGET_SONAME names the library the exports forward to"
#endif

namespace {

// rastercore is a dependency of this library, so it is loaded (and relocated)
// before any of our exports is resolved; look it up without loading anything.
typedef void (*ForwardedFunction)();

ForwardedFunction ForwardTarget(const char* name) {
  static void* library = nullptr;
  if (!library)
    library = dlopen(PROFILESHIM_TARGET_SONAME, RTLD_NOLOAD | RTLD_LAZY);
  return library ? reinterpret_cast<ForwardedFunction>(dlsym(library, name)) : nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    DisableThreadLibraryCalls(static_cast<HMODULE>(instance));
  return TRUE;
}

}  // namespace

WINCORE_DLL_ENTRY("profileshim", DllMain)

// The resolvers have C linkage so that the ifunc attribute can name them.
#define PROFILESHIM_RESOLVER(name)                            \
  extern "C" ForwardedFunction profileshim_resolve_##name() { \
    return ForwardTarget(#name);                              \
  }
PROFILESHIM_FORWARDED_NAMES(PROFILESHIM_RESOLVER)

#define PROFILESHIM_EXPORT(name)                                                              \
  extern "C" __attribute__((visibility("default"), ifunc("profileshim_resolve_" #name))) void \
  name();
PROFILESHIM_FORWARDED_NAMES(PROFILESHIM_EXPORT)
