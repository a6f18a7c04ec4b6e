// lvdemo: opens the platform display, makes a vector-graphics context and window surface
// through EGL, draws the demo frame (text along the top, images on the left, paths, paints,
// a mask and the utility shapes on the right), presents it and writes the presented frame
// as a PNG.
//   lvdemo [output.png]     (default demo.png)
#include "lvdemo.h"

#include <EGL/egl.h>
#include <VG/openvg.h>
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "rastercore/window.h"

namespace lvdemo {

// vgGetError also clears the error it returns, so this is called once after a section; skipping it
// would blame the next section for the error.
bool CheckNoError(const char* section) {
  const VGErrorCode error = vgGetError();
  if (error != VG_NO_ERROR)
    fprintf(stderr, "lvdemo: %s: vector API error 0x%X\n", section, static_cast<unsigned>(error));
  return error == VG_NO_ERROR;
}

// vgClear works in surface pixels, ignoring the matrices but obeying the scissor, which the image
// section uses to clear two bars with one call. The clear colour stays set afterwards.
void ClearRect(VGfloat r, VGfloat g, VGfloat b, int x, int y, int w, int h) {
  const VGfloat colour[] = {r, g, b, 1};
  vgSetfv(VG_CLEAR_COLOR, 4, colour);
  vgClear(x, y, w, h);
}

// Float coordinates with scale 1 and bias 0, so they are taken as given. The caller destroys the
// path.
VGPath NewPath() {
  return vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                      VG_PATH_CAPABILITY_ALL);
}

// The colour is packed as 0xRRGGBBAA: 0x60D0F0FF has red 0x60 and full alpha. The caller destroys
// the paint.
VGPaint NewColourPaint(VGuint rgba) {
  VGPaint paint = vgCreatePaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_COLOR);
  vgSetColor(paint, rgba);
  return paint;
}

// Leaves `mode` selected, so a following vgScale, as in DrawPathLine, applies to the same matrix.
void LoadTranslation(VGMatrixMode mode, VGfloat x, VGfloat y) {
  vgSeti(VG_MATRIX_MODE, mode);
  vgLoadIdentity();
  vgTranslate(x, y);
}

}  // namespace lvdemo

namespace {

using lvdemo::kHeight;
using lvdemo::kWidth;

// Draws every section; false when any left an error.
bool DrawScene() {
  vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_BETTER);
  lvdemo::DrawImageSection(0, 0);
  // The image section returns nothing, so its error is collected here, before the next section can
  // add its own.
  const bool images = lvdemo::CheckNoError("images");
  const bool vector = lvdemo::DrawVectorSection(lvdemo::kPanelWidth, 0);
  const bool text = lvdemo::DrawTextSection(0, lvdemo::kPanelHeight);
  // The results are combined only now, so a failed section does not keep the later ones from
  // drawing and reporting.
  return images && vector && text;
}

// The frame is RGB 5-6-5, bottom row first; PNG rows go from the top.
bool writePng(const char* path, const uint16_t* frame) {
  FILE* file = fopen(path, "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  static uint8_t row[kWidth * 3];
  // A libpng error in the block below jumps back here with a nonzero value, which makes `ok` false
  // and leads straight to the cleanup. The pointers are tested first because png_jmpbuf needs a
  // valid png.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = kHeight - 1; y >= 0; --y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint16_t p = frame[y * kWidth + x];
        // Scales each channel to 0-255 so that full stays full: a 5-bit 31 becomes 255 and 16
        // becomes 131.
        row[x * 3 + 0] = static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31);
        row[x * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
        row[x * 3 + 2] = static_cast<uint8_t>((p & 31) * 255 / 31);
      }
      png_write_row(png, row);
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // fclose comes first in the condition so the file is closed on failure too; its result catches
  // buffered data that could not be written.
  return fclose(file) == 0 && ok;
}

// Call this before any other EGL call, since each one replaces the error that eglGetError reports.
// The result serves as the exit code.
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
  // Asking by EGL_CONFIG_ID matches at most one configuration, hence the test for a count of
  // exactly 1.
  const EGLint want[] = {EGL_CONFIG_ID, 4, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, want, &config, 1, &count) || count != 1)
    return fail("no configuration 4");
  // Must precede eglCreateContext, which makes a context for the currently bound API.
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
  if (!DrawScene())
    return 1;
  if (!eglSwapBuffers(display, surface))
    return fail("swap failed");
  int bytesPerPixel = 0;
  const uint16_t* frame =
      static_cast<const uint16_t*>(rcNativeWindowPixels(window, &bytesPerPixel));
  // writePng reads 16-bit pixels, so any other pixel size is refused. The file must be written
  // before the window that owns the pixels is destroyed.
  const bool written = frame && bytesPerPixel == 2 && writePng(output, frame);
  eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(display, surface);
  eglDestroyContext(display, context);
  eglTerminate(display);
  // Goes last, after the EGL surface that was created on it.
  rcDestroyNativeWindow(window);
  if (!written) {
    fprintf(stderr, "lvdemo: cannot write %s\n", output);
    return 1;
  }
  printf("lvdemo: wrote %s (%d x %d)\n", output, kWidth, kHeight);
  return 0;
}
