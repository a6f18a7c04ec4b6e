// The GL side of the image pixel layer: the clear of a surface image through
// GL and the choice between the two clear routes.
#include <GLES/gl.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvimageresidency.h"

namespace {

// The 2-D set-up of a context, shared with the upload and the GL renderer.
void SetUp2DState(VGContext* ctx, int width, int height) {
  lvSetupGL2D(ctx, width, height);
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
