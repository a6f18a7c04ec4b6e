// lvdemo: opens the platform display, makes a GL ES window surface on configuration 4,
// draws a few coloured triangles, presents them and writes the presented frame as a PNG.
//   lvdemo [output.png]     (default demo.png)
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "rastercore/window.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;

// Three overlapping triangles with per-vertex colours, half of them blended.
void drawScene() {
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.08f, 0.10f, 0.16f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  static const GLfloat vertices[] = {
      20, 40,  220, 40,  120, 220,  // large
      40, 300, 200, 300, 120, 120,  // inverted, overlapping
      60, 150, 180, 150, 120, 260,  // small, in front
  };
  static const GLubyte colours[] = {
      230, 60,  50, 255, 250, 200, 40,  255, 60,  180, 90,  255, 40, 120, 230, 200, 150, 60,
      220, 200, 40, 200, 220, 200, 255, 255, 255, 160, 255, 140, 0,  160, 255, 255, 255, 160,
  };
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
  glDrawArrays(GL_TRIANGLES, 0, 9);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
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
  drawScene();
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
