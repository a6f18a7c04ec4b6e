// lvFont: the font object of the API, its glyph records and its cache of
// composed glyph-run images.
//
// A font is a numbered collection of glyphs, each a path or an image with an
// origin and an escapement. Records are never taken out of the glyph array:
// clearing a glyph frees its record for the next definition, and the array
// grows by one record only when no free record is left.
//
// How to use:
//   1. `lvFont::Create(hint)` reserves up to `hint` glyph records (at most
//      LV_FONT_MAX_RESERVED_GLYPHS) and the 40 run-cache entries; NULL when
//      that storage cannot be had. The font set holds one reference (AddRef /
//      Release; whoever sees Release return 0 deletes the font, which releases
//      every glyph's path and image and every cached run).
//   2. SetGlyphToPath / SetGlyphToImage define or redefine a glyph (taking a
//      reference, and for an image a use); FindGlyph looks one up; ClearGlyph
//      frees its record. Each of the three releases every cached run, since a
//      run may show the glyph as it was.
//   3. A run of image glyphs is looked up with FindCachedRun; on a miss the
//      caller composes the run image, enters it in the current context's image
//      set and hands it over with CacheRun; GetCachedRunImage then gives it.
//      The key includes a stamp of the glyph images' pixels (the sum of their
//      pixel generations, which only grow), so a run whose glyph images were
//      written since it was composed no longer matches and is released.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvmemory.h"
#include "lvvecmat.h"

class lvImage;
class lvPath;

enum { LV_GLYPH_FREE = 0, LV_GLYPH_PATH = 1, LV_GLYPH_IMAGE = 2 };

enum { LV_GLYPH_RUN_CACHE_SIZE = 40 };

// The most glyph records a capacity hint reserves: the hint is only a hint, and
// the record array grows as glyphs are defined.
enum { LV_FONT_MAX_RESERVED_GLYPHS = 1024 };

// One glyph record of a font.
struct lvGlyph {
  lvGlyph()
      : index(0),
        kind(LV_GLYPH_FREE),
        path(NULL),
        image(NULL),
        isHinted(0),
        origin(),
        escapement() {}
  lvGlyph(const lvGlyph& other) = default;
  lvGlyph& operator=(const lvGlyph& other) = default;

  uint32_t index;  // the application's glyph index, meaningful while in use
  int kind;        // LV_GLYPH_FREE, LV_GLYPH_PATH or LV_GLYPH_IMAGE
  lvPath* path;    // one path reference, or NULL
  lvImage* image;  // one image reference and one use, or NULL
  uint8_t isHinted;
  lvVector2 origin;      // in the glyph's own coordinates
  lvVector2 escapement;  // advance of the glyph origin after the glyph
};

// One composed glyph run and the key it was composed for.
//
// The run image is listed in the image set of the context that composed it;
// the entry holds a reference of its own as well, so that it never points at
// a deleted image whichever context (if any) is current when it is released.
class lvGlyphRunCacheEntry {
 public:
  lvGlyphRunCacheEntry() : lvGlyphRunCacheEntry(0) {}
  explicit lvGlyphRunCacheEntry(int initialAge);
  lvGlyphRunCacheEntry(const lvGlyphRunCacheEntry& other);
  lvGlyphRunCacheEntry& operator=(const lvGlyphRunCacheEntry&) = delete;
  // Releases the index array only: Release gives up the image.
  ~lvGlyphRunCacheEntry() {}

  // Stores the run and its key, releasing the run held before. False, with the
  // entry left empty, when the key's indices cannot be stored.
  bool Fill(lvImage* runImage, int count, const uint32_t* runIndices, const void* adjustX,
            const void* adjustY, int modes, int hinting, uint64_t stamp);
  // Whether the entry holds a run for this key, whatever its pixel stamp.
  bool MatchesKey(int count, const uint32_t* runIndices, const void* adjustX, const void* adjustY,
                  int modes, int hinting) const;
  lvImage* GetImage() const { return image; }
  // Drops the run: its texture, its entry in the current context's image set
  // (when listed there) and the entry's own reference.
  void Release();

  int age;
  uint8_t valid;
  lvImage* image;
  int glyphCount;
  lvArray2<int> indices;
  const void* adjustmentsX;
  const void* adjustmentsY;
  int paintModes;
  int allowAutoHinting;
  uint64_t pixelStamp;  // the glyph images' pixel generations summed at composition
};

class lvFont : public lvHeapObject {
 public:
  // A font with its storage, or NULL when that cannot be had. The hint must
  // not be negative.
  static lvFont* Create(int glyphCapacityHint);
  ~lvFont();
  lvFont(const lvFont&) = delete;
  lvFont& operator=(const lvFont&) = delete;

  void AddRef() { ++refCount; }
  // The new count; the caller deletes the font at 0.
  int Release() { return --refCount; }
  int GetRefCount() const { return refCount; }

  // The record in use with that index, or NULL.
  lvGlyph* FindGlyph(uint32_t index);
  // The first free record, growing the array by one when none is left; NULL
  // when the array cannot grow.
  lvGlyph* AllocGlyph();
  // Gives up the record's path or image, makes the record free and releases
  // the cached runs.
  void ClearGlyph(lvGlyph* glyph);
  // Define (or redefine) a glyph. False, with nothing changed, when no record
  // could be had.
  bool SetGlyphToPath(uint32_t index, lvPath* path, uint8_t isHinted, const lvVector2& origin,
                      const lvVector2& escapement);
  bool SetGlyphToImage(uint32_t index, lvImage* image, const lvVector2& origin,
                       const lvVector2& escapement);
  // Glyphs in use (VG_FONT_NUM_GLYPHS).
  int GetNumGlyphs() const;

  // Ages every entry; true, with the matching entry in *entry (its age reset),
  // when the run is cached with the same pixel stamp. An entry of the key with
  // another stamp is stale: it is released.
  bool FindCachedRun(int* entry, int count, const uint32_t* runIndices, const void* adjustX,
                     const void* adjustY, int modes, int hinting, uint64_t stamp);
  // Ages every entry and fills an empty one (else the oldest) with the run; its
  // index goes to *entry. False when the entry could not take the run.
  bool CacheRun(int* entry, lvImage* runImage, int count, const uint32_t* runIndices,
                const void* adjustX, const void* adjustY, int modes, int hinting, uint64_t stamp);
  lvImage* GetCachedRunImage(int entry);
  void ReleaseCachedRun(int entry);
  // Releases every cached run.
  void ReleaseCachedRuns();

  // Read access for inspection.
  const lvArray2<lvGlyph>& Glyphs() const { return glyphs; }
  const lvGlyphRunCacheEntry& CacheEntry(int entry) const { return runCache[entry]; }

 private:
  explicit lvFont(int glyphCapacityHint);
  lvGlyph* RecordFor(uint32_t index);
  // Gives up the record's path or image and makes it free; cached runs stay.
  void FreeRecord(lvGlyph* glyph);
  void AgeEntries();

  lvArray2<lvGlyphRunCacheEntry> runCache;
  int refCount;
  lvArray2<lvGlyph> glyphs;
};
