// The font family: create, destroy, define and clear glyphs, draw glyphs.
//
// A glyph is drawn through the draw-path or draw-image body under the glyph
// matrix: the glyph-user-to-surface matrix translated so that the glyph's own
// origin lands on the context's glyph origin, which then advances by the
// glyph's escapement. Runs made only of image glyphs, without adjustments,
// are composed once into one run image, cached in the font and drawn as one
// image.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvdrawimage.h"
#include "lvdrawpath.h"
#include "lvfont.h"
#include "lvimage.h"
#include "lvnumber.h"
#include "lvobjectset.h"
#include "lvpath.h"
#include "lvvecmat.h"

namespace {

lvFont* FontOf(VGHandle handle) {
  return reinterpret_cast<lvFont*>(handle);
}

bool IsFloatArray(const VGfloat* values) {
  return values != NULL && lvIsAligned(values, 4);
}

lvVector2 VectorOf(const VGfloat values[2]) {
  return lvVector2(lvNumber::FromFloatNonZero(values[0]), lvNumber::FromFloatNonZero(values[1]));
}

bool HasOnlyPaintModeBits(VGbitfield paintModes) {
  return (paintModes & ~static_cast<VGbitfield>(VG_STROKE_PATH | VG_FILL_PATH)) == 0;
}

// base * translation(t), with the projective row dropped.
lvMatrix3 TranslatedMatrix(const lvMatrix3& base, const lvVector2& t) {
  lvMatrix3 translation(lvNumber::One, lvNumber::Zero, t.x, lvNumber::Zero, lvNumber::One, t.y,
                        lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  lvMatrix3 m = base * translation;
  m[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  return m;
}

// The glyph matrix that puts the glyph's origin on the context's glyph origin.
lvMatrix3 GlyphMatrix(const VGContext* ctx, const lvGlyph& glyph) {
  return TranslatedMatrix(ctx->glyphUserToSurface, ctx->glyphOrigin - glyph.origin);
}

// Draws one glyph at the current glyph origin; false when the body drew
// nothing because there is no target (the origin must then stay).
bool DrawOneGlyph(VGContext* ctx, const lvGlyph& glyph, VGbitfield paintModes) {
  const lvMatrix3 m = GlyphMatrix(ctx, glyph);
  if (glyph.kind == LV_GLYPH_IMAGE && glyph.image)
    return lvDrawImageInternal(ctx, glyph.image, m);
  if (glyph.kind == LV_GLYPH_PATH && glyph.path)
    return lvDrawPathInternal(ctx, glyph.path, m, paintModes);
  return true;
}

void Advance(VGContext* ctx, const lvGlyph& glyph, const VGfloat* adjustX, const VGfloat* adjustY,
             int i) {
  ctx->glyphOrigin += glyph.escapement;
  if (adjustX)
    ctx->glyphOrigin.x += lvNumber::FromFloatNonZero(adjustX[i]);
  if (adjustY)
    ctx->glyphOrigin.y += lvNumber::FromFloatNonZero(adjustY[i]);
}

lvNumber AbsNumber(lvNumber n) {
  return n < lvNumber::Zero ? n.Negate() : n;
}

int TruncatedInt(lvNumber n) {
  return lvFloatToIntSat(n.ToFloat());
}

// What the first pass over a run finds out.
struct lvRunSurvey {
  lvVector2 endOrigin;
  lvVector2 maxOrigin;
  bool hasPath;
};

// Copies every glyph of a glyph-run call into one image, nothing blended:
// each glyph image is resampled at its fractional placement (with a one-pixel
// margin for the filter's reach) and written where it lands.
class lvGlyphRunComposer {
 public:
  lvGlyphRunComposer(lvImage* target) : run(target) {}

  void ComposeGlyph(lvImage* glyphImage, const lvVector2& pos) {
    const lvNumber fracX = pos.x - pos.x.Floor();
    const lvNumber fracY = pos.y - pos.y.Floor();
    const int baseX = TruncatedInt(pos.x.Floor());
    const int baseY = TruncatedInt(pos.y.Floor());
    const int glyphFlags =
        glyphImage->GetFormat().flags & (LV_COLOR_NONLINEAR | LV_COLOR_LUMINANCE);
    const lvColor fill(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, glyphFlags);
    const lvMatrix3 identity;
    const int w = glyphImage->GetWidth();
    const int h = glyphImage->GetHeight();
    for (int px = -1; px <= w; ++px) {
      for (int py = -1; py <= h; ++py) {
        const int64_t x = static_cast<int64_t>(baseX) + px;
        const int64_t y = static_cast<int64_t>(baseY) + py;
        // The run image's size does not cover every placement; what falls
        // outside it is dropped.
        if (x < 0 || y < 0 || x >= run->GetWidth() || y >= run->GetHeight())
          continue;
        lvColor c;
        lvImage::Sample(glyphImage, c, lvNumber::FromInt(px) + lvNumber::Half - fracX,
                        lvNumber::FromInt(py) + lvNumber::Half - fracY, identity,
                        VG_IMAGE_QUALITY_BETTER, VG_TILE_FILL, fill);
        if (c.a == lvNumber::Zero)
          continue;
        c.Unpremultiply();
        c.Convert(run->GetFormat().flags);
        run->WritePixel(static_cast<int>(x), static_cast<int>(y), c);
      }
    }
  }

 private:
  lvImage* run;
};

// The first pass of a glyph-run call: every index must be in use. False (nothing
// to draw) when one is not.
bool SurveyRun(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
               lvRunSurvey* survey) {
  survey->endOrigin = ctx->glyphOrigin;
  survey->maxOrigin = lvVector2();
  survey->hasPath = false;
  for (VGint i = 0; i < count; ++i) {
    const lvGlyph* g = font->FindGlyph(indices[i]);
    if (!g)
      return false;
    survey->maxOrigin.x = lvMaxNumber(survey->maxOrigin.x, g->origin.x);
    survey->maxOrigin.y = lvMaxNumber(survey->maxOrigin.y, g->origin.y);
    if (g->path)
      survey->hasPath = true;
    survey->endOrigin += g->escapement;
  }
  return true;
}

// Makes, composes and caches the run image; false when nothing could be
// composed (no image glyph with an image, or no run image to be had).
bool ComposeRun(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
                VGbitfield paintModes, VGboolean allowAutoHinting, const lvVector2& maxOrigin,
                int* entry) {
  lvVector2 pen;
  const lvImage* first = NULL;
  for (VGint i = 0; i < count; ++i) {
    const lvGlyph* g = font->FindGlyph(indices[i]);
    pen += g->escapement;
    if (g->kind == LV_GLYPH_IMAGE && g->image) {
      pen.y = lvMaxNumber(pen.y, lvNumber::FromInt(g->image->GetHeight()) + AbsNumber(g->origin.y));
      if (!first)
        first = g->image;
    }
  }
  if (!first)
    return false;

  const int width = TruncatedInt(pen.x + maxOrigin.x + lvNumber::FromInt(8));
  const int height = TruncatedInt(pen.y + maxOrigin.y + lvNumber::FromInt(2));
  if (width < 1 || height < 1)
    return false;
  lvImage* run = lvImage::Create(first->GetFormat(), width, height, first->GetAllowedQuality());
  DEBUGCHK_LINE(run != NULL, 3879);
  if (!run)
    return false;
  if (!ctx->imageSet->Add(run, ctx)) {
    delete run;
    return false;
  }

  lvGlyphRunComposer composer(run);
  pen = maxOrigin + lvVector2(lvNumber::One, lvNumber::One);
  for (VGint i = 0; i < count; ++i) {
    const lvGlyph* g = font->FindGlyph(indices[i]);
    if (g->kind == LV_GLYPH_IMAGE && g->image) {
      // Held for the duration of the composition.
      lvImage* glyphImage = g->image;
      glyphImage->AddRef();
      composer.ComposeGlyph(glyphImage, pen - g->origin);
      if (glyphImage->Release() == 0)
        delete glyphImage;
    }
    pen += g->escapement;
  }

  if (!font->CacheRun(entry, run, count, indices, NULL, NULL, static_cast<int>(paintModes),
                      static_cast<int>(allowAutoHinting))) {
    ctx->imageSet->Remove(run);
    return false;
  }
  return true;
}

// The run route: one image draw of the cached (or freshly composed) run.
void DrawRun(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
             VGbitfield paintModes, VGboolean allowAutoHinting, const lvRunSurvey& survey) {
  int entry = -1;
  bool cached =
      font->FindCachedRun(&entry, count, indices, NULL, NULL, static_cast<int>(paintModes),
                          static_cast<int>(allowAutoHinting));
  if (!cached)
    cached = ComposeRun(ctx, font, count, indices, paintModes, allowAutoHinting, survey.maxOrigin,
                        &entry);
  if (cached) {
    lvImage* run = font->GetCachedRunImage(entry);
    ctx->glyphOrigin -= survey.maxOrigin;
    const lvMatrix3 m = TranslatedMatrix(ctx->glyphUserToSurface, ctx->glyphOrigin);
    if (run)
      lvDrawImageInternal(ctx, run, m);
  }
  ctx->glyphOrigin = survey.endOrigin;
}

}  // namespace

VGFont vgCreateFont(VGint glyphCapacityHint) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (glyphCapacityHint < 0) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return VG_INVALID_HANDLE;
  }
  lvFont* font = new lvFont(glyphCapacityHint);
  DEBUGCHK_LINE(font != NULL, 3668);
  if (!font)
    return VG_INVALID_HANDLE;
  if (!ctx->fontSet->Add(font, ctx)) {
    delete font;
    return VG_INVALID_HANDLE;
  }
  return reinterpret_cast<VGFont>(font);
}

void vgDestroyFont(VGFont font) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidFont(font)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  ctx->fontSet->Remove(FontOf(font));
}

void vgSetGlyphToPath(VGFont font, VGuint glyphIndex, VGPath path, VGboolean isHinted,
                      const VGfloat glyphOrigin[2], const VGfloat escapement[2]) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidFont(font) || (path != VG_INVALID_HANDLE && !ctx->IsValidPath(path))) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  if (!IsFloatArray(glyphOrigin) || !IsFloatArray(escapement)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  if (!FontOf(font)->SetGlyphToPath(glyphIndex, reinterpret_cast<lvPath*>(path), isHinted ? 1 : 0,
                                    VectorOf(glyphOrigin), VectorOf(escapement)))
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
}

void vgSetGlyphToImage(VGFont font, VGuint glyphIndex, VGImage image, const VGfloat glyphOrigin[2],
                       const VGfloat escapement[2]) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidFont(font) || (image != VG_INVALID_HANDLE && !ctx->IsValidImage(image))) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  lvImage* object = reinterpret_cast<lvImage*>(image);
  if (object && lvIsImageInUse(object)) {
    lvSetError(ctx, VG_IMAGE_IN_USE_ERROR);
    return;
  }
  if (!IsFloatArray(glyphOrigin) || !IsFloatArray(escapement)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  if (!FontOf(font)->SetGlyphToImage(glyphIndex, object, VectorOf(glyphOrigin),
                                     VectorOf(escapement)))
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
}

void vgClearGlyph(VGFont font, VGuint glyphIndex) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidFont(font)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  lvFont* object = FontOf(font);
  lvGlyph* glyph = object->FindGlyph(glyphIndex);
  if (!glyph) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  object->ClearGlyph(glyph);
}

void vgDrawGlyph(VGFont font, VGuint glyphIndex, VGbitfield paintModes,
                 VGboolean /*allowAutoHinting*/) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidFont(font)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  if (!HasOnlyPaintModeBits(paintModes)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  const lvGlyph* glyph = FontOf(font)->FindGlyph(glyphIndex);
  if (!glyph) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  if (paintModes != 0 && !DrawOneGlyph(ctx, *glyph, paintModes))
    return;
  ctx->glyphOrigin += glyph->escapement;
}

void vgDrawGlyphs(VGFont font, VGint glyphCount, const VGuint* glyphIndices,
                  const VGfloat* adjustments_x, const VGfloat* adjustments_y, VGbitfield paintModes,
                  VGboolean allowAutoHinting) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidFont(font)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  if (!glyphIndices || !lvIsAligned(glyphIndices, 4) || glyphCount < 1 ||
      (adjustments_x && !lvIsAligned(adjustments_x, 4)) ||
      (adjustments_y && !lvIsAligned(adjustments_y, 4)) || !HasOnlyPaintModeBits(paintModes)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  lvFont* object = FontOf(font);
  lvRunSurvey survey;
  if (!SurveyRun(ctx, object, glyphCount, glyphIndices, &survey)) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }

  if (paintModes == 0) {
    for (VGint i = 0; i < glyphCount; ++i)
      Advance(ctx, *object->FindGlyph(glyphIndices[i]), adjustments_x, adjustments_y, i);
    return;
  }
  if (adjustments_x || adjustments_y || survey.hasPath) {
    for (VGint i = 0; i < glyphCount; ++i) {
      const lvGlyph* glyph = object->FindGlyph(glyphIndices[i]);
      if (!DrawOneGlyph(ctx, *glyph, paintModes))
        return;
      Advance(ctx, *glyph, adjustments_x, adjustments_y, i);
    }
    return;
  }
  DrawRun(ctx, object, glyphCount, glyphIndices, paintModes, allowAutoHinting, survey);
}
