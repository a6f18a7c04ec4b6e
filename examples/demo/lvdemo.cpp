// lvdemo: opens the platform display, makes a vector-graphics context and window surface
// through EGL, builds a scene from cleared regions, images written from client memory,
// copied, filtered and read back, presents it and writes the presented frame as a PNG.
//   lvdemo [output.png]     (default demo.png)
#include <EGL/egl.h>
#include <VG/openvg.h>
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "rastercore/window.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
constexpr int kTile = 96;

void clearRect(VGfloat r, VGfloat g, VGfloat b, int x, int y, int w, int h) {
  const VGfloat colour[] = {r, g, b, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, colour);
  vgClear(x, y, w, h);
}

// A tile of rings and a diagonal ramp, written from client memory as RGBA words.
VGImage makeTile() {
  static uint32_t pixels[kTile * kTile];
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      const int dx = x - kTile / 2, dy = y - kTile / 2;
      const int ring = ((dx * dx + dy * dy) / 90) & 1;
      const uint32_t r = static_cast<uint32_t>(x * 255 / (kTile - 1));
      const uint32_t g = ring ? 220u : 40u;
      const uint32_t b = static_cast<uint32_t>(y * 255 / (kTile - 1));
      pixels[y * kTile + x] = (r << 24) | (g << 16) | (b << 8) | 0xFFu;
    }
  }
  VGImage tile = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  vgImageSubData(tile, pixels, kTile * 4, VG_sRGBA_8888, 0, 0, kTile, kTile);
  return tile;
}

// The scene: a banded background, the tile as written, blurred, recoloured and a quarter
// of it copied through a child image; a strip read back from the surface and written
// again lower down, and a scissored clear in the shape of two bars.
bool drawScene() {
  clearRect(0.08f, 0.10f, 0.16f, 0, 0, kWidth, kHeight);
  for (int band = 0; band < 8; ++band)
    clearRect(0.12f + 0.03f * band, 0.14f, 0.24f, 0, band * 40, kWidth, 20);

  VGImage tile = makeTile();
  VGImage blurred = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  VGImage recoloured = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  VGImage quarter = vgCreateImage(VG_sRGBA_8888, kTile, kTile, VG_IMAGE_QUALITY_FASTER);
  vgGaussianBlur(blurred, tile, 3, 3, VG_TILE_PAD);
  static const VGfloat sepia[20] = {0.39f, 0.35f, 0.27f, 0, 0.77f, 0.69f, 0.53f, 0, 0.19f, 0.17f,
                                    0.13f, 0,     0,     0, 0,     1,     0,     0, 0,     0};
  vgColorMatrix(recoloured, tile, sepia);
  const VGfloat grey[] = {0.5f, 0.5f, 0.5f, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, grey);
  vgClearImage(quarter, 0, 0, kTile, kTile);
  VGImage corner = vgChildImage(tile, kTile / 2, kTile / 2, kTile / 2, kTile / 2);
  vgCopyImage(quarter, kTile / 4, kTile / 4, corner, 0, 0, kTile / 2, kTile / 2, VG_TRUE);

  vgSetPixels(16, 208, tile, 0, 0, kTile, kTile);
  vgSetPixels(128, 208, blurred, 0, 0, kTile, kTile);
  vgSetPixels(16, 100, recoloured, 0, 0, kTile, kTile);
  vgSetPixels(128, 100, quarter, 0, 0, kTile, kTile);

  // Read a strip back and write it again, mirrored left to right, near the bottom.
  static uint16_t strip[kWidth * 24];
  vgReadPixels(strip, kWidth * 2, VG_sRGB_565, 0, 236, kWidth, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < kWidth / 2; ++x) {
      uint16_t t = strip[y * kWidth + x];
      strip[y * kWidth + x] = strip[y * kWidth + kWidth - 1 - x];
      strip[y * kWidth + kWidth - 1 - x] = t;
    }
  vgWritePixels(strip, kWidth * 2, VG_sRGB_565, 0, 60, kWidth, 24);
  vgCopyPixels(0, 30, 0, 60, kWidth, 24);

  const VGint bars[] = {16, 8, 208, 6, 16, 18, 208, 6};
  vgSetiv(VG_SCISSOR_RECTS, 8, bars);
  vgSeti(VG_SCISSORING, VG_TRUE);
  clearRect(0.95f, 0.75f, 0.2f, 0, 0, kWidth, kHeight);
  vgSeti(VG_SCISSORING, VG_FALSE);

  vgDestroyImage(corner);
  vgDestroyImage(quarter);
  vgDestroyImage(recoloured);
  vgDestroyImage(blurred);
  vgDestroyImage(tile);
  const VGErrorCode error = vgGetError();
  if (error != VG_NO_ERROR)
    fprintf(stderr, "lvdemo: vector API error 0x%X\n", static_cast<unsigned>(error));
  return error == VG_NO_ERROR;
}

// The frame is RGB 5-6-5, bottom row first; PNG rows go from the top.
bool writePng(const char* path, const uint16_t* frame) {
  FILE* file = fopen(path, "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  static uint8_t row[kWidth * 3];
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = kHeight - 1; y >= 0; --y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint16_t p = frame[y * kWidth + x];
        row[x * 3 + 0] = static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31);
        row[x * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
        row[x * 3 + 2] = static_cast<uint8_t>((p & 31) * 255 / 31);
      }
      png_write_row(png, row);
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return fclose(file) == 0 && ok;
}

int fail(const char* what) {
  fprintf(stderr, "lvdemo: %s (EGL error 0x%X)\n", what, static_cast<unsigned>(eglGetError()));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = argc > 1 ? argv[1] : "demo.png";
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (!eglInitialize(display, nullptr, nullptr))
    return fail("no display");
  const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, want, &config, 1, &count) || count != 1)
    return fail("no configuration 4");
  if (!eglBindAPI(EGL_OPENVG_API))
    return fail("no vector API");
  rcNativeWindow* window = rcCreateNativeWindow(kWidth, kHeight);
  if (!window)
    return fail("no window");
  EGLSurface surface =
      eglCreateWindowSurface(display, config, rcNativeWindowHandle(window), nullptr);
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT)
    return fail("no surface or context");
  if (!eglMakeCurrent(display, surface, surface, context))
    return fail("cannot make current");
  if (!drawScene())
    return 1;
  if (!eglSwapBuffers(display, surface))
    return fail("swap failed");
  int bytesPerPixel = 0;
  const uint16_t* frame =
      static_cast<const uint16_t*>(rcNativeWindowPixels(window, &bytesPerPixel));
  const bool written = frame && bytesPerPixel == 2 && writePng(output, frame);
  eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(display, surface);
  eglDestroyContext(display, context);
  eglTerminate(display);
  rcDestroyNativeWindow(window);
  if (!written) {
    fprintf(stderr, "lvdemo: cannot write %s\n", output);
    return 1;
  }
  printf("lvdemo: wrote %s (%d x %d)\n", output, kWidth, kHeight);
  return 0;
}
