// Joins a list of triangles into one triangle strip.
//
// How to use:
//   1. AddTriangle(t) for every triangle; each one extends the first strip
//      whose open (last) edge it shares, or starts a new strip.
//   2. BuildStrip(out) writes all strips chained into one, joined through
//      repeated vertices where two strips do not continue each other.
// The facing of the triangles is not kept: the GL renderer does not cull.
//
// A triangle always goes to the first strip whose open edge it shares; an
// index from open edges to strips finds that strip without trying them all.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvtesssweep.h"
#include "lvvecmat.h"

class TriangleStripper {
 public:
  TriangleStripper();
  ~TriangleStripper();

  // Extends the strip by the triangle when it shares the strip's open edge.
  bool TryExtendStrip(lvArray2<lvVector2>& strip, const lvTriangle& triangle);
  void AddTriangle(const lvTriangle& triangle);
  void BuildStrip(lvArray2<lvVector2>& output);

 private:
  TriangleStripper(const TriangleStripper&);
  TriangleStripper& operator=(const TriangleStripper&);

  // One open edge a strip offers (unordered end points) and the strip.
  struct OpenEdge {
    int32_t ax, ay, bx, by;
    int strip;  // -1 empty slot, -2 removed
  };

  bool TryOpenEdge(lvArray2<lvVector2>& strip, const lvTriangle& triangle);
  static OpenEdge MakeEdge(const lvVector2& a, const lvVector2& b, int strip);
  static uint32_t Hash(const OpenEdge& e);
  bool Offer(const lvVector2& a, const lvVector2& b, int strip);
  void OfferEdges(int strip, bool add);
  int FirstStripWith(const lvVector2& a, const lvVector2& b) const;
  bool Grow();

  lvArray2<lvArray2<lvVector2> > strips;
  lvArray2<OpenEdge> index;  // open addressing, size a power of two
  int indexUsed;             // slots not empty (including removed ones)
  bool indexValid;           // false after a failed growth: strips are tried in order
  bool outOfMemory;          // a strip lost a vertex: BuildStrip yields nothing
};
