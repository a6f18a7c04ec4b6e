// rastercore's configuration table. Each configuration maps onto the Mesa configuration
// with the same channel, depth and stencil sizes (chosen by attributes: Mesa's own
// identifiers differ between its drivers). Configuration 4 is RGB 5-6-5 with stencil and
// depth, for windows and pbuffers, renderable by GL ES 1 and the vector API.
#pragma once

#include "mesa.h"

namespace rc {

struct Config {
  EGLint id;
  EGLint red, green, blue, alpha;
  EGLint depth, stencil;
  EGLint surfaceType;
  EGLint renderableType;
  EGLConfig mesa;  // NULL when Mesa has no match (the configuration is then not offered)
};

// Matches the table against Mesa's configurations (once); false when nothing matched.
bool matchConfigs(EGLDisplay mesaDisplay);

// Forgets the match after Mesa's display was terminated (its configurations are gone).
void forgetConfigs();

int configCount();
const Config* configAt(int index);  // offered configurations only
const Config* findConfig(EGLConfig handle);
inline EGLConfig configHandle(const Config* c) {
  return const_cast<EGLConfig>(static_cast<const void*>(c));
}

// eglGetConfigAttrib's value; false for an attribute EGL does not define.
bool configAttribute(const Config& c, EGLint attribute, EGLint* value);

// eglChooseConfig: the matching configurations in EGL's sort order. Returns false with
// *error set for a bad attribute list.
bool chooseConfigs(const EGLint* attributes, const Config** out, int capacity, int* count,
                   EGLint* error);

// Bytes per pixel of the colour buffer (2 or 4).
inline int bytesPerPixel(const Config& c) {
  return c.red + c.green + c.blue + c.alpha > 16 ? 4 : 2;
}

}  // namespace rc
