/*
 * Finds EGL configurations, builds 5-6-5 render targets and runs a GL ES 1 context on a pbuffer
 * for the tests. makeCurrentPbuffer fills the display, surface, context and size fields that
 * drawQuad and TearDown read, so it must succeed before anything is drawn. Surface and context end
 * with the test, while the display stays initialised.
 */
#include "rcfixture.h"

namespace rctest {

EGLConfig configById(EGLDisplay display, EGLint id) {
  if (!eglInitialize(display, nullptr, nullptr))
    return nullptr;
  const EGLint attributes[] = {EGL_CONFIG_ID, id, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // With EGL_CONFIG_ID given, EGL ignores other attributes and matches one configuration at most;
  // a count of 0 means the id is unknown.
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count != 1)
    return nullptr;
  return config;
}

EGLConfig configBySizes(EGLDisplay display, EGLint red, EGLint green, EGLint blue, EGLint alpha) {
  EGLConfig configs[32];
  EGLint count = 0;
  eglGetConfigs(display, configs, 32, &count);
  for (EGLint i = 0; i < count; ++i) {
    EGLint r, g, b, a, type;
    eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
    eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &a);
    eglGetConfigAttrib(display, configs[i], EGL_SURFACE_TYPE, &type);
    // The surface type is a bit mask, so a configuration that also supports windows still matches,
    // while the channel sizes must be equal.
    if (r == red && g == green && b == blue && a == alpha && (type & EGL_PBUFFER_BIT))
      return configs[i];
  }
  return nullptr;
}

uint16_t rgb565(int r, int g, int b) {
  // Adding 127 before the division rounds to nearest: 128 becomes (3968 + 127) / 255 = 16 in five
  // bits and (8064 + 127) / 255 = 32 in six.
  const int r5 = (r * 31 + 127) / 255, g6 = (g * 63 + 127) / 255, b5 = (b * 31 + 127) / 255;
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

void makeRgb565Framebuffer(int width, int height, GLuint* framebuffer, GLuint* renderbuffer) {
  glGenFramebuffersOES(1, framebuffer);
  glGenRenderbuffersOES(1, renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, *renderbuffer);
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, width, height);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, *framebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                               *renderbuffer);
}

void GlSurfaceTest::TearDown() {
  // EGL only marks a current surface or context for deletion, so both are released first.
  eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_ != EGL_NO_SURFACE)
    eglDestroySurface(display_, surface_);
  if (context_ != EGL_NO_CONTEXT)
    eglDestroyContext(display_, context_);
}

void GlSurfaceTest::makeCurrentPbuffer(EGLConfig config, int width, int height) {
  display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
  ASSERT_NE(config, nullptr);
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  surface_ = eglCreatePbufferSurface(display_, config, size);
  ASSERT_NE(surface_, EGL_NO_SURFACE);
  context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
  ASSERT_NE(context_, EGL_NO_CONTEXT);
  ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
  width_ = width;
  height_ = height;
}

void GlSurfaceTest::drawQuad(const GLubyte clear[4], const GLubyte colour[4], int x0, int y0,
                             int x1, int y1) {
  glViewport(0, 0, width_, height_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit per pixel puts whole-number corners exactly on pixel edges.
  glOrthof(0, static_cast<GLfloat>(width_), 0, static_cast<GLfloat>(height_), -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(clear[0] / 255.0f, clear[1] / 255.0f, clear[2] / 255.0f, clear[3] / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Strip order: bottom left, bottom right, top left, top right.
  const GLfloat quad[] = {GLfloat(x0), GLfloat(y0), GLfloat(x1), GLfloat(y0),
                          GLfloat(x0), GLfloat(y1), GLfloat(x1), GLfloat(y1)};
  glColor4ub(colour[0], colour[1], colour[2], colour[3]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace rctest
