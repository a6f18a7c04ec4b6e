// Private entry points of the fixed-function extras: the secondary-colour array, the
// lighting and material-source setters, and the two functions found by name.
#include "rastercore/private.h"

#include <string.h>

#include "contextstate.h"
#include "glforward.h"
#include "procaddress.h"

namespace rc {
namespace {

constexpr GLint kVertexColour = 1;

// GL ES tracks ambient and diffuse together from the vertex colour with GL_COLOR_MATERIAL.
void applyColourMaterial(const rcLightingExtras& l) {
  // Tracking needs the switch and at least one of the two sources. With colorVertex 1, ambient
  // source 1 and diffuse source 0 it is on; with colorVertex 0 it is off whatever the sources say.
  const bool track = l.colorVertex && (l.ambientMaterialSource == kVertexColour ||
                                       l.diffuseMaterialSource == kVertexColour);
  const MesaGl& gl = mesaGl();
  (track ? gl.glEnable : gl.glDisable)(GL_COLOR_MATERIAL);
}

// Shared path of the int setters. The call is logged before the context check, so a call without a
// current context shows in the log but changes nothing. Pass colourMaterial as true for a field
// that applyColourMaterial reads.
template <typename Set>
void changeLighting(const char* name, GLint value, Set set, bool colourMaterial) {
  if (callLogOn())
    logCall(name, value);
  ContextState* st = currentContextState();
  if (!st)
    return;
  set(st->lighting, value);
  // Must follow set(), because the GL state is worked out from the stored fields, including the
  // new value.
  if (colourMaterial)
    applyColourMaterial(st->lighting);
}

// Stores the mode unchecked. D3DTexelUpload compares it with 1 when it is constructed, so a change
// affects later uploads only.
void GL_APIENTRY setApiMode(GLint mode) {
  if (callLogOn())
    logCall("glSetAPIMode", mode);
  if (ContextState* st = currentContextState())
    st->lighting.apiMode = mode;
}

void GL_APIENTRY initShaderState() {
  if (callLogOn())
    logCall("glInitShaderStateD3DM");
  ContextState* st = currentContextState();
  if (!st)
    return;
  // Besides counting the call, this sets GL_COLOR_MATERIAL again from the stored fields, which
  // brings GL back in line with them.
  ++st->lighting.shaderStateInitCount;
  applyColourMaterial(st->lighting);
}

}  // namespace

// An exact, case-sensitive match; name must not be null, since strcmp reads it. Both functions
// have internal linkage, so other source files reach them through this pointer.
__eglMustCastToProperFunctionPointerType findPrivateProc(const char* name) {
  if (strcmp(name, "glSetAPIMode") == 0)
    return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&setApiMode);
  if (strcmp(name, "glInitShaderStateD3DM") == 0)
    return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&initShaderState);
  return nullptr;
}

}  // namespace rc

using namespace rc;

extern "C" {

void glSecondaryColorPointerExt(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  if (callLogOn())
    logCall("glSecondaryColorPointerExt", size, type, stride, pointer);
  ContextState* st = currentContextState();
  // A rejected call leaves the previous array description in place and raises no GL error.
  if (!st || size < 3 || size > 4 || stride < 0)
    return;
  st->secondaryColor.size = size;
  st->secondaryColor.type = type;
  st->secondaryColor.stride = stride;
  // Only the address is kept, not the array behind it.
  st->secondaryColor.pointer = pointer;
}

void glD3DMLightRange(GLenum light, GLfloat range) {
  if (callLogOn())
    logCall("glD3DMLightRange", light, range);
  ContextState* st = currentContextState();
  // The check keeps the index within 0 to 7: GL_LIGHT3 gives slot 3. The range value itself is
  // stored as given.
  if (!st || light < GL_LIGHT0 || light > GL_LIGHT7)
    return;
  st->lighting.lightRange[light - GL_LIGHT0] = range;
}

void glD3DMSpecularEnable(GLint enable) {
  changeLighting(
      "glD3DMSpecularEnable", enable, [](rcLightingExtras& l, GLint v) { l.specularEnable = v; },
      false);
}

void glSetAmbientMaterialSource(GLint source) {
  changeLighting(
      "glSetAmbientMaterialSource", source,
      [](rcLightingExtras& l, GLint v) { l.ambientMaterialSource = v; }, true);
}

void glSetDiffuseMaterialSource(GLint source) {
  changeLighting(
      "glSetDiffuseMaterialSource", source,
      [](rcLightingExtras& l, GLint v) { l.diffuseMaterialSource = v; }, true);
}

void glSetSpecularMaterialSource(GLint source) {
  changeLighting(
      "glSetSpecularMaterialSource", source,
      [](rcLightingExtras& l, GLint v) { l.specularMaterialSource = v; }, false);
}

void glSetRenderStateLocalViewer(GLint enable) {
  changeLighting(
      "glSetRenderStateLocalViewer", enable,
      [](rcLightingExtras& l, GLint v) { l.localViewer = v; }, false);
}

void glSetRenderStateColorVertex(GLint enable) {
  changeLighting(
      "glSetRenderStateColorVertex", enable,
      [](rcLightingExtras& l, GLint v) { l.colorVertex = v; }, true);
}

int rcGetSecondaryColorArray(rcSecondaryColorArray* out) {
  ContextState* st = currentContextState();
  // On failure *out is left untouched, so callers must test the result before reading it.
  if (!st || !out)
    return 0;
  *out = st->secondaryColor;
  return 1;
}

int rcGetLightingExtras(rcLightingExtras* out) {
  ContextState* st = currentContextState();
  if (!st || !out)
    return 0;
  *out = st->lighting;
  return 1;
}

int rcGetTexturePrivateParameter(unsigned name, unsigned pname, int* value) {
  ContextState* st = currentContextState();
  // Only these two parameter names are answered; for another one the result is 0 and *value is not
  // written.
  if (!st || !value || (pname != 0x2804 && pname != 0x2805))
    return 0;
  // A texture without a record reads as 0 and still counts as success, so the return value does
  // not tell whether the texture has one.
  const TextureExtra* t = findTextureExtra(st->shared, name, false);
  *value = t ? (pname == 0x2804 ? t->param2804 : t->param2805) : 0;
  return 1;
}

}  // extern "C"
