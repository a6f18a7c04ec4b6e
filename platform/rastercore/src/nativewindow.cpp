/*
 * Keeps windows that exist only in memory, each with a pixel buffer and a count of presented
 * frames. Creation links a window into one list, a handle is the window's address, and
 * presentToWindow copies a frame in for rcNativeWindowPixels to hand out. That pointer belongs to
 * the window and lasts until a change of pixel size or destruction.
 */
#include "nativewindow.h"

#include <stdlib.h>
#include <string.h>

#include <new>

struct rcNativeWindow {
  int width;
  int height;
  void* pixels;
  int bytesPerPixel;
  unsigned frameCount;
  rcNativeWindow* next;
};

namespace rc {
namespace {
constexpr int kMaxSide = 4096;
rcNativeWindow* windows = nullptr;
}  // namespace

rcNativeWindow* findNativeWindow(EGLNativeWindowType handle) {
  // The handle is only compared, not followed, so a foreign or stale value simply gives null.
  for (rcNativeWindow* w = windows; w; w = w->next)
    if (reinterpret_cast<EGLNativeWindowType>(w) == handle)
      return w;
  return nullptr;
}

bool presentToWindow(rcNativeWindow* w, const void* pixels, int bytesPerPixel) {
  const size_t size = static_cast<size_t>(w->width) * w->height * bytesPerPixel;
  // A window's sides do not change, so only a new pixel size calls for another buffer. If malloc
  // fails, the previous frame and count stay intact.
  if (w->bytesPerPixel != bytesPerPixel || !w->pixels) {
    void* fresh = malloc(size);
    if (!fresh)
      return false;
    free(w->pixels);
    w->pixels = fresh;
    w->bytesPerPixel = bytesPerPixel;
  }
  memcpy(w->pixels, pixels, size);
  ++w->frameCount;
  return true;
}

}  // namespace rc

extern "C" {

rcNativeWindow* rcCreateNativeWindow(int width, int height) {
  if (width < 1 || height < 1 || width > rc::kMaxSide || height > rc::kMaxSide)
    return nullptr;
  rcNativeWindow* w = new (std::nothrow) rcNativeWindow{width, height, nullptr, 0, 0, rc::windows};
  if (w)
    rc::windows = w;
  return w;
}

void rcDestroyNativeWindow(rcNativeWindow* window) {
  // A pointer that is not in the list, null included, is ignored.
  for (rcNativeWindow** link = &rc::windows; *link; link = &(*link)->next) {
    if (*link == window) {
      *link = window->next;
      free(window->pixels);
      delete window;
      return;
    }
  }
}

EGLNativeWindowType rcNativeWindowHandle(rcNativeWindow* window) {
  return reinterpret_cast<EGLNativeWindowType>(window);
}

int rcNativeWindowWidth(const rcNativeWindow* w) {
  return w ? w->width : 0;
}
int rcNativeWindowHeight(const rcNativeWindow* w) {
  return w ? w->height : 0;
}
unsigned rcNativeWindowFrameCount(const rcNativeWindow* w) {
  return w ? w->frameCount : 0;
}

const void* rcNativeWindowPixels(const rcNativeWindow* w, int* bytesPerPixel) {
  if (bytesPerPixel)
    *bytesPerPixel = w ? w->bytesPerPixel : 0;
  return w ? w->pixels : nullptr;
}

}  // extern "C"
