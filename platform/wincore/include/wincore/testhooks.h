// Settings and records of the platform stand-in that tests use to steer it
// and to look at what the libraries asked of it.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Allocation failure injection for LocalAlloc/LocalReAlloc and wcMalloc/wcRealloc:
// after `successes` more successful allocations every further one fails.
// A negative value turns failure injection off (the default).
WINCORE_API void wcFailAllocationsAfter(long successes);
WINCORE_API unsigned long wcAllocationCount(void);

// Debug output: captured text (when capture is on) and echo to stderr.
// Echo is also turned on by the environment variable WINCORE_DEBUG_ECHO=1.
WINCORE_API void wcDebugCapture(BOOL on);
WINCORE_API const char* wcDebugCaptured(void);
WINCORE_API void wcDebugClear(void);
WINCORE_API void wcDebugEcho(BOOL on);

// How often DebugBreak was called (it traps only under a debugger).
WINCORE_API unsigned long wcDebugBreakCount(void);

// File mappings: make CreateFileMappingW fail; count live mappings.
WINCORE_API void wcFailFileMappings(BOOL fail);
WINCORE_API int wcLiveFileMappings(void);

// Screen size reported by GetSystemMetrics (240 x 320 by default).
WINCORE_API void wcSetScreenSize(int width, int height);

// Whether DisableThreadLibraryCalls was called for the module.
WINCORE_API BOOL wcThreadCallsDisabled(HMODULE module);

#ifdef __cplusplus
}
#endif
