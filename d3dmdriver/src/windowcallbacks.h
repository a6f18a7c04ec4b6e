// The callbacks through which rastercore asks about native windows that are
// driver surfaces (a back buffer's address is its window handle).
#pragma once

#include <stdint.h>

struct rcPresentRect;

namespace polydriver {

int WindowIsValid(void* window);
void WindowGetSize(void* window, int32_t* width, int32_t* height);
void WindowGetOrigin(void* window, int32_t* x, int32_t* y);
void WindowGetPresentRects(void* window, const rcPresentRect** source,
                           const rcPresentRect** destination, int32_t* count);

}  // namespace polydriver
