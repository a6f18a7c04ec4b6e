// Polygon tessellator: turns a soup of directed edges into triangles that
// cover its interior under the non-zero or even-odd rule, and (through the
// strip tessellator) into one triangle strip for the GL renderer.
//
// How to use:
//   1. Begin(mode): 0 non-zero, 1 even-odd.
//   2. AddEdge(x0, y0, x1, y1) for every edge in path order; integer
//      coordinates, of which the low 16 bits are used. Consecutive edges
//      that join form a contour; a contour is closed by an edge that does
//      not start where the last one ended, or by Finish.
//   3. Finish() tessellates everything collected.
//   4. lvStripTessellator: StripTriangles(), GetStripVertexCount(),
//      CopyStripVertices(xy) for the strip, or Triangles() for the list.
//
// Each group of interacting contours is snapped to a grid (0.125 for small
// groups, 0.5 above 610 points; integers stay put) and swept. When a sweep
// fails, or a large group yields nothing, the grid step is reduced and the
// group tried again; a non-zero group that never succeeds falls back to the
// even-odd rule for the rest of the polygon.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvmemory.h"
#include "lvtesssweep.h"
#include "lvvecmat.h"

struct lvTessBox {
  int32_t minX;
  int32_t minY;
  int32_t maxX;
  int32_t maxY;
};

typedef lvArray2<lvTessVertex, false> lvTessVertexList;

class lvTessellator : public lvHeapObject {
 public:
  lvTessellator();
  ~lvTessellator();

  // Unused slots kept so that the operations below keep their places.
  virtual void Reserved0() {}
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  // Tessellates the vertices now in `points` and appends to `triangles`.
  virtual void TessellateGroup();
  // End of input: closes the last contour and tessellates all contours.
  virtual void Finish();

  void Begin(int mode);
  void AddEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void EndContour();

  const lvArray2<lvTriangle, false>& Triangles() const { return triangles; }
  int Mode() const { return mode; }
  // Tests only: how the sweep searches (see lvSweepSearches); every choice
  // gives the same triangles.
  void UseSearches(lvSweepSearches choice) {
    searches = choice;
    if (core)
      core->UseSearches(choice);
  }

 protected:
  void AppendPoint(int64_t x, int64_t y);
  void AppendContour(const lvTessVertexList& contour);
  void AppendTriangles(const lvTessList<lvTriangle>& found);
  void CloseWithNestedRule(lvTessVertexList& contour);
  void DropEnclosedRectangles();
  static lvTessBox BoxOf(const lvTessVertexList& contour);
  void TessellateGrouped();
  void RemoveRepeatedPoints();
  bool SnapPoints(lvNumber step, bool firstAttempt);
  bool Attempt(lvSweepTriangulator* engine, lvTessList<lvTriangle>& found, bool* swept);

  lvNumber largeStep;
  lvNumber smallStep;
  lvSweepTriangulator* core;
  lvArray2<lvTessVertexList, false> contours;
  lvTessVertexList points;
  lvArray2<lvTriangle, false> triangles;
  lvTessVertexList savedPoints;
  int mode;
  int contourCounter;
  bool outOfMemory;                 // an allocation failed since Begin: Finish yields nothing
  lvSweepSearches searches;         // tests only: see UseSearches
  lvArray2<int, false> enclosedBy;  // per contour: its enclosing rectangle, or -1
  // Working lists of TessellateGroup, kept so that groups reuse memory.
  lvTessList<lvTriangle> found;
  lvTessList<lvTessContour> records;
  lvTessList<const lvTessVertex*> recordVertices;
};

class TriangleStripper;

class lvStripTessellator final : public lvTessellator {
 public:
  lvStripTessellator();
  ~lvStripTessellator();

  void StripTriangles();
  int GetStripVertexCount() const;
  // Writes x, y of every strip vertex (2 x count numbers); returns the count.
  int CopyStripVertices(lvNumber* destination) const;

 private:
  lvArray2<lvVector2>* strip;
  TriangleStripper* stripper;  // kept so that strips reuse its storage
};

// Orientation of a contour: +1 counter-clockwise, -1 clockwise, 0 when it
// has fewer than 3 points or its lowest corner is flat.
int lvTessContourOrientation(const lvTessVertex* vertices, int count);

// step x round(value / step), rounding half away from zero, as the grid
// snapping of a group does.
lvNumber lvTessSnap(lvNumber value, lvNumber step);
