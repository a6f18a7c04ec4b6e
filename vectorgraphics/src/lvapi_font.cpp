// The font family: create, destroy, define and clear glyphs, draw glyphs.
//
// A glyph is drawn through the draw-path or draw-image body under the glyph
// matrix: the glyph-user-to-surface matrix translated so that the glyph's own
// origin lands on the context's glyph origin, which then advances by the
// glyph's escapement. Runs made only of image glyphs, without adjustments,
// are composed once into one run image, cached in the font and drawn as one
// image that puts every glyph where the glyph-by-glyph route would.
#include <VG/openvg.h>

#include "lvapi_image.h"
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

// What the first pass over a run finds out. The run frame has the pen at
// (0, 0) at the start of the run; glyph k's image lies at pen_k - origin_k.
struct lvRunSurvey {
  lvVector2 endOrigin;
  bool hasPath;
  // The image glyphs' pixel generations summed: the run's pixel stamp.
  uint64_t pixelStamp;
  // The first image glyph with an image (the run image takes its format), or
  // NULL when the run has none.
  const lvImage* firstImage;
  // Whole-pixel bounds (inclusive) of what composing the run writes, in the
  // run frame, the composer's one-pixel margin included.
  int64_t x0, y0, x1, y1;
};

// The run frame's pixel column or row where a glyph image placed at `pos`
// starts: the floor of the placement.
int64_t PlacementPixel(lvNumber pos) {
  return pos.ToInt();
}

// Copies every glyph of a glyph-run call into one image, nothing blended:
// each glyph image is resampled at its fractional placement (with a one-pixel
// margin for the filter's reach) and written where it lands. Run-frame pixel
// (x0, y0) is the run image's pixel (0, 0).
class lvGlyphRunComposer {
 public:
  lvGlyphRunComposer(lvImage* target, int64_t x0, int64_t y0) : run(target), x0(x0), y0(y0) {}

  void ComposeGlyph(lvImage* glyphImage, const lvVector2& pos) {
    const lvNumber fracX = pos.x - pos.x.Floor();
    const lvNumber fracY = pos.y - pos.y.Floor();
    const int64_t baseX = PlacementPixel(pos.x) - x0;
    const int64_t baseY = PlacementPixel(pos.y) - y0;
    const int glyphFlags =
        glyphImage->GetFormat().flags & (LV_COLOR_NONLINEAR | LV_COLOR_LUMINANCE);
    const lvColor fill(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, glyphFlags);
    const lvMatrix3 identity;
    const int w = glyphImage->GetWidth();
    const int h = glyphImage->GetHeight();
    for (int px = -1; px <= w; ++px) {
      for (int py = -1; py <= h; ++py) {
        const int64_t x = baseX + px;
        const int64_t y = baseY + py;
        // The run image is sized to hold every placement; this only guards.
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
  int64_t x0;
  int64_t y0;
};

// Widens the survey's bounds by a glyph image placed at pos.
void IncludeGlyphImage(lvRunSurvey* survey, const lvImage* image, const lvVector2& pos) {
  const int64_t left = PlacementPixel(pos.x) - 1;
  const int64_t bottom = PlacementPixel(pos.y) - 1;
  const int64_t right = PlacementPixel(pos.x) + image->GetWidth();
  const int64_t top = PlacementPixel(pos.y) + image->GetHeight();
  if (!survey->firstImage) {
    survey->firstImage = image;
    survey->x0 = left;
    survey->y0 = bottom;
    survey->x1 = right;
    survey->y1 = top;
    return;
  }
  survey->x0 = left < survey->x0 ? left : survey->x0;
  survey->y0 = bottom < survey->y0 ? bottom : survey->y0;
  survey->x1 = right > survey->x1 ? right : survey->x1;
  survey->y1 = top > survey->y1 ? top : survey->y1;
}

// The first pass of a glyph-run call: every index must be in use. False (nothing
// to draw) when one is not.
bool SurveyRun(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
               lvRunSurvey* survey) {
  survey->endOrigin = ctx->glyphOrigin;
  survey->hasPath = false;
  survey->pixelStamp = 0;
  survey->firstImage = NULL;
  survey->x0 = survey->y0 = survey->x1 = survey->y1 = 0;
  lvVector2 pen;
  for (VGint i = 0; i < count; ++i) {
    const lvGlyph* g = font->FindGlyph(indices[i]);
    if (!g)
      return false;
    if (g->path)
      survey->hasPath = true;
    if (g->kind == LV_GLYPH_IMAGE && g->image) {
      survey->pixelStamp += g->image->GetPixelGeneration();
      IncludeGlyphImage(survey, g->image, pen - g->origin);
    }
    pen += g->escapement;
    survey->endOrigin += g->escapement;
  }
  return true;
}

// Larger runs are drawn glyph by glyph rather than kept as one image.
const int64_t kMaxRunImagePixels = int64_t(1) << 22;

// Makes and composes the run image and enters it in the context's image set;
// NULL when it is too large to keep or cannot be had.
lvImage* ComposeRun(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
                    const lvRunSurvey& survey) {
  const int64_t width = survey.x1 - survey.x0 + 1;
  const int64_t height = survey.y1 - survey.y0 + 1;
  const lvPixelFormat& format = survey.firstImage->GetFormat();
  if (width > LV_MAX_IMAGE_SIDE || height > LV_MAX_IMAGE_SIDE ||
      width * height > kMaxRunImagePixels ||
      !lvImageSizeWithinLimits(static_cast<int>(width), static_cast<int>(height),
                               format.bitsPerPixel))
    return NULL;
  lvImage* run = lvImage::Create(format, static_cast<int>(width), static_cast<int>(height),
                                 survey.firstImage->GetAllowedQuality());
  DEBUGCHK_LINE(run != NULL, 3879);
  if (!run)
    return NULL;
  if (!ctx->imageSet->Add(run, ctx)) {
    delete run;
    return NULL;
  }

  lvGlyphRunComposer composer(run, survey.x0, survey.y0);
  lvVector2 pen;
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
  return run;
}

// The run route: one image draw of the cached (or freshly composed) run, its
// pixel (0, 0) on the run-frame pixel (x0, y0) from the glyph origin, so that
// every glyph lands where the glyph-by-glyph route puts it. False, with
// nothing drawn or moved, when the run image is too large or cannot be had.
bool DrawRun(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
             VGbitfield paintModes, VGboolean allowAutoHinting, const lvRunSurvey& survey) {
  if (survey.firstImage) {
    const int modes = static_cast<int>(paintModes);
    const int hinting = static_cast<int>(allowAutoHinting);
    int entry = -1;
    lvImage* run = NULL;
    bool cached =
        font->FindCachedRun(&entry, count, indices, NULL, NULL, modes, hinting, survey.pixelStamp);
    if (cached) {
      run = font->GetCachedRunImage(entry);
    } else {
      run = ComposeRun(ctx, font, count, indices, survey);
      if (!run)
        return false;
      cached = font->CacheRun(&entry, run, count, indices, NULL, NULL, modes, hinting,
                              survey.pixelStamp);
    }
    const lvVector2 corner(lvNumber::FromInt(static_cast<int32_t>(survey.x0)),
                           lvNumber::FromInt(static_cast<int32_t>(survey.y0)));
    const lvMatrix3 m = TranslatedMatrix(ctx->glyphUserToSurface, ctx->glyphOrigin + corner);
    if (run)
      lvDrawImageInternal(ctx, run, m);
    // A run the cache could not take is drawn once and given back.
    if (!cached && run)
      ctx->imageSet->Remove(run);
  }
  ctx->glyphOrigin = survey.endOrigin;
  return true;
}

// The glyph-by-glyph route; it stops where a body draws nothing for want of a
// target, the glyph origin keeping the advances made so far.
void DrawGlyphByGlyph(VGContext* ctx, lvFont* font, VGint count, const VGuint* indices,
                      const VGfloat* adjustX, const VGfloat* adjustY, VGbitfield paintModes) {
  for (VGint i = 0; i < count; ++i) {
    const lvGlyph* glyph = font->FindGlyph(indices[i]);
    if (!DrawOneGlyph(ctx, *glyph, paintModes))
      return;
    Advance(ctx, *glyph, adjustX, adjustY, i);
  }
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
  lvFont* font = lvFont::Create(glyphCapacityHint);
  DEBUGCHK_LINE(font != NULL, 3668);
  if (lvRaiseIf(ctx, !font, VG_OUT_OF_MEMORY_ERROR))
    return VG_INVALID_HANDLE;
  if (!ctx->fontSet->Add(font, ctx)) {
    delete font;
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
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
  // Runs of image glyphs without adjustments go as one cached image; others,
  // and runs too large to keep as one image, glyph by glyph.
  if (!adjustments_x && !adjustments_y && !survey.hasPath &&
      DrawRun(ctx, object, glyphCount, glyphIndices, paintModes, allowAutoHinting, survey))
    return;
  DrawGlyphByGlyph(ctx, object, glyphCount, glyphIndices, adjustments_x, adjustments_y, paintModes);
}
