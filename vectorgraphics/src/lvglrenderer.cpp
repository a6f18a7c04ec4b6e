// The GL renderer's frame: checks, GL set-up, scissoring through the stencil
// buffer, the blend function, the choice of draw branch, the flat-colour draw
// and the textured-strip draw that the texture branches share.
#include "lvglrenderer.h"

#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvimageresidency.h"
#include "lvmemory.h"
#include "lvpaint.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"

namespace {

const GLfixed kOne = 0x10000;

bool IsImageStencil(const lvGLDraw& draw) {
  return draw.image != NULL && draw.imageMode == VG_DRAW_IMAGE_STENCIL;
}

// A linear gradient whose end points coincide draws as a flat colour.
bool IsFlatGradient(const lvPaint* paint) {
  return paint->type == VG_PAINT_TYPE_LINEAR_GRADIENT &&
         paint->linearStart.x == paint->linearEnd.x && paint->linearStart.y == paint->linearEnd.y;
}

bool IsFlatPaint(const lvPaint* paint) {
  return paint->type == VG_PAINT_TYPE_COLOR || IsFlatGradient(paint) ||
         (paint->type == VG_PAINT_TYPE_PATTERN && paint->pattern == NULL);
}

void DrawBranch(lvGLDraw& draw) {
  const lvPaint* paint = draw.paint;
  const int blend = draw.blendMode;
  const bool colorPaint = paint->type == VG_PAINT_TYPE_COLOR;
  const bool transform = draw.pipe->colorTransformEnabled != 0;
  if (draw.direct) {
    if (draw.image != NULL)
      lvGLDrawImageTexture(draw, LV_GL_IMAGE_NORMAL);
    else if (IsFlatPaint(paint))
      lvGLDrawFlatColor(draw);
    else if (paint->type == VG_PAINT_TYPE_LINEAR_GRADIENT)
      lvGLDrawRampTexture(draw);
    else
      lvGLDrawPaintArea(draw);
    return;
  }
  const bool readBackMode =
      blend == VG_BLEND_MULTIPLY || blend == VG_BLEND_DARKEN || blend == VG_BLEND_LIGHTEN;
  if (draw.image != NULL && draw.imageMode == VG_DRAW_IMAGE_MULTIPLY && colorPaint && !transform &&
      !readBackMode) {
    lvGLDrawImageTexture(draw, LV_GL_IMAGE_MULTIPLY);
    return;
  }
  if (draw.image == NULL || draw.imageMode != VG_DRAW_IMAGE_STENCIL || !colorPaint || transform ||
      blend == VG_BLEND_SRC_OVER || readBackMode) {
    lvGLDrawComposedTexture(draw);
    return;
  }
  lvGLDrawImageTexture(draw, LV_GL_IMAGE_STENCIL);
}

}  // namespace

bool lvGLNeedsReadBack(int blendMode, bool hasAlpha, bool imageStencil) {
  switch (blendMode) {
    case VG_BLEND_SRC_OVER:
      return imageStencil;
    case VG_BLEND_MULTIPLY:
      return hasAlpha || imageStencil;
    case VG_BLEND_DARKEN:
    case VG_BLEND_LIGHTEN:
      return true;
    default:
      return false;
  }
}

bool lvGLBlendFunction(int blendMode, bool hasAlpha, bool imageStencil, GLenum* source,
                       GLenum* destination) {
  switch (blendMode) {
    case VG_BLEND_SRC:
      return false;
    case VG_BLEND_SRC_OVER:
      if (imageStencil)
        return false;
      *source = GL_ONE;
      *destination = GL_ONE_MINUS_SRC_ALPHA;
      return true;
    case VG_BLEND_DST_OVER:
      DEBUGCHK_LINE(hasAlpha, 767);
      if (!hasAlpha)
        return false;
      *source = GL_ONE_MINUS_DST_ALPHA;
      *destination = GL_ONE;
      return true;
    case VG_BLEND_SRC_IN:
      if (!hasAlpha)
        return false;
      *source = GL_DST_ALPHA;
      *destination = GL_ZERO;
      return true;
    case VG_BLEND_DST_IN:
      *source = GL_ZERO;
      *destination = imageStencil ? GL_SRC_COLOR : GL_SRC_ALPHA;
      return true;
    case VG_BLEND_MULTIPLY:
      if (hasAlpha || imageStencil)
        return false;
      *source = GL_DST_COLOR;
      *destination = GL_ONE_MINUS_SRC_ALPHA;
      return true;
    case VG_BLEND_SCREEN:
      *source = GL_ONE;
      *destination = GL_ONE_MINUS_SRC_COLOR;
      return true;
    case VG_BLEND_DARKEN:
    case VG_BLEND_LIGHTEN:
      return false;
    case VG_BLEND_ADDITIVE:
      *source = GL_ONE;
      *destination = GL_ONE;
      return true;
    default:
      DEBUGCHK_LINE(false, 806);
      return false;
  }
}

void lvGLMatrixWords(const lvMatrix3& m, GLfixed words[16]) {
  const GLfixed w[16] = {m[0][0].Raw(),
                         m[1][0].Raw(),
                         0,
                         m[2][0].Raw(),
                         m[0][1].Raw(),
                         m[1][1].Raw(),
                         0,
                         m[2][1].Raw(),
                         0,
                         0,
                         kOne,
                         0,
                         m[0][2].Raw(),
                         m[1][2].Raw(),
                         0,
                         m[2][2].Raw()};
  for (int i = 0; i < 16; ++i)
    words[i] = w[i];
}

void lvLoadGLModelview(VGContext* context, const lvMatrix3& m) {
  GLfixed* words = reinterpret_cast<GLfixed*>(context->glScratch);
  lvGLMatrixWords(m, words);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixx(words);
}

void lvVertexBounds(const int32_t* words, int wordCount, int* x, int* y, int* width, int* height) {
  int32_t minX = lvNumber::Max.Raw(), minY = lvNumber::Max.Raw();
  int32_t maxX = lvNumber::Max.Negate().Raw(), maxY = lvNumber::Max.Negate().Raw();
  for (int i = 0; i + 1 < wordCount; i += 2) {
    minX = words[i] < minX ? words[i] : minX;
    maxX = words[i] > maxX ? words[i] : maxX;
    minY = words[i + 1] < minY ? words[i + 1] : minY;
    maxY = words[i + 1] > maxY ? words[i + 1] : maxY;
  }
  // Truncation toward zero of each 16.16 value; extents are formed wide so a
  // strip spanning the whole number range does not wrap.
  *x = minX / 0x10000;
  *y = minY / 0x10000;
  *width = static_cast<int>((static_cast<int64_t>(maxX) - minX) / 0x10000);
  *height = static_cast<int>((static_cast<int64_t>(maxY) - minY) / 0x10000);
}

void lvGLMarkScissor(const lvArray2<lvRect>& rects) {
  glEnable(GL_STENCIL_TEST);
  glClear(GL_STENCIL_BUFFER_BIT);
  glColorMask(0, 0, 0, 0);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (int i = 0; i < rects.Size(); ++i) {
    const lvRect& r = rects[i];
    const int64_t x1 = static_cast<int64_t>(r.x) + r.width;
    const int64_t y1 = static_cast<int64_t>(r.y) + r.height;
    const GLfixed vertices[8] = {
        lvGLFixedFromInt(r.x), lvGLFixedFromInt(r.y), lvGLFixedFromInt(r.x), lvGLFixedFromInt(y1),
        lvGLFixedFromInt(x1),  lvGLFixedFromInt(r.y), lvGLFixedFromInt(x1),  lvGLFixedFromInt(y1)};
    glVertexPointer(2, GL_FIXED, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColorMask(1, 1, 1, 1);
}

uint32_t lvGLPackTexel32(const lvGLDraw& draw, const lvColor& c) {
  const uint32_t word = c.Pack(draw.rgba8888);  // red in the top byte
  uint32_t alpha = word & 0xFF;
  if (draw.blendMode == VG_BLEND_DST_IN && !draw.surface.HasAlpha() &&
      !draw.surface.IsPremultiplied())
    alpha = alpha != 0 ? 0xFF : 0;
  // Byte-reversed so that memory holds red, green, blue, alpha.
  return ((word >> 24) & 0xFF) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (alpha << 24);
}

uint16_t lvGLPackTexel16(const lvGLDraw& draw, const lvColor& c) {
  return static_cast<uint16_t>(c.Pack(draw.rgb565));
}

void lvRasterizer::FillGL() {
  DEBUGCHK_LINE(viewportWidth >= 0 && viewportHeight >= 0, 656);
  DEBUGCHK_LINE(static_cast<int64_t>(viewportX) + viewportWidth <= INT32_MAX &&
                    static_cast<int64_t>(viewportY) + viewportHeight <= INT32_MAX,
                657);
  DEBUGCHK_LINE(fillRule == VG_EVEN_ODD || fillRule == VG_NON_ZERO, 658);
  if (vertexCount <= 0 || vertexData == NULL)
    return;
  VGContext* context = lvGetCurrentContext();
  // A pipe that was never given a paint has nothing to shade with.
  if (context == NULL || context->drawDrawable == NULL || pipe == NULL || pipe->GetPaint() == NULL)
    return;
  lvSampleBuffer* colorBuffer = context->drawDrawable->GetColorBuffer();
  lvGLDraw draw;
  draw.rasterizer = this;
  draw.context = context;
  draw.pipe = pipe;
  draw.surfaceImage = colorBuffer->GetImage();
  draw.surface = colorBuffer->GetFormat();
  draw.blendMode = context->blendMode;
  draw.hasAlpha = draw.surface.aBits != 0;
  if (draw.blendMode == VG_BLEND_DST_OVER && !draw.hasAlpha)
    return;

  textureEnvModulate = false;
  draw.rgba8888 = lvPixelFormat::FromImageFormat(VG_sRGBA_8888);
  draw.rgb565 = lvPixelFormat::FromImageFormat(VG_sRGB_565);
  draw.paint = pipe->GetPaint();
  draw.image = pipe->GetImage();
  draw.imageMode = pipe->GetImageMode();
  draw.framebuffer = NULL;

  const bool firstSetup = !context->glStateReady || context->glStateWidth != viewportWidth ||
                          context->glStateHeight != viewportHeight;
  lvSetupGL2D(context, viewportWidth, viewportHeight);
  if (firstSetup)
    glMatrixMode(GL_MODELVIEW);  // the set-up leaves the projection current

  if (context->scissoring)
    lvGLMarkScissor(context->scissorRects);

  const bool imageStencil = IsImageStencil(draw);
  draw.readBack = lvGLNeedsReadBack(draw.blendMode, draw.hasAlpha, imageStencil);
  draw.direct = (draw.image == NULL || draw.imageMode == VG_DRAW_IMAGE_NORMAL) && !draw.readBack;
  const bool masking = context->masking != 0;
  if (masking || draw.readBack)
    draw.framebuffer = lvGLSaveFramebuffer(draw);

  GLenum source = GL_ONE, destination = GL_ZERO;
  draw.blending =
      lvGLBlendFunction(draw.blendMode, draw.hasAlpha, imageStencil, &source, &destination);
  if (draw.blending) {
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
  }
  draw.targetFlags = draw.surface.flags | (draw.blending ? LV_COLOR_PREMULTIPLIED : 0);
  draw.workingFlags = draw.surface.flags | LV_COLOR_PREMULTIPLIED;

  const bool premultiplySurface = draw.hasAlpha && !draw.surface.IsPremultiplied() && draw.blending;
  if (premultiplySurface)
    draw.surfaceImage->PremultiplyInPlace();

  // The read-back branches need the copy; without it they draw nothing.
  if (!draw.readBack || draw.framebuffer != NULL)
    DrawBranch(draw);

  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  if (premultiplySurface)
    draw.surfaceImage->UnpremultiplyInPlace();
  if (masking && draw.framebuffer != NULL)
    lvGLMaskingComposite(draw);
  lvDeleteArray(draw.framebuffer);
}

void lvGLDrawFlatColor(lvGLDraw& draw) {
  lvRasterizer& r = *draw.rasterizer;
  // A linear gradient drawn flat (its end points meet) takes its end colour.
  lvColor c = draw.paint->drawColor;
  if (draw.paint->type == VG_PAINT_TYPE_LINEAR_GRADIENT)
    c = draw.pipe->ColorRamp(lvNumber::One, lvNumber::Zero);
  draw.pipe->ColorTransform(c);
  c.Convert(draw.targetFlags);
  glColor4x(c.r.Raw(), c.g.Raw(), c.b.Raw(), c.a.Raw());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FIXED, 0, r.vertexData);
  lvLoadGLModelview(draw.context, r.glMatrix);
  if (draw.context->renderingQuality == VG_RENDERING_QUALITY_NONANTIALIASED &&
      !draw.context->scissoring) {
    // Single touch: the first fragment at a pixel passes and raises the
    // stencil, so an overlapping strip blends each pixel once.
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_EQUAL, 0, 1);
    glStencilOp(GL_KEEP, GL_INCR, GL_INCR);
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, r.vertexCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glLoadIdentity();
}

void lvRasterizer::DrawTexturedStrip(unsigned int /*name*/, int x, int y, int width, int height,
                                     bool nearest, lvNumber sScale, lvNumber tScale) {
  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnvModulate ? GL_MODULATE : GL_REPLACE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const GLfixed filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  GLfixed* coordinates = lvNewArray<GLfixed>(2 * static_cast<size_t>(vertexCount));
  DEBUGCHK_LINE(coordinates != NULL, 507);
  if (coordinates != NULL) {
    const lvNumber x0 = lvNumber::FromInt(x), y0 = lvNumber::FromInt(y);
    const lvNumber w = lvNumber::FromInt(width), h = lvNumber::FromInt(height);
    for (int i = 0; i < vertexCount; ++i) {
      const lvNumber vx = lvNumber::FromRaw(vertexData[2 * i]);
      const lvNumber vy = lvNumber::FromRaw(vertexData[2 * i + 1]);
      coordinates[2 * i] = (((vx - x0) / w) * sScale).Raw();
      coordinates[2 * i + 1] = (((vy - y0) / h) * tScale).Raw();
    }
    glTexCoordPointer(2, GL_FIXED, 0, coordinates);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FIXED, 0, vertexData);
    lvLoadGLModelview(lvGetCurrentContext(), glMatrix);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  lvDeleteArray(coordinates);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

bool lvGLDrawMappedStrip(lvGLDraw& draw, const GLfixed textureMatrix[16], GLfixed wrap,
                         GLfixed filter) {
  lvRasterizer& r = *draw.rasterizer;
  glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, r.textureEnvModulate ? GL_MODULATE : GL_REPLACE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // The texture coordinates are the vertices themselves.
  GLfixed* coordinates = lvNewArray<GLfixed>(2 * static_cast<size_t>(r.vertexCount));
  const bool drawn = coordinates != NULL;
  if (drawn) {
    for (int i = 0; i < 2 * r.vertexCount; ++i)
      coordinates[i] = r.vertexData[i];
    glTexCoordPointer(2, GL_FIXED, 0, coordinates);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FIXED, 0, r.vertexData);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixx(textureMatrix);
    lvLoadGLModelview(draw.context, r.glMatrix);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, r.vertexCount);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  lvDeleteArray(coordinates);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return drawn;
}

GLuint lvGLUploadRGBA(const void* texels, int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return name;
}
