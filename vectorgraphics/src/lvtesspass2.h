// The sweep line of pass 2 and the triangulation of its regions.
//
// How to use (lvSweepTriangulator::RunPass2 does this):
//   1. Reset(mode) before a group.
//   2. HandleEvent(...) for every event of the snapped arrangement, in sweep
//      order; false means the arrangement was inconsistent and the attempt
//      must be given up.
//
// Terminology: the sweep line holds the active edges from top (high y) to
// bottom, between two sentinels. Every edge knows the winding number just
// below it; its fill state says where filled area lies: 0 on neither side,
// 1 below only (a top boundary), 2 above only (a bottom boundary), 3 on both
// sides (an interior edge). Consecutive boundaries enclose a region that is
// monotone in x. Each region keeps one chain of vertices still waiting for
// triangles, linked from its newest vertex on the upper side (`upper`)
// through older ones to its newest vertex on the lower side (`lower`); read
// in that order the chain runs counter-clockwise, so filled area is on its
// left. A vertex whose turn is convex is cut off as a triangle.
#pragma once

#include "lvtessstatustree.h"
#include "lvtesssweep.h"
#include "lvtesswide.h"

struct lvActiveEdge {
  lvSweepPoint p;  // start (earlier in sweep order)
  lvSweepPoint q;  // end
  int winding;
  int windBelow;  // winding number just below the edge
  int state;
  int region;  // the region this edge bounds (states 1 and 2), else -1
  int prev;
  int next;
};

struct lvChainVertex {
  lvSweepPoint point;
  int prev;
  int next;
};

struct lvRegion {
  int upper;   // newest chain vertex on the upper side
  int lower;   // newest chain vertex on the lower side
  int newest;  // the vertex added last (an end, or the joint of a merge)
  int top;     // top boundary edge
  int bottom;  // bottom boundary edge
};

class lvSweepStatus : public lvHeapObject {
 public:
  lvSweepStatus();
  void Reset(int mode);
  bool HandleEvent(const lvSweepEvent& event, lvEdgeEndList& ends, lvEventQueue* queue,
                   lvTessList<lvTriangle>& triangles);
  // Tests only: see lvSweepSearches.
  void UseSearches(lvSweepSearches choice) { searches = choice; }

 private:
  enum { kHead = 0, kTail = 1 };

  bool Filled(int winding) const { return mode == 1 ? (winding & 1) != 0 : winding != 0; }
  int Side(int edge, const lvSweepPoint& point) const {
    const lvActiveEdge& e = edges[edge];
    return lvOrient(e.p.x, e.p.y, e.q.x, e.q.y, point.x, point.y);
  }
  // Side(edge, point) < 0: the point lies below the edge. An edge ending at
  // the point has it on its line, without the test.
  bool Below(int edge, const lvSweepPoint& point) const {
    return edges[edge].q != point && Side(edge, point) < 0;
  }
  int LocateLinear(const lvSweepPoint& point, int* lastBoundary) const;
  int LocateFromHint(const lvSweepPoint& point) const;
  int Locate(const lvSweepPoint& point) const;
  int LastBoundaryAbove(int above) const;
  void IndexLine();
  void IndexStarts();
  int NewEdge();
  void Unlink(int edge);
  int NewVertex(const lvSweepPoint& point);
  int NewRegion(int vertex);
  bool GatherStarts(int list, const lvEdgeEndList& ends);
  bool SortStarts(const lvSweepPoint& point);
  bool InsertStarts(const lvSweepPoint& point, int above, lvEdgeEndList& ends, lvEventQueue* queue);
  bool Emit(const lvSweepPoint& a, const lvSweepPoint& b, const lvSweepPoint& c);
  bool EmitTurn(const lvSweepPoint& a, const lvSweepPoint& b, const lvSweepPoint& c);
  bool AddLower(int region, const lvSweepPoint& point);
  bool AddUpper(int region, const lvSweepPoint& point);
  bool Close(int region, const lvSweepPoint& point);
  int Split(int region, const lvSweepPoint& point);
  void Merge(int upperRegion, int lowerRegion);

  int mode;
  lvTessList<lvActiveEdge> edges;  // slots 0 and 1 are the sentinels
  lvTessList<int> freeEdges;
  lvTessList<lvChainVertex> vertices;
  lvTessList<lvRegion> regions;
  lvTessList<int> touching;
  lvTessList<int> endedStates;
  lvTessList<int> endedRegions;
  lvTessList<int> started;
  lvTessList<lvEdgeEnd> starts;
  lvTessList<lvEdgeEnd> sortScratch;
  lvTessList<lvTriangle>* output;
  // The line's edges in order, once the line has held many (see Reset).
  lvStatusTree order;
  bool ordered;
  int lineEdges;  // edges on the line
  int hint;       // an edge on the line next to the last event (or kHead)
  lvSweepSearches searches;
  bool failed;
};
