// lvRasterizer: turns one shape (an edge list or a triangle strip) into pixels.
//
// All coordinates are surface pixels in 16.16; pixel (x, y) has its centre at
// (x + 0.5, y + 0.5). On the software route the edge list is swept scanline by
// scanline and each pixel's coverage is decided at up to 32 weighted sample
// points; covered pixels go to the pixel pipe, or their sample masks are ORed
// into a caller's coverage buffer. On the GL route the edges (or the
// stroker's strip points) become a triangle strip that the GL renderer draws.
//
// Coverage generation (CoverSpans) is kept apart from the pixel write
// (FillSoftware): the sweep reports runs of pixels that share one coverage
// and sample mask to an lvRasterSpanSink.
//
// How to use, for one drawing operation:
//   lvRasterizer r;                        // on the stack
//   r.SetScissor(rects);                   // only when scissoring is enabled
//   r.SetupSamples(quality, drawableSamples);
//   r.AddEdge(a, b); ...                   // or AddPoint, or SetGeometry
//   r.Setup(0, 0, w, h, fillRule, pipe, coverageBuffer);
//   r.Fill();
// A stroker may Clear, add edges and Fill many times under one Setup; the
// dirty rectangle (GetDirtyRect) accumulates over all of them.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvedgeclamp.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvpixelpipe.h"
#include "lvrect.h"
#include "lvscissor.h"
#include "lvvecmat.h"

class lvPaint;

// One stored edge. In the software edge list p0 is the end with the smaller
// y and direction is +1 for an edge given upwards in y, -1 otherwise; in the
// raw list of the GL route the points keep their order and direction is 1.
struct lvRasterEdge {
  lvRasterEdge() : direction(1) {}
  lvVector2 p0;
  lvVector2 p1;
  int direction;
};

// An edge prepared for one scanline of the software sweep. The edge function
// is evaluated exactly in 64-bit integers from the end points and the deltas
// (raw 16.16 units): products of 16.16 numbers would wrap for shapes only a
// few hundred pixels across.
struct lvRasterActiveEdge {
  lvRasterActiveEdge() : direction(0), minX(0), maxX(0), dx(0), dy(0) {}
  lvVector2 p0;
  lvVector2 p1;
  int direction;
  int64_t minX;  // x extent of the edge inside the row's sample band (raw)
  int64_t maxX;
  int64_t dx;  // p1.x - p0.x (raw)
  int64_t dy;  // p1.y - p0.y (raw), always > 0
};

// The fixed part of one sample's crossing of one edge in the sample sweep
// (lvrastersamplesweep.cpp): C = whole * D + part.
struct lvRasterSampleShift {
  int64_t whole;
  int64_t part;  // in [0, D)
};

// Orders active edges by minX: 1 when the first is greater, -1 when smaller.
int lvCompareActiveEdges(const lvRasterActiveEdge* a, const lvRasterActiveEdge* b);

// The base-2 radical inverse of i in 16.16: 1 -> 0.5, 2 -> 0.25, 3 -> 0.75.
lvNumber lvRadicalInverse(int i);

// Receives the pixels of one row that share a coverage and sample mask:
// [x0, x1) of row y, all inside the scissor region.
class lvRasterSpanSink {
 public:
  virtual void CoverSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask) = 0;

 protected:
  ~lvRasterSpanSink() {}
};

// The shading sink: every pixel of a span goes through the pixel pipe, whose
// state stays as it is while the sink lives (one fill).
class lvPixelPipeSpanSink : public lvRasterSpanSink {
 public:
  explicit lvPixelPipeSpanSink(lvPixelPipe* shading) : pipe(shading) {}
  void CoverSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask) override;

 private:
  lvPixelPipe* pipe;
  lvShadeMemo memo;
};

// Each edge list holds fewer elements than this.
enum { LV_MAX_RASTER_EDGES = 0x80000 };

class lvRasterizer {
 public:
  lvRasterizer();
  ~lvRasterizer();
  lvRasterizer(const lvRasterizer&) = delete;
  lvRasterizer& operator=(const lvRasterizer&) = delete;

  // Empties the strip points and both edge lists, resets the edge bounds and
  // the strip count; scissor edges, samples, viewport and pipe stay.
  void Clear();
  // A strip point of the stroker on the GL route.
  void AddPoint(const lvVector2& p);
  // An edge from a to b. Horizontal edges reach only the GL route's raw list.
  void AddEdge(const lvVector2& a, const lvVector2& b);
  // An edge whose ends are 64-bit raw coordinates (surface points a matrix
  // may have carried beyond the number range): clamped into the edge box
  // (lvedgeclamp.h), which keeps the coverage of every pixel inside the box.
  void AddEdgeWide(const int64_t a[2], const int64_t b[2]);
  // The edge box: the width x height target, or with scissoring the part of
  // it the rectangles' bounds hold, and one pixel around it. Until set, the
  // whole number range.
  void SetEdgeBox(int width, int height);
  // Scissoring by the union of the rectangles; empty ones add nothing, and
  // with none left nothing is drawn.
  void SetScissor(const lvArray2<lvRect>& rects);
  // Fills the sample pattern for the rendering quality and the drawable's
  // samples per pixel (1 to 32); returns the number of samples in use.
  int SetupSamples(int renderingQuality, int drawableSampleCount);
  // The target rectangle, fill rule, shading pipe (NULL keeps the previous
  // one) and coverage buffer (NULL: shade through the pipe). Resets the
  // dirty rectangle.
  void Setup(int x, int y, int width, int height, int rule, lvPixelPipe* pixelPipe,
             uint32_t* coverage);
  // Coverage mode with a buffer that holds only the window (x, y, width,
  // height) of the viewport, in rows of `width` words from (x, y): spans are
  // written as before where they fall inside it, and one that reaches outside
  // is not written but recorded (CoverageWindowOverflowed). Setup resets the
  // window to the whole viewport.
  void SetCoverageWindow(int x, int y, int width, int height);
  bool CoverageWindowOverflowed() const { return coverageOverflow; }
  // A strip built elsewhere, with the matrix GL is to apply; not owned.
  void SetGeometry(int32_t* vertices, int count, const lvMatrix3& matrix);
  // Draws: the GL route when the current context's useGL is set, else the
  // software route.
  void Fill();
  // Whether an edge or a strip point could not be stored since the last
  // call: the shape collected is then incomplete and is not to be drawn.
  bool TakeOutOfMemory();
  // The pixels the software route visited since Setup (max exclusive).
  void GetDirtyRect(int& minX, int& minY, int& maxX, int& maxY) const;

  // The GL route (lvglgeometry.cpp, lvglrenderer*.cpp). BuildGeometry turns
  // the strip points (stroke set) or the raw edges (tessellated under
  // fillRule: VG_NON_ZERO or VG_EVEN_ODD) into the strip held in vertexData
  // and vertexCount, and hands both out; the caller owns a strip of more
  // than 0 vertices. With nothing collected nothing is written. With
  // inEdgeBox (the edges were clamped into the edge box) the contours left
  // on the box's sides that add nothing to the fill are left out.
  void BuildGeometry(int32_t** vertices, int* count, bool stroke, int rule, bool inEdgeBox = false);
  // Whether the raw edges' fill grid keeps their detail when GL applies the
  // matrix to the strip (lvFillGrid::HoldsDetail).
  bool FillGridHoldsDetail(const lvMatrix3& matrix) const;
  // Draws the strip into the current EGL surface.
  void FillGL();
  // Draws the strip with the bound texture; texture coordinates
  // ((vx - x) / width x sScale, (vy - y) / height x tScale).
  void DrawTexturedStrip(unsigned int name, int x, int y, int width, int height, bool nearest,
                         lvNumber sScale, lvNumber tScale);
  // The paint's colour at a surface point, through the pipe's matrices.
  lvColor PaintColorAt(const lvPaint* paint, const lvVector2& p) const;

  // The software route: the sweep's spans go to the pipe or the coverage buffer.
  void FillSoftware();
  // The sweep alone: reports every covered run to the sink and widens the
  // dirty rectangle.
  void CoverSpans(lvRasterSpanSink& sink);

  // Read access for the GL route and for inspection.
  int GetSampleCount() const { return sampleCount; }
  const lvRasterSample& GetSample(int i) const { return samples[i]; }
  lvNumber GetWeightSum() const { return weightSum; }
  lvNumber GetSampleRadius() const { return sampleRadius; }
  const lvArray2<lvRasterEdge>& GetEdges() const { return edges; }
  const lvArray2<lvRasterEdge>& GetRawEdges() const { return rawEdges; }
  const lvArray2<lvVector2>& GetStrokePoints() const { return strokePoints; }
  const lvVector2& GetEdgeMin() const { return edgeMin; }
  const lvVector2& GetEdgeMax() const { return edgeMax; }

  // Fields, in the order of the rasterizer record.
  int32_t* vertexData;  // GL route: the strip as 16.16 x,y pairs; not owned
  int vertexCount;      // 0: nothing to draw on the GL route
  lvMatrix3 glMatrix;   // the matrix GL applies to the strip
  lvArray2<lvVector2> strokePoints;
  lvArray2<lvRasterEdge> rawEdges;
  lvArray2<lvRasterEdge> edges;
  lvArray2<lvScissorEdge> scissorEdges;
  bool scissoring;
  lvRasterSample samples[LV_MAX_RASTER_SAMPLES];
  int sampleCount;
  int drawableSamples;
  lvNumber weightSum;
  lvNumber sampleRadius;
  lvVector2 edgeMin;
  lvVector2 edgeMax;
  int dirtyMinX;
  int dirtyMinY;
  int dirtyMaxX;
  int dirtyMaxY;
  int viewportX;
  int viewportY;
  int viewportWidth;
  int viewportHeight;
  int fillRule;
  lvPixelPipe* pipe;         // not owned
  uint32_t* coverageBuffer;  // not owned
  bool textureEnvModulate;   // set by the GL renderer: GL_MODULATE or GL_REPLACE
  lvRect coverageWindow;     // the part of the viewport coverageBuffer holds
  bool coverageOverflow;     // a span reached outside coverageWindow
  // The sweep evaluates every sample at each pixel it visits instead of
  // sweeping sample rows: the reference the sample sweep matches span for
  // span; off unless set.
  bool perPixelSweep;
  lvEdgeBox edgeBox;  // where AddEdgeWide clamps edges to
  int edgeBoxWidth;   // the target of SetEdgeBox, -1 until set
  int edgeBoxHeight;
  int64_t scissorBounds[4];  // x0, y0, x1, y1 of the scissor rectangles with area
  bool outOfMemory;          // an edge or a strip point was lost (TakeOutOfMemory)
  mutable bool rowListLost;  // a row of the sweep lost an edge or a scissor edge

 private:
  void UpdateEdgeBox();
  void ResetBounds();
  void GrowBounds(const lvVector2& p);
  void SetPattern(const lvRasterSample* table, int count, lvNumber radius);
  void SetGridPattern(int n);
  bool CollectRowScissor(int y, lvArray2<lvScissorEdge>& rowScissor) const;
  void CollectActiveEdges(int y, lvArray2<lvRasterActiveEdge>& active) const;
  void SweepRow(int y, int x0, int x1, const lvArray2<lvRasterActiveEdge>& active,
                const lvArray2<lvScissorEdge>& rowScissor, lvRasterSpanSink& sink) const;

  // The sample sweep (lvrastersamplesweep.cpp) and its working memory, made
  // once per CoverSpans.
  //
  // Each edge that may meet the current row's sample band has a walker: the
  // edge's x at the band's top and bottom and its crossing of the row's
  // centre line, kept as exact quotients and remainders and stepped from row
  // to row by additions; and per sample of the pattern the fixed part of that
  // sample's crossing. See the terminology in lvrastersamplesweep.cpp.
  struct EdgeWalker {
    int edge;                           // index in edges
    int row;                            // the row the stepped values are for
    int64_t topX, topRem;               // floor((bandTop - p0.y) * dx / dy), remainder in [0, dy)
    int64_t bottomX, bottomRem;         // the same at bandBottom
    int64_t bandStep, bandStepRem;      // kOne * dx = bandStep * dy + bandStepRem
    int64_t centre, centreRem;          // ceil(Nc / D) and centre * D - Nc, in [0, D)
    int64_t centreStep, centreStepRem;  // kOne * dx = centreStep * D + centreStepRem
    int64_t leastWhole, mostWhole;      // the least and most whole part of the shifts
  };
  struct SampleSweepScratch {
    bool Reserve(int edgeCount, int64_t rowWidth, int samplesPerPixel);
    bool ReserveWalkers(int count, int samplesPerPixel);
    lvArray2<int> order;       // edges by their lower end
    lvArray2<int> ends;        // edges by their upper end
    lvArray2<int> candidates;  // walkers of edges that may meet the band, in last row's x order
    lvArray2<int> freeWalkers;
    lvArray2<EdgeWalker> walkers;
    lvArray2<lvRasterSampleShift> shifts;  // sampleCount per walker
    lvArray2<lvRasterActiveEdge> active;
    lvArray2<int64_t> crossings;             // of one sample row: pixel << 2 | direction + 1
    lvArray2<uint32_t> masks;                // per pixel of the row: flips, then sample masks
    lvArray2<uint8_t> windings;              // per pixel of the row and sample: winding changes
    int32_t sampleY[LV_MAX_RASTER_SAMPLES];  // raw offsets of the samples from the row centre
    int candidateCount;
    int freeCount;
    int nextEdge;
    int windingStride;  // bytes per pixel in windings: sampleCount rounded up to 8
  };
  // Raw weight sums of each byte of a sample mask, for the sample pattern;
  // filled by the first sample sweep after SetupSamples.
  int32_t maskWeights[4][256];
  bool maskWeightsReady;
  bool CanSweepBySamples() const;
  bool SweepBySamples(int y0, int y1, int x0, int x1, lvArray2<lvScissorEdge>& rowScissor,
                      lvRasterSpanSink& sink) const;
  void FillWeightTables();
  // The tables of a context's pattern: filled into `kept` when fillNow, else
  // taken from it.
  void KeepWeightTables(int32_t (*kept)[256], bool fillNow);
  void SortEdgesByEnd(int* order, bool upperEnd) const;
  int MostCandidates(int y0, int y1, const SampleSweepScratch& scratch) const;
  void StartWalker(EdgeWalker& w, lvRasterSampleShift* shifts, int edge, int y) const;
  void PlaceWalker(EdgeWalker& w, int y) const;
  void StepWalker(EdgeWalker& w) const;
  int CollectActiveEdgesFrom(int y, SampleSweepScratch& scratch) const;
  void SampleMasks(int y, int64_t x0, int64_t x1, int count, SampleSweepScratch& scratch) const;
  void SweepRowBySamples(int y, int x0, int x1, int count,
                         const lvArray2<lvScissorEdge>& rowScissor, lvRasterSpanSink& sink,
                         SampleSweepScratch& scratch) const;
};
