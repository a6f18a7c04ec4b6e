/*
 * Answers window queries by treating the opaque handle as a RenderSurface pointer. Size and origin
 * come from the surface, present rectangles from the context linked to it. Null output pointers
 * are skipped, so a caller can ask for just some of the values.
 */
#include "windowcallbacks.h"

#include <rastercore/private.h>

#include "devicecontext.h"
#include "rendersurface.h"

namespace polydriver {

// WindowGetPresentRects casts between the two types without converting, so their field layouts
// must agree too; this checks only the size.
static_assert(sizeof(rcPresentRect) == sizeof(PresentRect), "present rectangles are shared");

int WindowIsValid(void*) {
  return 1;
}

// A null window leaves the outputs untouched, whereas WindowGetOrigin writes zeros.
void WindowGetSize(void* window, int32_t* width, int32_t* height) {
  if (!window)
    return;
  const RenderSurface* surface = static_cast<const RenderSurface*>(window);
  if (width)
    *width = static_cast<int32_t>(surface->Width());
  if (height)
    *height = static_cast<int32_t>(surface->Height());
}

void WindowGetOrigin(void* window, int32_t* x, int32_t* y) {
  const RenderSurface* surface = static_cast<const RenderSurface*>(window);
  if (x)
    *x = surface ? surface->OriginX() : 0;
  if (y)
    *y = surface ? surface->OriginY() : 0;
}

void WindowGetPresentRects(void* window, const rcPresentRect** source,
                           const rcPresentRect** destination, int32_t* count) {
  const PresentRect* from = nullptr;
  const PresentRect* to = nullptr;
  uint32_t pending = 0;
  const RenderSurface* surface = static_cast<const RenderSurface*>(window);
  if (surface && surface->LinkedContext())
    pending = surface->LinkedContext()->GetPresentRects(&from, &to);
  // With nothing pending, both lists are reported as null, whatever the context stored in them.
  if (pending == 0) {
    from = nullptr;
    to = nullptr;
  }
  if (source)
    *source = reinterpret_cast<const rcPresentRect*>(from);
  if (destination)
    *destination = reinterpret_cast<const rcPresentRect*>(to);
  if (count)
    *count = static_cast<int32_t>(pending);
}

}  // namespace polydriver
