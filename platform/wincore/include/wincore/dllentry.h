// Loader-notification plumbing: Linux has no DllMain, so each library that has
// one names it here and the shared object's constructor and destructor deliver
// process attach and process detach to it. Linux sends no thread notifications.
//
// Use once per shared library, at namespace scope in one source file:
//   WINCORE_DLL_ENTRY("polydriver", DriverDllMain)
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef BOOL (*WcDllEntry)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Calls entry(instance, reason, NULL), records the event and returns the result.
WINCORE_API BOOL wcNotifyLoader(const char* module, WcDllEntry entry, HINSTANCE instance,
                                DWORD reason);

// The recorded loader events, oldest first.
WINCORE_API int wcLoaderEventCount(void);
WINCORE_API BOOL wcLoaderEvent(int index, const char** module, DWORD* reason, BOOL* result);
// The result of the module's most recent process attach; FALSE when it never attached.
WINCORE_API BOOL wcModuleAttachResult(const char* module);

#ifdef __cplusplus
}
#endif

#define WINCORE_DLL_ENTRY(moduleName, entryFn)                                                   \
  namespace {                                                                                    \
  BOOL wcModuleAttachedFlag = FALSE;                                                             \
  __attribute__((constructor)) void wcModuleAttach() {                                           \
    wcModuleAttachedFlag = wcNotifyLoader(                                                       \
        moduleName, entryFn, static_cast<HINSTANCE>(&wcModuleAttachedFlag), DLL_PROCESS_ATTACH); \
  }                                                                                              \
  __attribute__((destructor)) void wcModuleDetach() {                                            \
    /* A module whose attach failed would not have been loaded: it gets no detach. */            \
    if (wcModuleAttachedFlag)                                                                    \
      wcNotifyLoader(moduleName, entryFn, static_cast<HINSTANCE>(&wcModuleAttachedFlag),         \
                     DLL_PROCESS_DETACH);                                                        \
  }                                                                                              \
  }
