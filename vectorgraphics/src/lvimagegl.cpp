// The GL side of the image pixel layer: the clear of a surface image through
// GL, the choice between the two clear routes, and the texture-cache drop.
#include <GLES/gl.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"

namespace {

// The one-time 2-D set-up of a context: a viewport and an orthographic
// projection of the image's size, no depth test, flat shading, no dither.
void SetUp2DState(VGContext* ctx, int width, int height) {
  if (ctx->glStateReady)
    return;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthox(0, lvNumber::FromInt(width).Raw(), 0, lvNumber::FromInt(height).Raw(),
           lvNumber::MinusOne.Raw(), lvNumber::One.Raw());
  glDisable(GL_DEPTH_TEST);
  glShadeModel(GL_FLAT);
  glDisable(GL_DITHER);
  ctx->glStateReady = 1;
}

}  // namespace

void lvImage::Clear(const lvColor& c, int x, int y, int w, int h) {
  const VGContext* ctx = lvGetCurrentContext();
  if (ctx != NULL && ctx->useGL)
    ClearGL(c, x, y, w, h);
  else
    ClearSoftware(c, x, y, w, h);
}

void lvImage::ClearGL(const lvColor& c, int x, int y, int w, int h) {
  VGContext* ctx = lvGetCurrentContext();
  DEBUGCHK(ctx != NULL);
  if (ctx == NULL)
    return;

  lvColor value(c);
  value.Clamp();
  value.Convert(format.flags);

  const bool wholeImage = x <= 0 && y <= 0 && w >= width && h >= height && !ctx->scissoring;
  if (wholeImage) {
    glClearColorx(value.r.Raw(), value.g.Raw(), value.b.Raw(), value.a.Raw());
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }

  SetUp2DState(ctx, width, height);
  glColor4x(value.r.Raw(), value.g.Raw(), value.b.Raw(), value.a.Raw());
  // The quad is not clipped here: the viewport clips it.
  const GLfixed left = lvNumber::FromInt(x).Raw();
  const GLfixed bottom = lvNumber::FromInt(y).Raw();
  const GLfixed right = lvNumber::FromInt(lvSatAdd(x, lvMax(w, 0))).Raw();
  const GLfixed top = lvNumber::FromInt(lvSatAdd(y, lvMax(h, 0))).Raw();
  const GLfixed corners[8] = {left, bottom, left, top, right, bottom, right, top};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FIXED, 0, corners);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void lvImage::ReleaseTexture() {
  if (texValid) {
    const GLuint name = texName;
    glDeleteTextures(1, &name);
    texValid = 0;
  }
  // TODO: also release the cached texture of the current context's fill or
  // stroke paint whose pattern is this image, once paints cache textures.
}
