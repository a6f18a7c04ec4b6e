// The GL side of the image pixel layer: the clear of a surface image through
// GL and the choice between the two clear routes.
#include <GLES/gl.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvimageresidency.h"

namespace {

// A quad corner in GL fixed point: beyond +-32767 the 16.16 form would wrap,
// and the viewport clips there anyway.
GLfixed QuadCoordinate(int64_t value) {
  const int64_t clamped = value < -32767 ? -32767 : (value > 32767 ? 32767 : value);
  return lvNumber::FromInt(static_cast<int32_t>(clamped)).Raw();
}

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

  // The rectangle covers the image when it starts at or before its origin and
  // ends at or past its far edges (ends formed wide: x + w may overflow).
  const int64_t right = static_cast<int64_t>(x) + lvMax(w, 0);
  const int64_t top = static_cast<int64_t>(y) + lvMax(h, 0);
  const bool wholeImage = x <= 0 && y <= 0 && right >= width && top >= height && !ctx->scissoring;
  if (wholeImage) {
    glClearColorx(value.r.Raw(), value.g.Raw(), value.b.Raw(), value.a.Raw());
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }

  SetUp2DState(ctx, width, height);
  glColor4x(value.r.Raw(), value.g.Raw(), value.b.Raw(), value.a.Raw());
  // The quad is not clipped here: the viewport clips it.
  const GLfixed x0 = QuadCoordinate(x);
  const GLfixed y0 = QuadCoordinate(y);
  const GLfixed x1 = QuadCoordinate(right);
  const GLfixed y1 = QuadCoordinate(top);
  const GLfixed corners[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FIXED, 0, corners);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
}
