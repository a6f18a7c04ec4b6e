// Construction, teardown and bindings of the drawing context.
#include "lvcontext.h"

#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvfont.h"
#include "lvimage.h"
#include "lvmaskcoverage.h"
#include "lvpaint.h"
#include "lvpath.h"
#include "lvsamplebuffer.h"
#include "lvtessellator.h"

VGContext::VGContext()
    : glEnabled(1),
      useGL(false),
      arcTolerance(lvNumber::FromDouble(1.0)),
      roundStepAngle(lvNumber::FromDouble(90.0)),
      forcedCurveDepth(0),
      flatness(lvNumber::One),
      maxTurnAngle(lvNumber::OneEighty),
      glStateReady(0),
      glStateWidth(0),
      glStateHeight(0),
      stripTessellator(NULL),
      glScratch(NULL),
      matrixMode(VG_MATRIX_PATH_USER_TO_SURFACE),
      fillRule(VG_EVEN_ODD),
      imageQuality(VG_IMAGE_QUALITY_FASTER),
      renderingQuality(VG_RENDERING_QUALITY_BETTER),
      blendMode(VG_BLEND_SRC_OVER),
      imageMode(VG_DRAW_IMAGE_NORMAL),
      lineWidth(lvNumber::One),
      capStyle(VG_CAP_BUTT),
      joinStyle(VG_JOIN_MITER),
      miterLimit(lvNumber::Four),
      dashPhase(lvNumber::Zero),
      dashPhaseReset(0),
      tileFillColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                    LV_COLOR_NONLINEAR),
      tileFillColorRaw(),
      clearColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                 LV_COLOR_NONLINEAR),
      clearColorRaw(),
      glyphOrigin(lvNumber::Zero, lvNumber::Zero),
      masking(0),
      scissoring(0),
      pixelLayout(VG_PIXEL_LAYOUT_UNKNOWN),
      filterFormatLinear(0),
      filterFormatPremultiplied(0),
      filterChannelMask(VG_RED | VG_GREEN | VG_BLUE | VG_ALPHA),
      fillPaint(NULL),
      strokePaint(NULL),
      colorTransformEnabled(0),
      error(VG_NO_ERROR),
      imageSet(NULL),
      pathSet(NULL),
      paintSet(NULL),
      fontSet(NULL),
      maskLayerSet(NULL),
      betterSamplesFilled(false),
      fasterSamplesFilled(false),
      drawDrawable(NULL),
      readDrawable(NULL),
      maskCoverage(NULL),
      strokeMaskCoverage(NULL) {
  // The five matrices start as identities (lvMatrix3's default).
  for (int i = 0; i < 4; ++i) {
    colorTransformValues[i] = lvNumber::One;
    colorTransformValues[i + 4] = lvNumber::Zero;
  }
}

VGContext* VGContext::Create(VGContext* shareContext) {
  VGContext* context = new VGContext();
  if (!context)
    return NULL;
  if (!context->Init(shareContext)) {
    delete context;
    return NULL;
  }
  return context;
}

template <class T>
bool VGContext::ShareOrMakeSet(lvObjectSet<T>*& set, lvObjectSet<T>* shared, int checkLine) {
  set = shared ? shared : new lvObjectSet<T>();
  DEBUGCHK_LINE(set != NULL, checkLine);
  if (!set)
    return false;
  set->AddRef();
  return true;
}

bool VGContext::Init(VGContext* shareContext) {
  stripTessellator = new lvStripTessellator();
  DEBUGCHK_LINE(stripTessellator != NULL, 148);
  if (!stripTessellator)
    return false;
  glScratch = new (lvHeap) unsigned char[LV_GL_SCRATCH_BYTES];
  DEBUGCHK_LINE(glScratch != NULL, 150);
  if (!glScratch)
    return false;
  // Each set takes this context's count as soon as it is held, so that a
  // teardown after a partial failure releases exactly what was taken.
  return ShareOrMakeSet(imageSet, shareContext ? shareContext->imageSet : NULL, 168) &&
         ShareOrMakeSet(pathSet, shareContext ? shareContext->pathSet : NULL, 169) &&
         ShareOrMakeSet(paintSet, shareContext ? shareContext->paintSet : NULL, 170) &&
         ShareOrMakeSet(fontSet, shareContext ? shareContext->fontSet : NULL, 171) &&
         ShareOrMakeSet(maskLayerSet, shareContext ? shareContext->maskLayerSet : NULL, 172);
}

template <class T>
void VGContext::ReleaseSet(lvObjectSet<T>*& set) {
  if (!set)
    return;
  if (set->Release() == 0)
    delete set;
  set = NULL;
}

VGContext::~VGContext() {
  delete stripTessellator;
  stripTessellator = NULL;
  ReleasePaints(VG_FILL_PATH | VG_STROKE_PATH);
  SetDrawDrawable(NULL);
  SetReadDrawable(NULL);
  delete maskCoverage;
  maskCoverage = NULL;
  delete strokeMaskCoverage;
  strokeMaskCoverage = NULL;

  if (imageSet)
    imageSet->RemoveOwnedBy(this);
  if (pathSet)
    pathSet->RemoveOwnedBy(this);
  if (paintSet)
    paintSet->RemoveOwnedBy(this);
  if (fontSet)
    fontSet->RemoveOwnedBy(this);
  if (maskLayerSet)
    maskLayerSet->RemoveOwnedBy(this);

  ReleaseSet(imageSet);
  ReleaseSet(pathSet);
  ReleaseSet(paintSet);
  ReleaseSet(fontSet);
  ReleaseSet(maskLayerSet);

  lvDeleteArray(glScratch);
  glScratch = NULL;
}

void VGContext::SetDrawDrawable(lvDrawable* drawable) {
  if (drawable)
    drawable->AddRef();
  if (drawDrawable && drawDrawable->Release() == 0)
    delete drawDrawable;
  drawDrawable = drawable;
}

void VGContext::SetReadDrawable(lvDrawable* drawable) {
  if (drawable)
    drawable->AddRef();
  if (readDrawable && readDrawable->Release() == 0)
    delete readDrawable;
  readDrawable = drawable;
}

void VGContext::ReleasePaints(VGbitfield paintModes) {
  if ((paintModes & VG_FILL_PATH) && fillPaint && fillPaint->Release() == 0)
    delete fillPaint;
  if ((paintModes & VG_STROKE_PATH) && strokePaint && strokePaint->Release() == 0)
    delete strokePaint;
  if (paintModes & VG_FILL_PATH)
    fillPaint = NULL;
  if (paintModes & VG_STROKE_PATH)
    strokePaint = NULL;
}

lvMatrix3& lvCurrentMatrix(VGContext* context) {
  DEBUGCHK_LINE(context != NULL, 1580);
  switch (context->matrixMode) {
    case VG_MATRIX_IMAGE_USER_TO_SURFACE:
      return context->imageUserToSurface;
    case VG_MATRIX_FILL_PAINT_TO_USER:
      return context->fillPaintToUser;
    case VG_MATRIX_STROKE_PAINT_TO_USER:
      return context->strokePaintToUser;
    case VG_MATRIX_GLYPH_USER_TO_SURFACE:
      return context->glyphUserToSurface;
    default:
      // The state API stores no other mode.
      DEBUGCHK_LINE(context->matrixMode == VG_MATRIX_PATH_USER_TO_SURFACE, 1596);
      return context->pathUserToSurface;
  }
}
