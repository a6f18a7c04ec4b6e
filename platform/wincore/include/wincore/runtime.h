// The platform runtime's allocator, as the handheld's C runtime provides it.
// Routed through wincore so that tests can make allocations fail.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

WINCORE_API void* wcMalloc(SIZE_T bytes);
WINCORE_API void* wcRealloc(void* block, SIZE_T bytes);
WINCORE_API void wcFree(void* block);

#ifdef __cplusplus
}
#endif
