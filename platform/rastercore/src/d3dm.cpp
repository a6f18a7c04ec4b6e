// Driver windows: a native window that is a surface of the 3-D driver. The driver's
// callbacks give its validity and size; each swap copies the frame's present rectangles
// onto the display's screen (16-bit RGB 5-6-5, top row first, the GetSystemMetrics size).
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "eglinternal.h"

namespace rc {
namespace {

// Allocates the screen at the first present and keeps that size until freeDriverScreen clears it.
// Extents outside 1 to 4096 are refused, and calloc makes a new screen black.
bool ensureScreen(DisplayRecord* d) {
  if (d->screen)
    return true;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  if (w < 1 || h < 1 || w > 4096 || h > 4096)
    return false;
  d->screen = static_cast<uint16_t*>(calloc(static_cast<size_t>(w) * h, sizeof(uint16_t)));
  if (!d->screen)
    return false;
  d->screenWidth = static_cast<uintptr_t>(w);
  d->screenHeight = static_cast<uintptr_t>(h);
  return true;
}

uint16_t pixelAt(const void* frame, int bpp, int width, int height, int x, int topY) {
  // For height 480, topY 0 reads memory row 479 and topY 479 reads row 0.
  const size_t index = static_cast<size_t>(height - 1 - topY) * width + x;  // frame is bottom-up
  if (bpp == 2)
    return static_cast<const uint16_t*>(frame)[index];
  const uint8_t* p = static_cast<const uint8_t*>(frame) + index * 4;
  // The bytes lie in the order red, green, blue, and the fourth is ignored. Low bits are dropped:
  // 255, 128, 0 becomes 31 << 11 | 32 << 5, which is 0xFC00.
  return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

// Copies source rectangle `s` of the frame to destination rectangle `t` of the screen,
// clipped to both; a size difference takes the smaller extent.
void copyRect(DisplayRecord* d, const void* frame, int bpp, int fw, int fh, rcPresentRect s,
              rcPresentRect t) {
  const int sw = static_cast<int>(d->screenWidth), sh = static_cast<int>(d->screenHeight);
  // Nothing is scaled: a source 100 wide and a target 80 wide copy the left 80 columns. An empty
  // or inverted rectangle gives an extent of zero or less, so the loops do not run.
  int w = s.right - s.left < t.right - t.left ? s.right - s.left : t.right - t.left;
  int h = s.bottom - s.top < t.bottom - t.top ? s.bottom - s.top : t.bottom - t.top;
  for (int y = 0; y < h; ++y) {
    const int sy = s.top + y, ty = t.top + y;
    // The row is skipped rather than the loop ended, because a rectangle that starts at a negative
    // coordinate comes into range further on.
    if (sy < 0 || sy >= fh || ty < 0 || ty >= sh)
      continue;
    for (int x = 0; x < w; ++x) {
      const int sx = s.left + x, tx = t.left + x;
      if (sx < 0 || sx >= fw || tx < 0 || tx >= sw)
        continue;
      d->screen[static_cast<size_t>(ty) * sw + tx] = pixelAt(frame, bpp, fw, fh, sx, sy);
    }
  }
}

}  // namespace

void presentDriverWindow(DisplayRecord* d, SurfaceRecord* s, const void* frame, int bpp) {
  if (!d->d3dm.isValid || !ensureScreen(d))
    return;
  void* window = reinterpret_cast<void*>(s->nativeWindow);
  if (!d->d3dm.isValid(window))
    return;
  const int fw = static_cast<int>(s->width), fh = static_cast<int>(s->height);
  const rcPresentRect* sources = nullptr;
  const rcPresentRect* targets = nullptr;
  int32_t count = 0;
  d->d3dm.getPresentRects(window, &sources, &targets, &count);
  // Source and target rectangles are paired by index. Without any, the whole frame goes to the
  // window's origin.
  if (count > 0 && sources && targets) {
    for (int32_t i = 0; i < count; ++i)
      copyRect(d, frame, bpp, fw, fh, sources[i], targets[i]);
    return;
  }
  int32_t x = 0, y = 0;
  d->d3dm.getOrigin(window, &x, &y);
  copyRect(d, frame, bpp, fw, fh, rcPresentRect{0, 0, fw, fh}, rcPresentRect{x, y, x + fw, y + fh});
}

// Clearing the pointer lets ensureScreen allocate again with the metrics of that time. A display
// that never presented may be passed too.
void freeDriverScreen(DisplayRecord* d) {
  free(d->screen);
  d->screen = nullptr;
  d->screenWidth = d->screenHeight = 0;
}

}  // namespace rc

using namespace rc;

extern "C" {

EGLBoolean eglInitializeD3DM(EGLDisplay display, rcWindowIsValidFn isValid,
                             rcWindowGetSizeFn getSize, rcWindowGetOriginFn getOrigin,
                             rcWindowGetPresentRectsFn getPresentRects) {
  if (callLogOn())
    logCall("eglInitializeD3DM", display, reinterpret_cast<void*>(isValid),
            reinterpret_cast<void*>(getSize), reinterpret_cast<void*>(getOrigin),
            reinterpret_cast<void*>(getPresentRects));
  DisplayRecord* d = initialisedDisplay(display);
  if (!d)
    return EGL_FALSE;
  // All four are required, so presentDriverWindow can test isValid alone to know that the others
  // are set.
  if (!isValid || !getSize || !getOrigin || !getPresentRects)
    return fail(EGL_BAD_PARAMETER, EGL_FALSE);
  d->d3dm = D3DMCallbacks{isValid, getSize, getOrigin, getPresentRects};
  return succeed(EGL_TRUE);
}

// Gives NULL and a size of 0 by 0 until a present has allocated the screen. The pixels belong to
// the display and are freed by eglTerminate, so the caller must not keep the pointer beyond it.
const uint16_t* rcD3DMScreenPixels(EGLDisplay display, int* width, int* height) {
  DisplayRecord* d = findDisplay(display);
  if (width)
    *width = d && d->screen ? static_cast<int>(d->screenWidth) : 0;
  if (height)
    *height = d && d->screen ? static_cast<int>(d->screenHeight) : 0;
  return d ? d->screen : nullptr;
}

}  // extern "C"
