// The GL renderer: draws the rasterizer's triangle strip into the current EGL
// surface through GL ES 1.x, shaded by the pixel pipe's paint or image.
//
// Terminology:
//   hasAlpha      the surface format has alpha bits
//   readBack      the blend mode needs the destination on the CPU: the
//                 framebuffer is copied and the blend done per texel
//   direct        no image, or an image in normal mode, without read-back
//   blending      GL blending is on for this draw
//   target flags  the surface format's colour flags, premultiplied added
//                 while blending; every colour handed to GL is in them
//   working flags the surface format's flags, premultiplied always
//
// lvRasterizer::FillGL (lvglrenderer.cpp) derives an lvGLDraw once, sets up
// the stencil (scissoring) and the blend function, then hands it to one draw
// branch: the flat colour (lvglrenderer.cpp), a paint or image texture
// (lvglrenderer_texture.cpp), or a composed texture against the framebuffer
// copy (lvglrenderer_readback.cpp), which also holds the masking composite.
// Textures whose texels are evaluated per surface pixel (paint areas, composed
// textures) are laid over the surface by lvglrenderer_surface.cpp.
//
// Every number handed to GL is 16.16 fixed point (GLfixed). Between draws GL
// is left with blending, stencil test, texturing and client arrays off, the
// modelview matrix mode current and identity modelview and texture matrices.
#pragma once

#include <GLES/gl.h>
#include <stdint.h>

#include "lvarray2.h"
#include "lvcolor.h"
#include "lvnumber.h"
#include "lvpixelformat.h"
#include "lvrect.h"
#include "lvtextureplace.h"
#include "lvvecmat.h"

class VGContext;
class lvImage;
class lvPaint;
class lvPixelPipe;
class lvRasterizer;

// What one FillGL call derives once and its branches share.
struct lvGLDraw {
  lvRasterizer* rasterizer;
  VGContext* context;
  lvPixelPipe* pipe;
  lvImage* surfaceImage;   // the draw drawable's colour buffer image
  lvPixelFormat surface;   // its format
  lvPixelFormat rgba8888;  // VG_sRGBA_8888: packing of 32-bit texels
  lvPixelFormat rgb565;    // VG_sRGB_565: packing of 16-bit texels
  lvPaint* paint;
  lvImage* image;  // the image being drawn, or NULL
  int imageMode;
  int blendMode;
  bool hasAlpha;
  bool readBack;
  bool direct;
  bool blending;
  int targetFlags;
  int workingFlags;
  uint16_t* framebuffer;  // copy of the viewport when masking or readBack
};

// Whether the blend mode needs the destination on the CPU.
bool lvGLNeedsReadBack(int blendMode, bool hasAlpha, bool imageStencil);

// The GL blend function of a blend mode. Returns false when GL blending stays
// off (SRC, the read-back modes, SRC_IN without alpha, DST_OVER without
// alpha, unknown modes).
bool lvGLBlendFunction(int blendMode, bool hasAlpha, bool imageStencil, GLenum* source,
                       GLenum* destination);

// A 3x3 matrix (row-major) as the column-major 4x4 GL loads: m00, m10, 0,
// m20, m01, m11, 0, m21, 0, 0, 1, 0, m02, m12, 0, m22. GL then applies a
// projective matrix itself.
void lvGLMatrixWords(const lvMatrix3& m, GLfixed words[16]);
// Writes the matrix into the context's scratch block and loads it as the
// modelview matrix.
void lvLoadGLModelview(VGContext* context, const lvMatrix3& m);

// Bounds of 16.16 x,y words: min x and y, extents, each truncated to an int.
void lvVertexBounds(const int32_t* words, int wordCount, int* x, int* y, int* width, int* height);

// Writes the value into the stencil over the union of the rectangles at least
// a pixel wide and high, and leaves the stencil test passing only there.
void lvGLMarkScissor(const lvArray2<lvRect>& rects, int value);

// The opaque destination-in rule: DST_IN on a surface without alpha bits
// that keeps colours unpremultiplied. The pixel pipe writes d x alpha with
// alpha da x sa there and unpremultiplies it into the surface, which leaves
// d; so GL is handed an alpha of 1 wherever the source's is not 0.
bool lvGLOpaqueDestinationIn(const lvGLDraw& draw);
// A colour in the draw's target flags packed as a 32-bit texel (red, green,
// blue, alpha bytes in memory), through the opaque destination-in rule (an
// alpha of 1 wherever the colour's alpha is above 0).
uint32_t lvGLPackTexel32(const lvGLDraw& draw, const lvColor& c);
// A colour packed as a 5-6-5 texel.
uint16_t lvGLPackTexel16(const lvGLDraw& draw, const lvColor& c);

// The strip's footprint on the surface: its vertices mapped through glMatrix,
// in whole pixels (floor of the smallest, ceiling of the largest coordinate).
// With `visible` it is clipped to the viewport (and may come out empty); a
// strip with a vertex on or behind the eye of a projective matrix covers the
// whole viewport. Coordinates are clamped to +-2^29.
lvRect lvGLStripFootprint(const lvRasterizer& r, bool visible);

// A texture laid over a rectangle of the surface: texel (i, j) covers the
// cell x cell surface pixels from (x + i cell, y + j cell) and holds the
// value at their centre.
struct lvGLSurfaceGrid {
  int x, y;
  int cell;     // a power of two
  int columns;  // powers of two
  int rows;
};
// The finest grid over the area (not empty) whose sides stay within maxSide
// texels.
lvGLSurfaceGrid lvGLFitSurfaceGrid(const lvRect& area, int maxSide);
// The surface point at the centre of texel (i, j).
lvVector2 lvGLTexelCentre(const lvGLSurfaceGrid& grid, int i, int j);
// The place of a texture laid on the grid under the rasterizer's strip, as
// texture keys hold it.
lvTexturePlace lvGLTexturePlace(const lvRasterizer& r, const lvGLSurfaceGrid& grid);

// While it lives, the pipe's paint and image matrices map surface pixels
// (instead of the strip's space) when glMatrix is affine, so that paints and
// images are evaluated, footprints included, as the software route does.
// With a projective glMatrix the pipe keeps the strip's space and each
// surface point is mapped back into it.
class lvGLSurfaceSampler {
 public:
  explicit lvGLSurfaceSampler(lvGLDraw& draw);
  ~lvGLSurfaceSampler();
  lvGLSurfaceSampler(const lvGLSurfaceSampler&) = delete;
  lvGLSurfaceSampler& operator=(const lvGLSurfaceSampler&) = delete;

  // False when glMatrix is singular: the strip covers no area.
  bool Valid() const { return valid; }
  // The point at which the pipe is evaluated for a surface point; false when
  // the point lies beyond the horizon of a projective glMatrix.
  bool PipePoint(const lvVector2& surfacePoint, lvVector2* out) const;
  // The image's colour at a surface point (premultiplied), sampled as the
  // software route samples it: at the pipe's image quality with the edges
  // padded, through the whole surface-to-image mapping, projective ones
  // included, so that the best quality sees the footprint the software route
  // sees. Transparent beyond the horizon.
  lvColor SampleImage(lvImage* image, const lvVector2& surfacePoint) const;

 private:
  lvPixelPipe* pipe;
  lvMatrix3 savedPaint, savedImage;
  lvMatrix3 surfaceToStrip;
  lvMatrix3 surfaceToImage;
  bool valid;
  bool swapped;
};

// Draws the strip with the bound texture laid over the grid: the texture
// coordinates are the vertices, mapped by the texture matrix through
// glMatrix onto the grid. Texels of one pixel are taken as they are (nearest),
// larger ones filtered linearly.
void lvGLDrawOverSurface(lvGLDraw& draw, const lvGLSurfaceGrid& grid);

// Draws the strip with the bound texture, its texture coordinates the
// vertices themselves mapped by the texture matrix (16 GL words), under the
// wrap mode and filter given. False, with nothing drawn, when the
// coordinates cannot be had.
bool lvGLDrawMappedStrip(lvGLDraw& draw, const GLfixed textureMatrix[16], GLfixed wrap,
                         GLfixed filter);

// A new texture of 32-bit texels (GL_RGBA, GL_UNSIGNED_BYTE), left bound.
GLuint lvGLUploadRGBA(const void* texels, int width, int height);

// Whether the colour transform, when on, only scales each channel by a value
// in [0, 1]: then it maps premultiplied colours linearly, and GL can apply it
// as its current colour.
bool lvGLTransformOnlyScales(const lvPixelPipe& pipe);

// Draw branches.
void lvGLDrawFlatColor(lvGLDraw& draw);
void lvGLDrawRampTexture(lvGLDraw& draw);
void lvGLDrawPaintArea(lvGLDraw& draw);
enum lvGLImageBranch { LV_GL_IMAGE_NORMAL, LV_GL_IMAGE_MULTIPLY, LV_GL_IMAGE_STENCIL };
// Where the texels of an image texture lie: on the image's own texels, which
// GL samples (nearest, or bilinear as the software route filters), or on the
// surface pixels the image covers, each sampled on the CPU as the software
// route samples it (the best quality, and images whose texels GL cannot
// filter as the software route does).
enum lvGLImageLayout { LV_GL_IMAGE_ON_TEXELS, LV_GL_IMAGE_ON_SURFACE };
void lvGLDrawImageTexture(lvGLDraw& draw, lvGLImageBranch branch);
void lvGLDrawComposedTexture(lvGLDraw& draw);

// The framebuffer copy: viewport width x height 16-bit pixels in the surface's
// layout, bottom row first. NULL when it cannot be allocated.
uint16_t* lvGLSaveFramebuffer(const lvGLDraw& draw);
// Applies the drawable's mask: old (the saved copy) and new pixels mixed by
// the mask value, drawn back as one textured quad.
void lvGLMaskingComposite(lvGLDraw& draw);
