// Glyph storage and the glyph-run cache of a font.
#include "lvfont.h"

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvobjectset.h"
#include "lvpath.h"

// --- lvGlyphRunCacheEntry

lvGlyphRunCacheEntry::lvGlyphRunCacheEntry(int initialAge)
    : age(initialAge),
      valid(0),
      image(NULL),
      glyphCount(0),
      indices(),
      adjustmentsX(NULL),
      adjustmentsY(NULL),
      paintModes(0),
      allowAutoHinting(0) {}

lvGlyphRunCacheEntry::lvGlyphRunCacheEntry(const lvGlyphRunCacheEntry& other)
    : age(other.age),
      valid(other.valid),
      image(other.image),
      glyphCount(other.glyphCount),
      indices(other.indices),
      adjustmentsX(other.adjustmentsX),
      adjustmentsY(other.adjustmentsY),
      paintModes(other.paintModes),
      allowAutoHinting(other.allowAutoHinting) {}

void lvGlyphRunCacheEntry::Fill(lvImage* runImage, int count, const uint32_t* runIndices,
                                const void* adjustX, const void* adjustY, int modes, int hinting) {
  if (valid)
    Release();
  image = runImage;
  if (image)
    image->AddRef();
  glyphCount = count;
  indices.Reallocate(count, false);
  for (int i = 0; i < count; ++i)
    indices.Append(static_cast<int>(runIndices[i]));
  adjustmentsX = adjustX;
  adjustmentsY = adjustY;
  paintModes = modes;
  allowAutoHinting = hinting;
  valid = 1;
}

bool lvGlyphRunCacheEntry::Matches(int count, const uint32_t* runIndices, const void* adjustX,
                                   const void* adjustY, int modes, int hinting) const {
  if (!valid || count != glyphCount || indices.Size() != count)
    return false;
  for (int i = 0; i < count; ++i) {
    if (indices[i] != static_cast<int>(runIndices[i]))
      return false;
  }
  return adjustX == adjustmentsX && adjustY == adjustmentsY && modes == paintModes &&
         hinting == allowAutoHinting;
}

void lvGlyphRunCacheEntry::Release() {
  if (!valid)
    return;
  if (image) {
    image->ReleaseTexture();
    // The run image is listed in the set of the context that composed it;
    // only a current context sharing that set may take it out. Our own
    // reference keeps the address from naming another image meanwhile.
    VGContext* ctx = lvGetCurrentContext();
    if (ctx && ctx->imageSet && ctx->imageSet->Contains(reinterpret_cast<VGHandle>(image)))
      ctx->imageSet->Remove(image);
    if (image->Release() == 0)
      delete image;
    image = NULL;
  }
  indices.Clear();
  valid = 0;
}

// --- lvFont

lvFont::lvFont(int glyphCapacityHint) : runCache(), refCount(0), glyphs() {
  DEBUGCHK_LINE(glyphCapacityHint >= 0, 72);
  if (glyphCapacityHint > 0)
    glyphs.Reallocate(glyphCapacityHint, false);
  runCache.Reallocate(LV_GLYPH_RUN_CACHE_SIZE, false);
  for (int i = 0; i < LV_GLYPH_RUN_CACHE_SIZE; ++i)
    runCache.Append(lvGlyphRunCacheEntry(LV_GLYPH_RUN_CACHE_SIZE - i));
}

lvFont::~lvFont() {
  for (int i = 0; i < glyphs.Size(); ++i)
    ClearGlyph(&glyphs[i]);
  DEBUGCHK_LINE(refCount == 0, 94);
  for (int i = 0; i < runCache.Size(); ++i)
    ReleaseCachedRun(i);
}

lvGlyph* lvFont::FindGlyph(uint32_t index) {
  for (int i = 0; i < glyphs.Size(); ++i) {
    if (glyphs[i].kind != LV_GLYPH_FREE && glyphs[i].index == index)
      return &glyphs[i];
  }
  return NULL;
}

lvGlyph* lvFont::AllocGlyph() {
  for (int i = 0; i < glyphs.Size(); ++i) {
    if (glyphs[i].kind == LV_GLYPH_FREE)
      return &glyphs[i];
  }
  const int size = glyphs.Size();
  glyphs.Resize(size + 1);
  if (glyphs.Size() != size + 1)
    return NULL;
  return &glyphs[size];
}

void lvFont::ClearGlyph(lvGlyph* glyph) {
  DEBUGCHK_LINE(glyph != NULL, 143);
  if (!glyph)
    return;
  if (glyph->path && glyph->path->Release() == 0)
    delete glyph->path;
  if (glyph->image) {
    glyph->image->ReleaseUse();
    if (glyph->image->Release() == 0)
      delete glyph->image;
  }
  *glyph = lvGlyph();
}

lvGlyph* lvFont::RecordFor(uint32_t index) {
  lvGlyph* glyph = FindGlyph(index);
  if (glyph) {
    ClearGlyph(glyph);
    return glyph;
  }
  return AllocGlyph();
}

bool lvFont::SetGlyphToPath(uint32_t index, lvPath* path, uint8_t isHinted, const lvVector2& origin,
                            const lvVector2& escapement) {
  lvGlyph* glyph = RecordFor(index);
  if (!glyph)
    return false;
  glyph->index = index;
  glyph->kind = LV_GLYPH_PATH;
  glyph->path = path;
  glyph->image = NULL;
  glyph->isHinted = isHinted;
  glyph->origin = origin;
  glyph->escapement = escapement;
  if (path)
    path->AddRef();
  return true;
}

bool lvFont::SetGlyphToImage(uint32_t index, lvImage* image, const lvVector2& origin,
                             const lvVector2& escapement) {
  lvGlyph* glyph = RecordFor(index);
  if (!glyph)
    return false;
  glyph->index = index;
  glyph->kind = LV_GLYPH_IMAGE;
  glyph->path = NULL;
  glyph->image = image;
  glyph->isHinted = 0;
  glyph->origin = origin;
  glyph->escapement = escapement;
  if (image) {
    image->AddRef();
    image->AddUse();
  }
  return true;
}

int lvFont::GetNumGlyphs() const {
  int count = 0;
  for (int i = 0; i < glyphs.Size(); ++i) {
    if (glyphs[i].kind != LV_GLYPH_FREE)
      ++count;
  }
  return count;
}

void lvFont::AgeEntries() {
  for (int i = 0; i < runCache.Size(); ++i)
    ++runCache[i].age;
}

bool lvFont::FindCachedRun(int* entry, int count, const uint32_t* runIndices, const void* adjustX,
                           const void* adjustY, int modes, int hinting) {
  AgeEntries();
  for (int i = 0; i < runCache.Size(); ++i) {
    if (runCache[i].Matches(count, runIndices, adjustX, adjustY, modes, hinting)) {
      runCache[i].age = 0;
      *entry = i;
      return true;
    }
  }
  return false;
}

bool lvFont::CacheRun(int* entry, lvImage* runImage, int count, const uint32_t* runIndices,
                      const void* adjustX, const void* adjustY, int modes, int hinting) {
  AgeEntries();
  if (runCache.Size() == 0)
    return false;
  int oldest = 0;
  for (int i = 1; i < runCache.Size(); ++i) {
    if (runCache[i].age > runCache[oldest].age)
      oldest = i;
  }
  *entry = oldest;
  runCache[oldest].age = 0;
  runCache[oldest].Fill(runImage, count, runIndices, adjustX, adjustY, modes, hinting);
  return true;
}

lvImage* lvFont::GetCachedRunImage(int entry) {
  DEBUGCHK_LINE(entry >= 0 && entry < LV_GLYPH_RUN_CACHE_SIZE, 272);
  if (entry < 0 || entry >= runCache.Size())
    return NULL;
  return runCache[entry].GetImage();
}

void lvFont::ReleaseCachedRun(int entry) {
  DEBUGCHK_LINE(entry >= 0 && entry < LV_GLYPH_RUN_CACHE_SIZE, 278);
  if (entry < 0 || entry >= runCache.Size())
    return;
  runCache[entry].Release();
}
