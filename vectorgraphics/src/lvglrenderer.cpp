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
// Stencil values of the GL renderer. A surface's stencil outlives the draws,
// so rather than clearing it each draw takes fresh values from a counter that
// the drawable keeps: every pixel then holds 0, 1 (what the scissored clear
// writes) or a value of an earlier draw, never one of the current draw's.
// When the counter runs past the 8 bits of the stencil, the stencil is
// cleared once and counting starts again.
const int kFirstStencilStep = 2;
const int kLastStencilStep = 255;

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

// The colour of the flat-colour branch, transformed. A linear gradient drawn
// flat takes its end colour when its end points meet, else the colour of the
// one parameter its plane has over the strip.
lvColor FlatColor(const lvGLDraw& draw) {
  lvColor c = draw.paint->drawColor;
  if (draw.paint->type == VG_PAINT_TYPE_LINEAR_GRADIENT) {
    int64_t a, b, g;
    if (!draw.pipe->LinearGradientPlane(&a, &b, &g))
      g = lvNumber::One.Raw();
    c = draw.pipe->ColorRamp(lvSatFromWide(g), lvNumber::Zero);
  }
  draw.pipe->ColorTransform(c);
  return c;
}

// Whether blending a pixel twice gives what blending it once gives: an opaque
// flat colour drawn SRC_OVER replaces the pixel either way.
bool BlendsIdempotently(const lvGLDraw& draw) {
  return draw.blendMode == VG_BLEND_SRC_OVER && draw.direct && draw.image == NULL &&
         IsFlatPaint(draw.paint) && FlatColor(draw).a == lvNumber::One;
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
  // GL can multiply an image by the paint colour only where the pipe's
  // product needs no conversion of colour space afterwards.
  const bool modulated = draw.image != NULL && colorPaint && !transform &&
                         (draw.image->GetFormat().flags & LV_COLOR_NONLINEAR) ==
                             (draw.surface.flags & LV_COLOR_NONLINEAR);
  if (modulated && draw.imageMode == VG_DRAW_IMAGE_MULTIPLY && !readBackMode) {
    lvGLDrawImageTexture(draw, LV_GL_IMAGE_MULTIPLY);
    return;
  }
  if (!modulated || draw.imageMode != VG_DRAW_IMAGE_STENCIL || blend == VG_BLEND_SRC_OVER ||
      readBackMode) {
    lvGLDrawComposedTexture(draw);
    return;
  }
  lvGLDrawImageTexture(draw, LV_GL_IMAGE_STENCIL);
}

// The first of `count` fresh stencil values for a draw on the drawable.
int TakeStencilSteps(lvDrawable* drawable, int count) {
  int first = drawable->GetStencilStep() + 1;
  if (drawable->GetStencilStep() == 0 || first + count - 1 > kLastStencilStep) {
    glClear(GL_STENCIL_BUFFER_BIT);
    first = kFirstStencilStep;
  }
  drawable->SetStencilStep(first + count - 1);
  return first;
}

// The stencil of one draw: the scissor marks and, while GL blends (unless
// blending twice changes nothing), the marks of the pixels the strip has
// touched, so that a strip whose triangles overlap (a stroke crossing itself,
// its joins) blends each pixel once, as the one region it is. Scissor marks
// take the draw's first value and touch marks the next.
void SetUpStencil(const lvGLDraw& draw) {
  const bool scissoring = draw.context->scissoring != 0;
  const bool singleTouch = draw.blending && !BlendsIdempotently(draw);
  if (!scissoring && !singleTouch)
    return;
  glEnable(GL_STENCIL_TEST);
  const int step = TakeStencilSteps(draw.context->drawDrawable, scissoring && singleTouch ? 2 : 1);
  if (scissoring) {
    lvGLMarkScissor(draw.context->scissorRects, step);
    if (singleTouch) {
      // Passes on the marks, which the first fragment moves on.
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }
  } else {
    // Passes where this draw has not been, which the first fragment marks.
    glStencilFunc(GL_NOTEQUAL, step, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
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

void lvGLMarkScissor(const lvArray2<lvRect>& rects, int value) {
  glColorMask(0, 0, 0, 0);
  glStencilFunc(GL_ALWAYS, value, 0xFF);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  // A rectangle less than a pixel wide or high holds no pixel, as the memory
  // route and the scissored clear have it.
  for (int i = 0; i < rects.Size(); ++i) {
    const lvRect& r = rects[i];
    if (r.width >= 1 && r.height >= 1)
      lvDrawRectGL(r.x, r.y, r.width, r.height);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glStencilFunc(GL_EQUAL, value, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColorMask(1, 1, 1, 1);
}

bool lvGLOpaqueDestinationIn(const lvGLDraw& draw) {
  return draw.blendMode == VG_BLEND_DST_IN && !draw.surface.HasAlpha() &&
         !draw.surface.IsPremultiplied();
}

uint32_t lvGLPackTexel32(const lvGLDraw& draw, const lvColor& c) {
  const uint32_t word = c.Pack(draw.rgba8888);  // red in the top byte
  uint32_t alpha = word & 0xFF;
  // Decided on the colour itself: an alpha too small for 8 bits still keeps
  // the destination in the pixel pipe.
  if (lvGLOpaqueDestinationIn(draw))
    alpha = c.a > lvNumber::Zero ? 0xFF : 0;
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
  SetUpStencil(draw);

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
  lvColor c = FlatColor(draw);
  c.Convert(draw.targetFlags);
  // As for texels: on an opaque surface that keeps colours unpremultiplied,
  // destination-in keeps every pixel the colour covers.
  if (lvGLOpaqueDestinationIn(draw))
    c.a = c.a > lvNumber::Zero ? lvNumber::One : lvNumber::Zero;
  glColor4x(c.r.Raw(), c.g.Raw(), c.b.Raw(), c.a.Raw());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FIXED, 0, r.vertexData);
  lvLoadGLModelview(draw.context, r.glMatrix);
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
