// VGContext: the drawing context of the vector-graphics API.
//
// It holds every parameter that vgSet/vgGet reach, with its default, the five
// transformation matrices, the fill and stroke paints, the pending error, the
// per-kind object sets that make handles valid, the two sample-pattern tables,
// the two pixel pipes and the bound draw and read drawables.
//
// How to use:
//   1. VGContext::Create(NULL) builds a context with sets of its own (or, given
//      a share context, that context's sets); NULL when any allocation failed.
//   2. The EGL-side interface binds the targets (SetDrawDrawable,
//      SetReadDrawable) and makes the context current (lvMakeContextCurrent).
//   3. Entry points reach it through lvGetCurrentContext() only.
//   4. delete releases its paints, drawables and every object it created that
//      nobody else still holds, then its share of the object sets.
#pragma once

#include <VG/openvg.h>

#include "lvarray2.h"
#include "lvcolor.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvobjectset.h"
#include "lvpixelpipe.h"
#include "lvrect.h"
#include "lvvecmat.h"

class lvImage;
class lvPath;
class lvPaint;
class lvFont;
class lvSampleBuffer;
class lvDrawable;
class lvMaskCoverage;
class lvStripTessellator;

// One weighted sample position of a pixel.
struct lvRasterSample {
  lvRasterSample() : x(lvNumber::Zero), y(lvNumber::Zero), weight(lvNumber::Zero) {}
  lvNumber x;
  lvNumber y;
  lvNumber weight;
};

// Capacity of each sample-pattern table.
enum { LV_MAX_RASTER_SAMPLES = 32 };
// Limits of the array parameters.
enum { LV_MAX_SCISSOR_RECTS = 256, LV_MAX_DASH_COUNT = 256 };
// Size of the GL renderer's scratch block.
enum { LV_GL_SCRATCH_BYTES = 64 };

class VGContext : public lvHeapObject {
 public:
  // Builds a context: NULL when any part of it could not be allocated, so that
  // the creator can fail cleanly.
  static VGContext* Create(VGContext* shareContext);
  ~VGContext();
  VGContext(const VGContext&) = delete;
  VGContext& operator=(const VGContext&) = delete;

  // Bind a target (or NULL): a reference is taken on the new drawable before
  // the old one is released, so rebinding the bound drawable keeps its count.
  void SetDrawDrawable(lvDrawable* drawable);
  void SetReadDrawable(lvDrawable* drawable);
  lvDrawable* GetDrawDrawable() const { return drawDrawable; }
  lvDrawable* GetReadDrawable() const { return readDrawable; }

  // Releases the paints named by the paint-mode bits (VG_FILL_PATH,
  // VG_STROKE_PATH) and clears them.
  void ReleasePaints(VGbitfield paintModes);

  bool IsValidImage(VGHandle handle) const { return imageSet->Contains(handle); }
  bool IsValidPath(VGHandle handle) const { return pathSet->Contains(handle); }
  bool IsValidPaint(VGHandle handle) const { return paintSet->Contains(handle); }
  bool IsValidFont(VGHandle handle) const { return fontSet->Contains(handle); }
  bool IsValidMaskLayer(VGHandle handle) const { return maskLayerSet->Contains(handle); }

  // Fields, in the order of the context record.
  int glEnabled;                         // the context may use the GL renderer
  bool useGL;                            // route of the operation in progress
  lvNumber arcTolerance;                 // chord tolerance of arcs on the GL route
  lvNumber roundStepAngle;               // coarsest angle step of round pieces on the GL route
  int forcedCurveDepth;                  // curve levels split without flatness tests
  lvNumber flatness;                     // curve flatness limit
  lvNumber maxTurnAngle;                 // turn-angle limit of curve subdivision (180: none)
  int glStateReady;                      // the 2-D GL projection has been set up
  int glStateWidth;                      // width of the target it was set up for
  int glStateHeight;                     // height of the target it was set up for
  lvStripTessellator* stripTessellator;  // the GL route's tessellator; owned
  unsigned char* glScratch;              // 64 bytes in which the GL renderer builds its matrix

  int matrixMode;
  int fillRule;
  int imageQuality;
  int renderingQuality;
  int blendMode;
  int imageMode;
  lvArray2<lvRect> scissorRects;
  lvNumber lineWidth;
  int capStyle;
  int joinStyle;
  lvNumber miterLimit;
  lvArray2<lvNumber> dashPattern;
  lvNumber dashPhase;
  int dashPhaseReset;
  lvColor tileFillColor;
  VGuint tileFillColorRaw[4];  // the words exactly as last set, returned by vgGet
  lvColor clearColor;
  VGuint clearColorRaw[4];
  lvVector2 glyphOrigin;
  int masking;
  int scissoring;
  int pixelLayout;
  int filterFormatLinear;
  int filterFormatPremultiplied;
  int filterChannelMask;

  lvMatrix3 pathUserToSurface;
  lvMatrix3 imageUserToSurface;
  lvMatrix3 glyphUserToSurface;
  lvMatrix3 fillPaintToUser;
  lvMatrix3 strokePaintToUser;

  lvPaint* fillPaint;    // holds one reference
  lvPaint* strokePaint;  // holds one reference

  int colorTransformEnabled;
  lvNumber colorTransformValues[8];  // scale r, g, b, a, then bias r, g, b, a

  VGErrorCode error;  // the pending error; VG_NO_ERROR when none

  lvObjectSet<lvImage>* imageSet;
  lvObjectSet<lvPath>* pathSet;
  lvObjectSet<lvPaint>* paintSet;
  lvObjectSet<lvFont>* fontSet;
  lvObjectSet<lvSampleBuffer>* maskLayerSet;

  lvRasterSample betterSamples[LV_MAX_RASTER_SAMPLES];
  bool betterSamplesFilled;
  lvRasterSample fasterSamples[LV_MAX_RASTER_SAMPLES];  // 8 used
  bool fasterSamplesFilled;
  // The rasterizer's mask weight tables of the two patterns, filled with them.
  int32_t betterMaskWeights[4][256];
  int32_t fasterMaskWeights[4][256];

  lvPixelPipe pathPixelPipe;   // shading state of paths and glyphs
  lvPixelPipe imagePixelPipe;  // shading state of image drawing

  lvDrawable* drawDrawable;  // holds one reference
  lvDrawable* readDrawable;  // holds one reference

  // The coverage image of rendering into the mask, kept between operations
  // (made on first use, remade when the surface's size or samples change).
  lvMaskCoverage* maskCoverage;  // owned
  // The stroke's, when a fill and a stroke are rendered before either is
  // combined.
  lvMaskCoverage* strokeMaskCoverage;  // owned

 private:
  VGContext();
  bool Init(VGContext* shareContext);
  template <class T>
  static bool ShareOrMakeSet(lvObjectSet<T>*& set, lvObjectSet<T>* shared, int checkLine);
  template <class T>
  static void ReleaseSet(lvObjectSet<T>*& set);
};

// The context matrix that the matrix mode selects.
lvMatrix3& lvCurrentMatrix(VGContext* context);
