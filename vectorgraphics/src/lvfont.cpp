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
      allowAutoHinting(0),
      pixelStamp(0) {}

// The image pointer is copied without taking a reference, so only an empty entry may be copied, as
// the font constructor does; two copies of a valid entry would both release one reference.
lvGlyphRunCacheEntry::lvGlyphRunCacheEntry(const lvGlyphRunCacheEntry& other)
    : age(other.age),
      valid(other.valid),
      image(other.image),
      glyphCount(other.glyphCount),
      indices(other.indices),
      adjustmentsX(other.adjustmentsX),
      adjustmentsY(other.adjustmentsY),
      paintModes(other.paintModes),
      allowAutoHinting(other.allowAutoHinting),
      pixelStamp(other.pixelStamp) {}

bool lvGlyphRunCacheEntry::Fill(lvImage* runImage, int count, const uint32_t* runIndices,
                                const void* adjustX, const void* adjustY, int modes, int hinting,
                                uint64_t stamp) {
  // Release also empties the index array, and an entry that is not valid already has an empty one,
  // so the appends below always start at index 0.
  if (valid)
    Release();
  indices.Reallocate(count, false);
  // A failed allocation shows only in the capacity. At this point valid is 0 and image is NULL, so
  // returning leaves a proper empty entry.
  if (indices.Capacity() < count) {
    indices.Clear();
    return false;
  }
  for (int i = 0; i < count; ++i)
    indices.Append(static_cast<int>(runIndices[i]));
  image = runImage;
  if (image)
    image->AddRef();
  glyphCount = count;
  adjustmentsX = adjustX;
  adjustmentsY = adjustY;
  paintModes = modes;
  allowAutoHinting = hinting;
  pixelStamp = stamp;
  valid = 1;
  return true;
}

bool lvGlyphRunCacheEntry::MatchesKey(int count, const uint32_t* runIndices, const void* adjustX,
                                      const void* adjustY, int modes, int hinting) const {
  // The count tests come first because the loop below reads count elements from both index arrays.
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
  // Makes a second release harmless, which lets the font release all its entries without checking
  // which are filled. The age is left as it was.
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
    // The entry's own reference goes last, since the texture release and the set lookup above
    // still use the image.
    if (image->Release() == 0)
      delete image;
    image = NULL;
  }
  indices.Clear();
  valid = 0;
}

// --- lvFont

namespace {

// The constructor and Create both take the reserve from here, so the capacity Create checks is the
// one that was requested: a hint of 5000 gives 1024, a hint of 0 or less gives 0.
int ReservedGlyphs(int glyphCapacityHint) {
  if (glyphCapacityHint <= 0)
    return 0;
  return glyphCapacityHint < LV_FONT_MAX_RESERVED_GLYPHS ? glyphCapacityHint
                                                         : LV_FONT_MAX_RESERVED_GLYPHS;
}

}  // namespace

lvFont::lvFont(int glyphCapacityHint) : runCache(), refCount(0), glyphs() {
  DEBUGCHK_LINE(glyphCapacityHint >= 0, 72);
  const int reserved = ReservedGlyphs(glyphCapacityHint);
  if (reserved > 0)
    glyphs.Reallocate(reserved, false);
  runCache.Reallocate(LV_GLYPH_RUN_CACHE_SIZE, false);
  // A constructor cannot return failure, so the cache stays empty and Create recognises that by
  // its size.
  if (runCache.Capacity() < LV_GLYPH_RUN_CACHE_SIZE)
    return;
  // Ages run from 40 at entry 0 down to 1 at entry 39. CacheRun picks the oldest empty entry, so a
  // new font fills its cache in index order.
  for (int i = 0; i < LV_GLYPH_RUN_CACHE_SIZE; ++i)
    runCache.Append(lvGlyphRunCacheEntry(LV_GLYPH_RUN_CACHE_SIZE - i));
}

lvFont* lvFont::Create(int glyphCapacityHint) {
  lvFont* font = new lvFont(glyphCapacityHint);
  if (!font)
    return NULL;
  if (font->runCache.Size() != LV_GLYPH_RUN_CACHE_SIZE ||
      font->glyphs.Capacity() < ReservedGlyphs(glyphCapacityHint)) {
    delete font;
    return NULL;
  }
  return font;
}

lvFont::~lvFont() {
  for (int i = 0; i < glyphs.Size(); ++i)
    FreeRecord(&glyphs[i]);
  DEBUGCHK_LINE(refCount == 0, 94);
  // Destroying an entry frees only its index array, so the run images have to be given up here.
  for (int i = 0; i < runCache.Size(); ++i)
    ReleaseCachedRun(i);
}

lvGlyph* lvFont::FindGlyph(uint32_t index) {
  for (int i = 0; i < glyphs.Size(); ++i) {
    // A freed record has index 0, so without the kind test a lookup of glyph 0 could return a free
    // record.
    if (glyphs[i].kind != LV_GLYPH_FREE && glyphs[i].index == index)
      return &glyphs[i];
  }
  return NULL;
}

// The record returned is still marked free; until the caller sets its kind, another call would
// return the same one.
lvGlyph* lvFont::AllocGlyph() {
  for (int i = 0; i < glyphs.Size(); ++i) {
    if (glyphs[i].kind == LV_GLYPH_FREE)
      return &glyphs[i];
  }
  // Appended rather than resized, so that the reserved records stay reserved.
  const int size = glyphs.Size();
  glyphs.Append(lvGlyph());
  // An unchanged size means that the append could not get memory.
  if (glyphs.Size() != size + 1)
    return NULL;
  return &glyphs[size];
}

void lvFont::ClearGlyph(lvGlyph* glyph) {
  DEBUGCHK_LINE(glyph != NULL, 143);
  if (!glyph)
    return;
  // A cached run may show the glyph.
  ReleaseCachedRuns();
  FreeRecord(glyph);
}

// Cached runs are left alone, so callers that change a live font release them first. The final
// reset clears both pointers, so freeing a record twice gives up nothing twice.
void lvFont::FreeRecord(lvGlyph* glyph) {
  if (glyph->path && glyph->path->Release() == 0)
    delete glyph->path;
  if (glyph->image) {
    // The use is given up before the reference, because dropping the last reference deletes the
    // image.
    glyph->image->ReleaseUse();
    if (glyph->image->Release() == 0)
      delete glyph->image;
  }
  *glyph = lvGlyph();
}

lvGlyph* lvFont::RecordFor(uint32_t index) {
  // A cached run may show the glyph's old definition, or lack the new one.
  ReleaseCachedRuns();
  // Reusing the record already in use for this index keeps each index in at most one record, which
  // FindGlyph relies on when it stops at the first match.
  lvGlyph* glyph = FindGlyph(index);
  if (glyph) {
    FreeRecord(glyph);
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
  // A NULL path is accepted: the glyph then has nothing to draw but still counts as defined.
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
    // Both counts are taken here and both are given back in FreeRecord; they must stay paired.
    image->AddRef();
    image->AddUse();
  }
  return true;
}

int lvFont::GetNumGlyphs() const {
  int count = 0;
  for (int i = 0; i < glyphs.Size(); ++i) {
    // The array size would be too high, since cleared glyphs leave free records behind.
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
                           const void* adjustY, int modes, int hinting, uint64_t stamp) {
  // All entries age by the same amount, so a lookup followed by CacheRun ages them twice without
  // changing their order; only the reset to 0 on a hit or a fill does that.
  AgeEntries();
  for (int i = 0; i < runCache.Size(); ++i) {
    if (!runCache[i].MatchesKey(count, runIndices, adjustX, adjustY, modes, hinting))
      continue;
    // A key is cached at most once: a miss composes it afresh.
    if (runCache[i].pixelStamp != stamp) {
      // Emptying the stale entry makes it a preferred place for the fresh run and keeps the key
      // from being cached twice.
      runCache[i].Release();
      return false;
    }
    runCache[i].age = 0;
    *entry = i;
    return true;
  }
  return false;
}

bool lvFont::CacheRun(int* entry, lvImage* runImage, int count, const uint32_t* runIndices,
                      const void* adjustX, const void* adjustY, int modes, int hinting,
                      uint64_t stamp) {
  AgeEntries();
  if (runCache.Size() == 0)
    return false;
  // The oldest empty entry, else the oldest; of equal ages the first.
  int chosen = 0;
  for (int i = 1; i < runCache.Size(); ++i) {
    const lvGlyphRunCacheEntry& best = runCache[chosen];
    const lvGlyphRunCacheEntry& e = runCache[i];
    // Emptiness outranks age: an empty entry of age 2 beats a filled one of age 30. The strict
    // comparison keeps the lower index on a tie.
    if ((!e.valid && best.valid) || (e.valid == best.valid && e.age > best.age))
      chosen = i;
  }
  *entry = chosen;
  runCache[chosen].age = 0;
  // Fill releases the run the chosen entry held, so an evicted image is given up here. If Fill
  // fails, that run is gone too and the entry is empty.
  return runCache[chosen].Fill(runImage, count, runIndices, adjustX, adjustY, modes, hinting,
                               stamp);
}

lvImage* lvFont::GetCachedRunImage(int entry) {
  DEBUGCHK_LINE(entry >= 0 && entry < LV_GLYPH_RUN_CACHE_SIZE, 272);
  // Tests the real size rather than the constant, as the array is empty when its storage could not
  // be had.
  if (entry < 0 || entry >= runCache.Size())
    return NULL;
  // NULL for an empty entry. No reference is added for the caller, so the pointer is only good
  // while the entry keeps its run.
  return runCache[entry].GetImage();
}

void lvFont::ReleaseCachedRun(int entry) {
  DEBUGCHK_LINE(entry >= 0 && entry < LV_GLYPH_RUN_CACHE_SIZE, 278);
  if (entry < 0 || entry >= runCache.Size())
    return;
  runCache[entry].Release();
}

void lvFont::ReleaseCachedRuns() {
  for (int i = 0; i < runCache.Size(); ++i)
    runCache[i].Release();
}
