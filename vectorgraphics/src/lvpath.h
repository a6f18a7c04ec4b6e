// lvPath: the object behind a path handle.
//
// A path keeps its definition exactly as the application built it: one byte
// per segment (relative bit, command, and three bits kept as given) and the
// coordinates packed little-endian in the datatype chosen at creation. Reading
// a coordinate applies the scale and bias; writing one re-encodes it.
//
// Besides the definition it carries disposable products derived from it: the
// flattened vertex list with per-segment spans and bounds, and the GL route's
// cached fill and stroke triangle strips. Every edit of the definition throws
// them away (FreeFillCache, FreeStrokeCache).
//
// How to use:
//   1. Build with new lvPath(format, datatype, scale, bias, hints..., caps) and
//      list it in the context's path set (the set takes the first reference).
//   2. Edit through AppendData, AppendPath, ModifyCoords, AppendTransformed,
//      Interpolate and Clear; read through GetCoordinate and the getters.
//   3. Flatten(matrix, width) before walking `vertices` and `spans`; the
//      queries (Length, PointAlongPath, Bounds, TransformedBounds) flatten by
//      themselves when the stored flattening is not an identity, width-0 one.
//   4. Release() and delete at 0.
//
// The cached strips are arrays of 16.16 x,y word pairs allocated with the
// library's array form (new (lvHeap) int32_t[], lvNewArray) and released here
// with lvDeleteArray.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

#include "lvarray2.h"
#include "lvdebug.h"
#include "lvmemory.h"
#include "lvnumber.h"
#include "lvstroke.h"
#include "lvvecmat.h"

class lvRasterizer;

// The path caches reuse a strip while the scale key (a ratio of areas) stays
// below this many times the key it was built under.
inline constexpr int lvCacheScaleRatio = 8;

// Flag bits of a flattened vertex.
enum {
  LV_VERTEX_SUBPATH_START = 0x01,  // start vertex of a subpath's first segment
  LV_VERTEX_SUBPATH_END = 0x02,    // last vertex of a subpath's own segments
  LV_VERTEX_SEGMENT_START = 0x04,
  LV_VERTEX_SEGMENT_END = 0x08,
  LV_VERTEX_CLOSE = 0x10,           // closing segment of a CLOSE_PATH
  LV_VERTEX_IMPLICIT_CLOSE = 0x20,  // implicit close, or the way back of a zero-length subpath
};

// One vertex of a flattened path, in user coordinates.
struct lvPathVertex {
  lvVector2 point;
  lvVector2 tangent;  // unit direction; never zero
  lvNumber length;    // path length from the first vertex, saturated at Huge
  int flags = 0;
};

// The vertices one path segment produced: indices of its first and last vertex.
// A segment that produced none holds (vertex count at that moment) - 1 twice.
struct lvPathSegmentSpan {
  int firstVertex = 0;
  int lastVertex = 0;
};

class lvPath : public lvHeapObject {
 public:
  lvPath(int format, int datatype, lvNumber scale, lvNumber bias, int segmentCapacityHint,
         int coordCapacityHint, int capabilities);
  ~lvPath();
  lvPath(const lvPath&) = delete;
  lvPath& operator=(const lvPath&) = delete;

  void AddRef() { ++refCount; }
  // The new count; the caller deletes the path at 0.
  int Release();

  int GetFormat() const { return format; }
  int GetDatatype() const { return datatype; }
  lvNumber GetScale() const { return scale; }
  lvNumber GetBias() const { return bias; }
  int GetCapabilities() const { return capabilities; }
  void SetCapabilities(int caps) { capabilities = caps; }
  int GetNumSegments() const { return segments.Size(); }
  int GetNumCoords() const;

  // Coordinate i with scale and bias applied.
  lvNumber GetCoordinate(int index) const;
  // Stores value as coordinate `index` of a raw coordinate array of the given
  // encoding: (value - bias) / scale, rounded half up for integer datatypes.
  static void SetCoordinate(lvArray2<unsigned char>& raw, int datatype, lvNumber scale,
                            lvNumber bias, int index, lvNumber value);
  void WriteCoordinate(int index, lvNumber value);

  // Encoding tables.
  static int DatatypeSize(int datatype);
  static int CoordinatesPerCommand(int command);
  // Sum of the coordinate counts of count segment bytes.
  static int64_t CountCoordinates(const unsigned char* segmentBytes, int count);
  static int SegmentCommand(unsigned char segment) { return segment & 0x1e; }
  static bool SegmentIsRelative(unsigned char segment) { return (segment & 1) != 0; }

  // Editing (workers of the API; arguments already checked there). The
  // appending workers answer false, with the path unchanged, when the grown
  // path cannot be held.
  void Clear(int newCapabilities);
  bool AppendData(const unsigned char* segmentBytes, int count, const void* data);
  bool AppendPath(const lvPath* source);
  void ModifyCoords(int firstSegment, int count, const void* data);
  bool AppendTransformed(const lvPath* source, const lvMatrix3& matrix);
  // Fills this empty float path with the absolute, canonical form of source;
  // false, with the path left empty, when there is no memory for it.
  bool Canonicalize(const lvPath* source);
  // Appends the blend of start and end. Nothing changes when the two are
  // not compatible or the memory for the blend cannot be had.
  enum InterpolateResult { kInterpolated, kIncompatible, kNoMemory };
  InterpolateResult Interpolate(const lvPath* start, const lvPath* end, lvNumber amount);

  // Centre parameterisation of an arc from origin to end (relative to its
  // start): both candidate centres, the unit-circle start and end vectors
  // (relative to the chosen centre), the unit-circle-to-user matrix (relative
  // to the start point) and the sweep direction. False when degenerate.
  static bool SetupArc(lvNumber rh, lvNumber rv, lvNumber rotation, const lvVector2& origin,
                       const lvVector2& end, int command, lvVector2* centreOne,
                       lvVector2* centreTwo, lvVector2* q0, lvVector2* q1, lvMatrix3* unitToUser,
                       bool* clockwise);

  void FreeFillCache();
  void FreeStrokeCache();

  // Flattening (lvpathflatten.cpp): rebuilds vertices, spans and bounds.
  void Flatten(const lvMatrix3& matrix, lvNumber lineWidth);
  // Whether the last flattening could not store all its vertices or spans.
  bool FlatteningFailed() const { return flatteningFailed != 0; }
  // Gives the vertex and span storage back once a draw has cached what it
  // built from them; a query that needs them flattens again on the route the
  // released flattening was made for, so it sees the same vertices.
  void ReleaseFlattening();

  // Stroking (lvstroke.cpp): flattens with the line width and hands every
  // body, join and cap to the rasterizer in the form of the current route.
  // False when the stroke could not get its memory, its flattening included,
  // or would cross more dash boundaries than a stroke may: what it handed
  // over is then not to be drawn.
  bool Stroke(const lvMatrix3& matrix, lvRasterizer* rasterizer,
              const lvArray2<lvNumber>& dashPattern, lvNumber dashPhase, bool dashPhaseReset,
              lvNumber lineWidth, int capStyle, int joinStyle, lvNumber miterLimit);
  // Stroke without the flattening: the vertices of Flatten(matrix, lineWidth),
  // made just before, are walked as they are. False as for Stroke.
  bool StrokeFlattened(const lvMatrix3& matrix, lvRasterizer* rasterizer,
                       const lvArray2<lvNumber>& dashPattern, lvNumber dashPhase,
                       bool dashPhaseReset, lvNumber lineWidth, int capStyle, int joinStyle,
                       lvNumber miterLimit);
  // The box of the flattened vertices (user coordinates), after Flatten;
  // inverted (min above max) when there are none.
  void FlattenedBounds(lvNumber* x0, lvNumber* y0, lvNumber* x1, lvNumber* y1) const {
    *x0 = minX;
    *y0 = minY;
    *x1 = maxX;
    *y1 = maxY;
  }
  void StrokeBody(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& from,
                  const lvStrokeVertex& to, lvNumber lineWidth);
  void StrokeCap(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& v,
                 lvNumber lineWidth, int capStyle);
  void StrokeJoin(const lvMatrix3& matrix, lvRasterizer* rasterizer, const lvStrokeVertex& a,
                  const lvStrokeVertex& b, lvNumber lineWidth, int joinStyle, lvNumber miterLimit);

  // Filling (lvdrawpathcache.cpp): flattens without width and feeds the fill
  // edges to the rasterizer, in user coordinates when the GL route takes them
  // so, else in surface coordinates.
  void Fill(const lvMatrix3& matrix, lvRasterizer* rasterizer);

  // The GL route's render caches (lvdrawpathcache.cpp): strips in user
  // coordinates with the keys they were built under. Set takes ownership.
  // A strip serves any scale key below lvCacheScaleRatio times its own; a
  // stroke strip only while its round pieces' step (roundStep, degrees) is no
  // coarser than the step the draw needs (lvGLStrokeStepNeeded).
  void SetFillCache(int32_t* data, int count, int fillRule, lvNumber scaleKey);
  bool IsFillCacheValid(int fillRule, lvNumber scaleKey) const;
  void GetFillCache(int32_t** data, int* count) const;
  void SetStrokeCache(int32_t* data, int count, lvNumber lineWidth, int capStyle, int joinStyle,
                      lvNumber miterLimit, const lvArray2<lvNumber>& dashPattern,
                      lvNumber dashPhase, int dashPhaseReset, lvNumber scaleKey,
                      lvNumber roundStep);
  bool IsStrokeCacheValid(lvNumber lineWidth, int capStyle, int joinStyle, lvNumber miterLimit,
                          const lvArray2<lvNumber>& dashPattern, lvNumber dashPhase,
                          int dashPhaseReset, lvNumber scaleKey, lvNumber roundStep) const;
  void GetStrokeCache(int32_t** data, int* count) const;

  // Queries (lvpathquery.cpp).
  lvNumber Length(int firstSegment, int count);
  void PointAlongPath(int firstSegment, int count, lvNumber distance, lvVector2* point,
                      lvVector2* tangent);
  void Bounds(lvNumber* x0, lvNumber* y0, lvNumber* x1, lvNumber* y1);
  void TransformedBounds(const lvMatrix3& matrix, lvNumber* x0, lvNumber* y0, lvNumber* x1,
                         lvNumber* y1);

  // Fields, in the order of the path record.
  uint8_t geometryInSurfaceSpace;  // the last draw consumed surface coordinates
  uint8_t fillCacheValid;
  int32_t* fillCacheData;  // x,y word pairs; owned
  int fillCacheCount;
  int fillCacheFillRule;
  lvNumber fillCacheScale;
  uint8_t strokeCacheValid;
  int32_t* strokeCacheData;  // x,y word pairs; owned while strokeCacheValid
  int strokeCacheCount;
  lvNumber strokeCacheLineWidth;
  int strokeCacheCapStyle;
  int strokeCacheJoinStyle;
  lvNumber strokeCacheMiterLimit;
  lvArray2<lvNumber> strokeCacheDashPattern;
  lvNumber strokeCacheDashPhase;
  int strokeCacheDashPhaseReset;
  lvNumber strokeCacheScale;
  lvNumber strokeCacheRoundStep;  // angle step of the strip's round pieces
  int format;
  int datatype;
  lvNumber scale;
  lvNumber bias;
  int capabilities;
  int refCount;
  lvArray2<unsigned char> segments;
  lvArray2<unsigned char> coords;
  lvArray2<lvPathVertex> vertices;
  lvArray2<lvPathSegmentSpan> spans;
  lvNumber minX;
  lvNumber minY;
  lvNumber maxX;
  lvNumber maxY;
  int subpathVertexCount;
  uint8_t curveFirstPiece;
  int curveDepth;
  lvMatrix3 flattenMatrix;
  lvNumber flattenWidth;
  uint8_t flattenRouteGL;      // the route the flattening was made for
  uint8_t flatteningReleased;  // vertices and spans were given back (ReleaseFlattening)
  uint8_t flatteningFailed;    // the last flattening ran out of memory

 private:
  // Flattening steps (lvpathflatten.cpp).
  void AddVertex(const lvVector2& point, const lvVector2& tangent, lvNumber length, int flags);
  void AddSegment(const lvVector2& a, const lvVector2& b, const lvVector2& ta, const lvVector2& tb,
                  int startFlags, int endFlags);
  void EndSubpath(const lvVector2& current, const lvVector2& start, bool hasSegments,
                  int closingFlag);
  bool FlattenLine(const lvVector2& p0, const lvVector2& p1, bool hasSegments);
  bool FlattenQuad(const lvMatrix3& m, const lvVector2& p0, const lvVector2& p1,
                   const lvVector2& p2, bool hasSegments);
  bool FlattenCubic(const lvMatrix3& m, const lvVector2& p0, const lvVector2& p1,
                    const lvVector2& p2, const lvVector2& p3, bool hasSegments);
  bool FlattenArc(const lvMatrix3& m, const lvVector2& start, lvNumber rh, lvNumber rv,
                  lvNumber rotation, const lvVector2& end, int command, bool hasSegments,
                  lvNumber lineWidth);
  void FlattenQuadGL(const lvMatrix3& m, const lvVector2 p[3], bool hasSegments);
  // The software route's fixed subdivision of a curve given by its point and
  // direction functions: the pieces between the start and `end` tangents.
  typedef lvVector2 (*CurveFunction)(const lvVector2* p, lvNumber t);
  void FlattenCurveSoftware(const lvVector2* p, CurveFunction point, CurveFunction direction,
                            const lvVector2& t0, const lvVector2& t1, const lvVector2& end,
                            bool hasSegments);
  void FlattenCubicGL(const lvMatrix3& m, const lvVector2 p[4], bool hasSegments);
  void EmitCurvePiece(const lvVector2& p0, const lvVector2& pn, const lvVector2& t0,
                      const lvVector2& t1, bool hasSegments);
  void CheckFlattening() const;

  // Whether the stored flattening is an identity, width-0 one (lvpathquery.cpp).
  void EnsureIdentityFlattening();

  // Appends count coordinates from caller data (bytes for integer datatypes,
  // floats for F) at byte offset `offset` of coords.
  void StoreCallerCoords(int64_t offset, int64_t count, const void* data);
};

// Direction sweeps between two unit directions: counter-clockwise with turn
// clear, clockwise with it set.
lvVector2 lvBisectDirectionsTurn(const lvVector2& a, const lvVector2& b, bool turn);
lvVector2 lvInterpolateDirectionTurn(const lvVector2& a, const lvVector2& b, lvNumber t, bool turn);

// Every direction lvInterpolateDirectionTurn(a, b, t, turn) can give for one
// sweep, built once: the bisection tree of the sweep has 257 nodes, and a
// lookup returns the node that the eight bisection steps would reach, bit for
// bit, without repeating them for each t.
class lvDirectionSweep {
 public:
  lvDirectionSweep(const lvVector2& a, const lvVector2& b, bool turn);
  const lvVector2& At(lvNumber t) const;

 private:
  void Fill(int lo, int hi, bool turn);
  lvVector2 nodes_[257];
};

// Body of vgPointAlongPath, shared with the float entry point.
void lvPointAlongPathInternal(VGPath path, int firstSegment, int count, lvNumber distance, float* x,
                              float* y, float* tangentX, float* tangentY, bool pointersAligned);
