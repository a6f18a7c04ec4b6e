// The GL ES entry points that go to Mesa unchanged, generated from glfunctions.def.
#include "glforward.h"

#include <string.h>

#include "procaddress.h"
#include "rastercore/private.h"

extern "C" {
// Defines the GL ES functions that pass straight to Mesa and looks up entry points by name. The
// function list is expanded twice, first into forwarding bodies and then into the rows of a table
// that findProcAddress searches. A function listed as RC_GL_HOOK gets a row but no body here, so
// it must be defined elsewhere.
#define RC_GL(ret, name, params, args)                \
  ret GL_APIENTRY name params {                       \
    return rc::glCall(#name, rc::mesaGl().name) args; \
  }
#define RC_GL_HOOK(ret, name, params, args)
#include "glfunctions.def"
#undef RC_GL_HOOK
#undef RC_GL
}

namespace rc {
namespace {

struct ProcEntry {
  const char* name;
  __eglMustCastToProperFunctionPointerType address;
};

#define RC_PROC(name) {#name, reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&::name)},

const ProcEntry kProcs[] = {
#define RC_GL(ret, name, params, args) RC_PROC(name)
#define RC_GL_HOOK RC_GL
#include "glfunctions.def"
#undef RC_GL_HOOK
#undef RC_GL
    RC_PROC(glBlendEquationEXT) RC_PROC(glTexGeni) RC_PROC(glGetRenderBufferPointerKVR)
        RC_PROC(glPrivateEntrypoint2KVR) RC_PROC(glSecondaryColorPointerExt)
            RC_PROC(glD3DMLightRange) RC_PROC(glD3DMSpecularEnable)
                RC_PROC(glSetAmbientMaterialSource) RC_PROC(glSetDiffuseMaterialSource)
                    RC_PROC(glSetSpecularMaterialSource) RC_PROC(glSetRenderStateLocalViewer)
                        RC_PROC(glSetRenderStateColorVertex) RC_PROC(zglAPI_glFlush)
                            RC_PROC(zglAPI_glFinish) RC_PROC(eglInitializeD3DM)};

}  // namespace

// Compares whole names, case included, so `name` must not be NULL. Names outside the table go on
// to findPrivateProc, whose answer is returned as it is.
__eglMustCastToProperFunctionPointerType findProcAddress(const char* name) {
  for (const ProcEntry& e : kProcs)
    if (strcmp(e.name, name) == 0)
      return e.address;
  return findPrivateProc(name);
}

}  // namespace rc
