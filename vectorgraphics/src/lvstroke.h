// Stroking: the pieces a stroke is made of and where they go.
//
// lvPath::Stroke (lvstroke.cpp) walks the flattened vertices of a path and
// asks for three kinds of pieces: a body between two consecutive stroke
// vertices, a join where one segment meets the next, and a cap at an open end
// of a subpath or of a dash. The piece maths lives in lvstrokejoin.cpp and
// knows nothing about paths; the dash pattern walk lives in lvstrokedash.cpp
// and knows nothing about pieces.
//
// Every piece is a small polygon computed in user coordinates. An
// lvStrokeEmitter hands it to the rasterizer in the form of the operation's
// route:
//   - software: each piece is cleared, added as outline edges in surface
//     coordinates (matrix applied) and filled at once;
//   - GL, user space: each piece is appended as a run of triangle-strip points
//     in user coordinates that starts and ends on a repeated point, so runs
//     concatenate into one strip; nothing is filled;
//   - GL, read-back: outline edges in surface coordinates accumulate for the
//     draw body to tessellate afterwards.
//
// Round pieces (caps, joins, and the turn of a body between two tangents)
// are made of one straight sub-piece per angle step. The software route steps
// by 5 degrees. The GL route steps as coarsely as its flattening tolerance
// allows at the scale the stroke is drawn (lvGLStrokeStepToBuild): the
// chords stay within the context's flatness of their circles in surface
// units, also at the largest scale at which the path's stroke cache reuses
// the strip.
//
// How to use the piece functions directly:
//   lvStrokeEmitter out(rasterizer, matrix, lvStrokeEmitter::kUserStrip, step);
//   lvStrokeVertex v = lvMakeStrokeVertex(point, tangent, width);
//   lvStrokeCapPiece(out, v, width, VG_CAP_ROUND);
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvnumber.h"
#include "lvvecmat.h"

class lvPath;
class lvRasterizer;

// One vertex of the stroker's walk, in user coordinates.
struct lvStrokeVertex {
  lvVector2 point;
  lvVector2 tangent;     // unit tangent
  lvVector2 leftPoint;   // point + unit(perpLeft(tangent)) * width / 2
  lvVector2 rightPoint;  // point + unit(perpRight(tangent)) * width / 2
  lvNumber length;       // cumulative path length
  int flags = 0;         // flag bits of the flattened vertex
  uint8_t visible = 0;   // inside an "on" dash (always 1 without dashing)
};

// A stroke vertex at point with the given tangent; other fields zero.
lvStrokeVertex lvMakeStrokeVertex(const lvVector2& point, const lvVector2& tangent, lvNumber width);
// The same vertex facing the other way: tangent negated, sides exchanged.
lvStrokeVertex lvReverseStrokeVertex(const lvStrokeVertex& v);

// Directions between two unit directions. The plain forms take the smaller
// angle; lvInterpolateDirection quantises t to 1/256 of the sweep and never
// returns b itself.
lvVector2 lvBisectDirections(const lvVector2& a, const lvVector2& b);
lvVector2 lvInterpolateDirection(const lvVector2& a, const lvVector2& b, lvNumber t);

// The directions of one sweep from a to b at fractions t, bit for bit those
// of lvInterpolateDirection (kSmaller) or lvInterpolateDirectionTurn with
// turn clear or set (kCounterClockwise, kClockwise): the eight bisection
// steps for t end on the node floor(256 t) (0 .. 255) of the sweep's
// bisection tree, so only the nodes on the way down to that one are
// bisected, each once however many fractions of the sweep are asked for.
class lvStrokeSweep {
 public:
  enum Way { kSmaller, kCounterClockwise, kClockwise };
  lvStrokeSweep(const lvVector2& a, const lvVector2& b, Way way);
  lvStrokeSweep(const lvStrokeSweep&) = delete;
  lvStrokeSweep& operator=(const lvStrokeSweep&) = delete;

  lvVector2 At(lvNumber t);

 private:
  static constexpr int kNodes = 257;
  bool Known(int i) const { return (known[i >> 6] >> (i & 63)) & 1; }
  lvVector2 Node(int i) const {
    return lvVector2(lvNumber::FromRaw(nodes[i][0]), lvNumber::FromRaw(nodes[i][1]));
  }
  void SetNode(int i, const lvVector2& v);
  Way way;
  uint64_t known[(kNodes + 63) / 64];
  int32_t nodes[kNodes][2];  // raw words; only the known ones are written
};

// The number of straight sub-pieces of a round piece spanning angleDegrees:
// ceil(angle / step), saturated into an int.
int lvStrokeStepCount(lvNumber angleDegrees, lvNumber stepDegrees);

// Angle step of round pieces on the software route, in degrees.
inline constexpr lvNumber lvSoftwareStrokeStep = lvNumber::Five;
// The finest angle step of round pieces on the GL route, in degrees: a half
// turn in at most 180 sub-pieces.
inline constexpr lvNumber lvFinestStrokeStep = lvNumber::One;

// The most the matrix's linear part lengthens a vector (its larger singular
// value).
double lvMatrixStretch(const lvMatrix3& m);

// The angle step (degrees) at which the sub-pieces of a round piece of the
// radius (surface units) stay within `tolerance` of their circle: as coarse
// as that allows, at most `coarsest` and at least lvFinestStrokeStep. The
// directions of the sub-pieces are quantised to 1/256 of their sweep, which
// can widen a sub-piece by up to 180/256 degrees; the step leaves room for it.
lvNumber lvRoundStepWithin(double radius, lvNumber tolerance, lvNumber coarsest);

// The angle step of round pieces on the GL route for a stroke of the width
// under the matrix, with the current context's flatness and coarsest step
// (roundStepAngle). `Needed` holds the tolerance under the matrix itself;
// `ToBuild` also at every larger scale the stroke cache may reuse the strip
// at: lengths stretched by up to the square root of lvCacheScaleRatio (a
// ratio of areas). The GL route's pieces, user-space strips and read-back
// outlines alike, are built at `ToBuild`, so that both draw the same.
lvNumber lvGLStrokeStepNeeded(const lvMatrix3& m, lvNumber width);
lvNumber lvGLStrokeStepToBuild(const lvMatrix3& m, lvNumber width);

class lvStrokeEmitter {
 public:
  enum Route {
    kSoftware,      // clear, edges in surface coordinates, fill per piece
    kUserStrip,     // strip points in user coordinates
    kSurfaceEdges,  // edges in surface coordinates, kept for tessellation
  };

  lvStrokeEmitter(lvRasterizer* rasterizer, const lvMatrix3& matrix, Route route,
                  lvNumber stepDegrees);
  // The route and step of the current operation for a stroke of the width:
  // the context's route flag and whether the path's geometry is wanted in
  // surface coordinates.
  static lvStrokeEmitter ForPath(const lvPath& path, lvRasterizer* rasterizer,
                                 const lvMatrix3& matrix, lvNumber width);

  bool EmitsStrip() const { return route == kUserStrip; }
  lvNumber Step() const { return step; }

  // Pieces give their points in user space.
  void BeginPiece();
  // An outline edge: on the outline routes the matrix takes it to surface
  // space in 64 bits and the rasterizer clamps it into its edge box, so
  // that a piece reaching beyond the number range does not wrap.
  void Edge(const lvVector2& a, const lvVector2& b);
  // A strip point, in user space as it is.
  void Point(const lvVector2& p);
  void EndPiece();

 private:
  lvRasterizer* rasterizer;
  lvMatrix3 matrix;
  Route route;
  lvNumber step;
};

// The pieces (lvstrokejoin.cpp). Cap and join styles are the API's values.
void lvStrokeBodyPiece(lvStrokeEmitter& out, const lvStrokeVertex& from, const lvStrokeVertex& to,
                       lvNumber width);
void lvStrokeCapPiece(lvStrokeEmitter& out, const lvStrokeVertex& v, lvNumber width, int capStyle);
void lvStrokeJoinPiece(lvStrokeEmitter& out, const lvStrokeVertex& a, const lvStrokeVertex& b,
                       lvNumber width, int joinStyle, lvNumber miterLimit);

// The dash pattern walk of one stroke call (lvstrokedash.cpp).
//
// How to use:
//   1. lvStrokeDash dash(pattern); Dashing() tells whether it applies.
//   2. Restart(length, phase) at the start of a subpath that restarts it.
//   3. For a body ending at path length `end`: while HasBoundaryBefore(end),
//      split the body at Position(), then Advance(); On() tells whether the
//      interval just entered is drawn.
//   4. Exhausted() tells that the walk stopped at the most dash boundaries
//      one stroke may cross: the stroke is then not drawn.
class lvStrokeDash {
 public:
  explicit lvStrokeDash(const lvArray2<lvNumber>& pattern);
  lvStrokeDash(const lvStrokeDash&) = delete;
  lvStrokeDash& operator=(const lvStrokeDash&) = delete;

  // The most dash boundaries one stroke crosses before it is given up.
  static constexpr int kMaxBoundaries = 1 << 20;

  bool Dashing() const { return dashing; }
  bool Exhausted() const { return boundaries >= kMaxBoundaries; }
  bool On() const { return on; }
  // Path length at which the current dash interval ends.
  lvNumber Position() const { return position; }

  // Starts the pattern, shifted by phase, at the path length `length`.
  void Restart(lvNumber length, lvNumber phase);
  // Whether the current interval ends within a body ending at `end`: before
  // it, or exactly at it when a zero-length interval follows.
  bool HasBoundaryBefore(lvNumber end) const;
  // Whether `end` lies within 10000 pattern lengths of the position.
  bool CanReach(lvNumber end) const;
  // Enters the next interval.
  void Advance();

 private:
  lvNumber Entry(int i) const;

  const lvArray2<lvNumber>& pattern;
  int count;       // entries used: an odd last entry is ignored
  int boundaries;  // crossed so far
  lvNumber sum;
  bool dashing;
  lvNumber position;
  int index;
  bool on;
};

// How a dash pattern shows under a matrix (lvstrokedash.cpp). A pattern whose
// period, lengthened as much as the matrix lengthens any length, stays below
// the tolerance (surface units) cannot be drawn dash by dash: what shows of it
// is how much of the line its dashes and their caps cover. Such a stroke is
// drawn solid with its coverage scaled by that fraction, which is 1 when the
// caps close every gap and 0 when nothing is covered.
struct lvDashLook {
  bool dashByDash = true;          // drawn dash by dash (or solid when not dashed)
  lvNumber cover = lvNumber::One;  // otherwise: the fraction of the line covered
};
lvDashLook lvLookOfDashes(const lvArray2<lvNumber>& pattern, const lvMatrix3& matrix,
                          lvNumber width, int capStyle, lvNumber tolerance);
// The same with the current context's flattening tolerance (1 without one).
lvDashLook lvLookOfDashes(const lvArray2<lvNumber>& pattern, const lvMatrix3& matrix,
                          lvNumber width, int capStyle);
