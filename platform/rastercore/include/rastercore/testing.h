// Test-only interface of rastercore: the call log, the vector-library override and the
// getters of state that GL ES itself cannot report.
#pragma once

#include <stdint.h>

#include "rastercore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Call log: EGL calls and GL calls with their arguments, off by default. ----
RC_API void rcCallLogEnable(int on);
RC_API void rcCallLogClear(void);
RC_API int rcCallLogCount(void);
// Function name of entry `index` (oldest first), NULL past the end.
RC_API const char* rcCallLogName(int index);
// The entry as text, e.g. "glStencilFunc(0x207, 1, 255)": integers from 256 upwards in
// hexadecimal, pointers as addresses or NULL, floats with %g.
RC_API const char* rcCallLogText(int index);
RC_API int rcCallLogArgCount(int index);
// An integer or pointer argument (0 for a float one); a float argument.
RC_API intptr_t rcCallLogArg(int index, int arg);
RC_API double rcCallLogFloatArg(int index, int arg);

// ---- Vector library: the library opened for EGL_OPENVG_API (default liblvcanvas.so, or
// the environment variable RASTERCORE_VECTOR_LIBRARY). NULL returns to the default. The
// next use opens the library named here. ----
RC_API void rcSetVectorLibrary(const char* path);

// ---- Per-context state of the current GL ES context that GL ES has no query for. ----
typedef struct rcSecondaryColorArray {
  int enabled;  // client state 0x8077
  int size;
  unsigned type;
  int stride;
  const void* pointer;
} rcSecondaryColorArray;

typedef struct rcLightingExtras {
  int specularEnable;
  int ambientMaterialSource;
  int diffuseMaterialSource;
  int specularMaterialSource;
  int localViewer;
  int colorVertex;
  float lightRange[8];
  int apiMode;               // last glSetAPIMode value
  int shaderStateInitCount;  // glInitShaderStateD3DM calls
} rcLightingExtras;

// Each returns 0 when no GL ES context of rastercore is current.
RC_API int rcGetSecondaryColorArray(rcSecondaryColorArray* out);
RC_API int rcGetLightingExtras(rcLightingExtras* out);
// The private texture parameters 0x2804 and 0x2805 of texture `name` (0 when never set).
RC_API int rcGetTexturePrivateParameter(unsigned name, unsigned pname, int* value);

#ifdef __cplusplus
}
#endif
