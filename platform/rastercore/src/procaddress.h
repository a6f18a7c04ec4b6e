#pragma once

#include "mesa.h"

namespace rc {
// Our own function of that name (GL, EGL or private), or NULL.
__eglMustCastToProperFunctionPointerType findProcAddress(const char* name);
// The functions found only by name: "glSetAPIMode", "glInitShaderStateD3DM".
__eglMustCastToProperFunctionPointerType findPrivateProc(const char* name);
}  // namespace rc
