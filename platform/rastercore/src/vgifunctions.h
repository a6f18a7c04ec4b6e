// The vector library's vgi functions as the platform's EGL calls them. Arguments are
// machine words: pointers to our records, integers, pointers to integers. Results that
// are 1 or 0 are read as int.
#pragma once

#include <stdint.h>

#include "mesa.h"

namespace rc {

using VgiInitDisplayFn = int (*)(void* display);
using VgiCloseDisplayFn = void (*)(void* display);
using VgiInitContextFn = int (*)(void* display, void* context, void* shareContext);
using VgiWipeContextFn = int (*)(void* context);
using VgiMakeCurrentFn = int (*)(void* display, void* draw, void* read, void* context);
using VgiAllocNewSurfaceFn = int (*)(uintptr_t ignored, void* surface, intptr_t width,
                                     intptr_t height, uintptr_t ignored2);
using VgiAllocSurfaceFn = int (*)(void* display, void* config, void* surface, intptr_t width,
                                  intptr_t height, const EGLint* attributes, EGLint* error);
using VgiDeleteSurfaceMemFn = void (*)(void* display, uintptr_t ignored, void* surface);
using VgiGetSurfaceDimensionsFn = void (*)(void* surface, int* width, int* height);
using VgiSwapBuffersFn = int (*)(void* display, void* surface, uintptr_t ignored, intptr_t flag);
using VgiSwapIntervalFn = void (*)(uintptr_t ignored, void* surface, intptr_t interval);
using VgiWaitVGFn = void (*)(void);
using VgiProcessAllQueuedPrimitiveListsFn = void (*)(uintptr_t, uintptr_t);
using VgiFourWordsFn = int (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
using VgiPreserveWindowSurfaceContentsFn = void (*)(uintptr_t, uintptr_t);

struct VgiFunctions {
  VgiInitDisplayFn initDisplay;
  VgiCloseDisplayFn closeDisplay;
  VgiInitContextFn initContext;
  VgiWipeContextFn wipeContext;
  VgiMakeCurrentFn makeCurrent;
  VgiAllocNewSurfaceFn allocNewSurface;
  VgiAllocSurfaceFn allocWindowSurface;
  VgiAllocSurfaceFn allocPBufferSurface;
  VgiDeleteSurfaceMemFn deleteSurfaceMem;
  VgiGetSurfaceDimensionsFn getSurfaceDimensions;
  VgiSwapBuffersFn swapBuffers;
  VgiSwapIntervalFn swapInterval;
  VgiWaitVGFn waitVG;
  VgiProcessAllQueuedPrimitiveListsFn processAllQueuedPrimitiveLists;
  VgiFourWordsFn mapWindowSurface;
  VgiFourWordsFn getWindowSurfaceDimensions;
  VgiPreserveWindowSurfaceContentsFn preserveWindowSurfaceContents;
  VgiFourWordsFn setWindowSurfaceClipRegion;
};

// The vector library's functions, opening the library on first use; NULL when it cannot
// be opened or lacks one of the 18 names.
const VgiFunctions* vgi();

}  // namespace rc
