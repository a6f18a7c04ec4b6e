// Joins a list of triangles into one triangle strip.
//
// How to use:
//   1. AddTriangle(t) for every triangle; each one extends the first strip
//      whose open (last) edge it shares, or starts a new strip.
//   2. BuildStrip(out) writes all strips chained into one, joined through
//      repeated vertices where two strips do not continue each other.
// The facing of the triangles is not kept: the GL renderer does not cull.
#pragma once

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

  bool TryOpenEdge(lvArray2<lvVector2>& strip, const lvTriangle& triangle);

  lvArray2<lvArray2<lvVector2> > strips;
};
