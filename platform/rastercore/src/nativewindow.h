// Internal side of rcNativeWindow.
#pragma once

#include <stdint.h>

#include "rastercore/window.h"

namespace rc {

// True when `handle` is a live rcNativeWindow; gives its record.
rcNativeWindow* findNativeWindow(EGLNativeWindowType handle);
// Takes a new frame of the window's size (bottom row first, tightly packed).
// Returns false when out of memory (the previous frame stays).
bool presentToWindow(rcNativeWindow* window, const void* pixels, int bytesPerPixel);

}  // namespace rc
