// lvImage: the image object of the vector library.
//
// An image owns or borrows a block of memory laid out by its lvPixelFormat; a
// child image is a rectangular view into its root's memory. The image records
// where its current pixels live (memory or the GL surface), caches one GL
// texture and owns its chain of mipmap levels. The handle of the API is the
// image's address.
//
// How to use:
//   1. Make an image with Create (owned, zero-filled storage), CreateSurfaceImage,
//      WrapMemory (caller's memory) or CreateChild (a view of a parent). All
//      return NULL when the object or its storage cannot be had.
//   2. Take a reference (AddRef) before touching pixels; whoever sees Release
//      return 0 deletes the image.
//   3. Read and write pixels as lvColor in the image's colour space (ReadPixel,
//      WritePixel), or go through the clears, copies, sampling and filters.
// Every pixel change invalidates the mip chains of every image that shares the
// storage (root, children, grandchildren) and, for the bulk operations, drops
// the cached GL texture.
//
// Storage layout: row y starts at data + (y + offsetY) * stride; pixel x of a row
// sits at bit (x + offsetX) * bitsPerPixel. Row 0 is the bottom row. Pixels
// narrower than a byte fill each byte from its least significant bit; 16- and
// 32-bit pixels are little-endian words.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvcolor.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvpixelformat.h"
#include "lvrect.h"
#include "lvtextureplace.h"
#include "lvvecmat.h"

class lvPixelConverter;
struct VGEGLSurface;

// Storage states: where the current pixels of an image live.
enum {
  LV_IMAGE_FRESH = 1,      // nothing synchronised yet
  LV_IMAGE_IN_MEMORY = 2,  // the valid pixels are in client memory
  LV_IMAGE_IN_GL = 3,      // the valid pixels are in the current GL surface
  LV_IMAGE_CHILD = 4       // a child: every request goes to the parent
};

// What a cached GL texture of an image was built for: everything that shapes
// one of its texels. `values` (the 8 colour-transform values) is read only
// when `colorTransform` is set.
struct lvImageTextureKey {
  lvImageTextureKey()
      : quality(2),
        blendMode(0x2001),  // VG_BLEND_SRC_OVER
        colorTransform(false),
        values(NULL),
        branch(0),
        width(0),
        height(0),
        targetFlags(0),
        layout(0) {}
  int quality;
  int blendMode;
  bool colorTransform;
  const lvNumber* values;
  int branch;         // the draw branch that built it (the GL renderer's numbering)
  int width, height;  // texture sides
  int targetFlags;    // colour flags of the texels
  // Where the texels lie (the GL renderer's numbering): on the image's own
  // texels, or on surface pixels, for which `place` says which ones.
  int layout;
  lvTexturePlace place;
};

// Clips a copy rectangle against a source and a destination of the given sizes.
// The width or height comes out 0 or negative when the two do not meet.
void lvClipCopyRect(int& sx, int& sy, int& dx, int& dy, int& width, int& height, int sourceWidth,
                    int sourceHeight, int destinationWidth, int destinationHeight);

// A pixel source that yields resolved (premultiplied) colours, such as the
// colour buffer of a drawable: the seam through which ReadFromDrawable reads.
struct lvResolvedSource {
  const void* owner;
  const class lvImage* image;  // the image behind the source, never the destination
  int width;
  int height;
  void (*readResolved)(const void* owner, int x, int y, lvColor& out);
};

class lvImage : public lvHeapObject {
 public:
  // Constructor of owned storage: stride * height zero bytes. Use Create, which
  // refuses the image when that storage cannot be had.
  lvImage(const lvPixelFormat& format, int width, int height, int allowedQuality);
  ~lvImage();
  lvImage(const lvImage&) = delete;
  lvImage& operator=(const lvImage&) = delete;

  static lvImage* Create(const lvPixelFormat& format, int width, int height, int allowedQuality);
  // As Create, but the storage is made only when `allocate` is set.
  static lvImage* CreateSurfaceImage(const lvPixelFormat& format, int width, int height,
                                     int allowedQuality, bool allocate);
  // An image over memory the caller owns and keeps alive for the image's life.
  static lvImage* WrapMemory(const lvPixelFormat& format, int width, int height, int stride,
                             void* data);
  // A view of the rectangle (x, y, width, height) of the parent.
  static lvImage* CreateChild(lvImage* parent, int x, int y, int width, int height);

  void AddRef() { ++refCount; }
  int Release();
  void AddUse() { ++useCount; }
  void ReleaseUse();

  const lvPixelFormat& GetFormat() const { return format; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetStride() const { return stride; }
  VGEGLSurface* GetEGLSurface() const { return surface; }
  lvImage* GetParent() const { return parent; }
  int GetStorageState() const { return storageState; }
  int GetAllowedQuality() const { return allowedQuality; }
  int GetRefCount() const { return refCount; }
  int GetUseCount() const { return useCount; }
  bool HasStorage() const { return data != NULL; }
  bool HasChildren() const { return hasChildren != 0; }
  bool OwnsStorage() const { return ownsStorage != 0; }
  void SetEGLSurface(void* display, VGEGLSurface* eglSurface) {
    eglDisplay = display;
    surface = eglSurface;
  }

  // Grows with every pixel change of the storage this image shares (any image
  // over it), never falls: equal values mean unchanged pixels.
  uint64_t GetPixelGeneration() const { return storageRoot->storageGeneration; }

  // Whether the two images share storage and their rectangles intersect.
  bool Overlaps(const lvImage* other) const;

  // --- Pixel access (coordinates are image coordinates, (0, 0) bottom-left).
  void ReadPixel(int x, int y, lvColor& out) const;
  void WritePixel(int x, int y, const lvColor& c);
  // Clamps, converts to the image's space and replaces only the channels of the
  // mask (VG_RED 8, VG_GREEN 4, VG_BLUE 2, VG_ALPHA 1); luminance images whole.
  void WriteFilterPixel(int x, int y, const lvColor& c, int channelMask);
  void ReadMaskValue(lvNumber& out, int x, int y) const;
  void WriteMaskValue(int x, int y, lvNumber value);

  // --- Runs of pixel words (lvimagerows.cpp), for bulk work that needs no
  // colour per pixel. Coordinates as for ReadPixel; the caller keeps the run
  // inside an image that has storage.
  void ReadBitsRow(int x, int y, int count, uint32_t* out) const;
  // Writes a run of pixel words and marks the pixels changed.
  void WriteBitsRow(int x, int y, int count, const uint32_t* bits);
  // Sets every pixel of the rectangle (clipped to the image) to one pixel
  // word and marks the pixels changed; the GL texture cache is left alone.
  void FillBits(int x, int y, int w, int h, uint32_t bits);
  // Address of pixel (x, y) for writing, for pixels of whole bytes; NULL
  // without storage. Whoever writes through it calls PixelsChanged after.
  uint8_t* MutablePixelAddress(int x, int y) {
    return data ? RowAddress(y) + static_cast<ptrdiff_t>(x + offsetX) * (format.bitsPerPixel / 8)
                : NULL;
  }
  // Marks every mip chain over this storage stale (the pixels changed).
  void PixelsChanged() {
    mipmapsValid = 0;
    ++storageRoot->storageGeneration;
  }
  // Counts the changes of the pixels of this storage (any image over it):
  // equal counts mean no pixel was written in between.
  uint64_t GetStorageGeneration() const { return storageRoot->storageGeneration; }

  // --- Clears and copies.
  void Clear(const lvColor& c, int x, int y, int w, int h);
  void ClearSoftware(const lvColor& c, int x, int y, int w, int h);
  void ClearGL(const lvColor& c, int x, int y, int w, int h);
  // Copies a rectangle, clipped against both images, converting to the
  // destination's colour space, optionally with a 4x4 ordered dither. A copy
  // within one storage behaves as if it went through a temporary.
  static void CopyRegion(lvImage* dst, const lvImage* src, int sx, int sy, int dx, int dy, int w,
                         int h, bool dither);
  // Resolves a rectangle of a resolved-colour source into dst.
  static void ResolveRegion(lvImage* dst, const lvResolvedSource& source, int sx, int sy, int dx,
                            int dy, int w, int h);
  // Converts the rectangle (w x h from (sx, sy) of src to (dx, dy) of dst,
  // clipped already, both with storage) row by row through the converter of
  // src's format to dst's: the bits ReadPixel, Convert and WritePixel give
  // pixel by pixel. Within one storage it behaves as if through a temporary.
  static void ConvertRect(lvImage* dst, const lvImage* src, lvPixelConverter& converter, int sx,
                          int sy, int dx, int dy, int w, int h);

  // --- Storage residency (lvimageresidency.cpp). A surface image's current
  // pixels live either in its memory or in the current GL surface; these move
  // them on demand. Each returns false, leaving the state as it was, when the
  // storage or a transfer buffer could not be allocated.
  //
  // Makes the requested side (LV_IMAGE_IN_MEMORY or LV_IMAGE_IN_GL) current,
  // moving the pixels unless `discard` says the old ones may be dropped.
  bool SyncStorage(int request, bool discard);
  // Records a state without moving pixels; memory without storage gets
  // zero-filled storage.
  bool SetStorageState(int state);
  // Draws the memory pixels over the current GL surface as one textured quad.
  bool UploadToGL();
  // Reads the current GL surface back into memory (making storage if needed).
  bool DownloadFromGL();
  // Reads a rectangle of the GL surface of `surfaceImage` straight into dst,
  // clipped against both; the surface's state is left as it is.
  static bool ReadPixelsGL(const lvImage* surfaceImage, lvImage* dst, int sx, int sy, int dx,
                           int dy, int w, int h);
  // Rewrite the GL surface's pixels premultiplied or unpremultiplied through a
  // read-back and an upload; the storage state is left as it is.
  bool PremultiplyInPlace();
  bool UnpremultiplyInPlace();

  // --- GL texture cache (lvimageresidency.cpp): one texture built by the GL
  // renderer, valid for the key it was built with.
  void SetTextureCache(unsigned int name, const lvImageTextureKey& key);
  bool IsTextureCacheValid(const lvImageTextureKey& key) const;
  unsigned int GetTextureName() const { return texName; }
  // Address of pixel (x, y) of an image of whole-byte pixels held in memory,
  // NULL without storage: the GL renderer copies such pixels into textures.
  const uint8_t* PixelAddress(int x, int y) const {
    return data ? RowAddress(y) + static_cast<ptrdiff_t>(x + offsetX) * (format.bitsPerPixel / 8)
                : NULL;
  }
  // Drops the cached texture, and the pattern texture of the current context's
  // fill and stroke paints whose pattern is this image.
  void ReleaseTexture();
  // Deletes the cached texture alone (in the current GL context).
  void DeleteTexture();

  // --- Sampling and mipmaps.
  static void FetchTexel(const lvImage* img, lvColor& out, int x, int y, int level, int tilingMode,
                         const lvColor& fill);
  static void Sample(lvImage* img, lvColor& out, lvNumber x, lvNumber y, const lvMatrix3& inverse,
                     int quality, int tilingMode, const lvColor& fill);
  // Rebuilds the mip chain when the pixels changed since it was built. Returns
  // false when a level could not be made (the chain is then left empty).
  static bool BuildMipmaps(lvImage* img);
  bool MipmapsValid() const;
  int GetMipLevelCount() const { return mips.Size(); }
  const lvImage* GetMipLevel(int level) const;

  // --- Filters (bodies of the API's filter entry points). Each returns false,
  // leaving the destination unchanged, when its working memory cannot be had.
  static bool ColorMatrix(lvImage* dst, const lvImage* src, const lvNumber matrix[20], bool linear,
                          bool premultiplied, int channelMask);
  static bool Convolve(lvImage* dst, const lvImage* src, int kw, int kh, int shiftX, int shiftY,
                       const int16_t* kernel, lvNumber scale, lvNumber bias, int tilingMode,
                       const lvColor& fill, bool linear, bool premultiplied, int channelMask);
  static bool SeparableConvolve(lvImage* dst, const lvImage* src, int kw, int kh, int shiftX,
                                int shiftY, const int16_t* kernelX, const int16_t* kernelY,
                                lvNumber scale, lvNumber bias, int tilingMode, const lvColor& fill,
                                bool linear, bool premultiplied, int channelMask);
  static bool GaussianBlur(lvImage* dst, const lvImage* src, lvNumber stdDeviationX,
                           lvNumber stdDeviationY, int tilingMode, const lvColor& fill, bool linear,
                           bool premultiplied, int channelMask);
  static bool Lookup(lvImage* dst, const lvImage* src, const uint8_t* red, const uint8_t* green,
                     const uint8_t* blue, const uint8_t* alpha, bool outputLinear,
                     bool outputPremultiplied, bool linear, bool premultiplied, int channelMask);
  static bool LookupSingle(lvImage* dst, const lvImage* src, const uint32_t* table,
                           int sourceChannel, bool outputLinear, bool outputPremultiplied,
                           bool linear, bool premultiplied, int channelMask);

 private:
  struct ChildTag {};
  lvImage(ChildTag, lvImage* parent, int x, int y, int width, int height);
  lvImage(const lvPixelFormat& format, int width, int height, int stride, uint8_t* borrowed);
  void InitCommon();
  bool AllocateStorage();
  uint8_t* RowAddress(int y) const { return data + static_cast<ptrdiff_t>(y + offsetY) * stride; }
  uint32_t ReadBits(int x, int y) const;
  void WriteBits(int x, int y, uint32_t bits);
  // The order of a copy within one storage that reads every source pixel
  // before it is overwritten: rows from the top when the copy moves up,
  // columns from the right when it moves right along the same rows.
  static void CopyOrder(const lvImage* dst, const lvImage* src, int sx, int sy, int dx, int dy,
                        bool* rowsDown, bool* colsDown);
  void ReleaseMipmaps();
  // Residency helpers (lvimageresidency.cpp).
  void CopyToTexels(uint16_t* texels, int texelsPerRow) const;
  void CopyFromTexels(const uint16_t* texels);
  bool HasWholeSixteenBitPixels() const;
  bool MultiplyColorByAlphaInPlace(bool divide);
  void DeleteDoomedAncestors(lvImage* topmost);

  // Texture cache and its key (texKey.values points at texValues).
  uint8_t texValid;
  unsigned int texName;
  lvImageTextureKey texKey;
  lvNumber texValues[8];

  lvPixelFormat format;
  void* eglDisplay;
  VGEGLSurface* surface;
  int stride;
  uint8_t* data;
  int offsetX;
  int offsetY;
  int width;
  int height;
  int allowedQuality;
  int useCount;
  int refCount;
  uint8_t ownsStorage;
  uint8_t hasChildren;
  lvImage* parent;
  uint8_t mipmapsValid;
  lvArray2<lvImage*> mips;
  int storageState;

  // Every image over one storage shares the generation counter of the root of
  // that storage: a pixel change anywhere bumps it, and a mip chain is current
  // only while the generation it was built from is still the root's.
  lvImage* storageRoot;
  uint64_t storageGeneration;
  uint64_t mipGeneration;
};
