// The tessellator's sweep engine: turns one group of closed contours into
// triangles covering its interior under the even-odd or non-zero rule.
//
// How to use (the front end in lvtessellator does this once per attempt):
//   1. Reset(mode) with 0 for non-zero, 1 for even-odd.
//   2. AddVertex(previous, current, next, index, contour) for every vertex of
//      every contour; the edges of a contour are current -> next.
//   3. RunPass1(): 0 on success. Finds every crossing and snaps the edges
//      onto the 16.16 grid so that they only meet at end points.
//   4. RunPass2(triangles): true on success; appends the triangles.
//
// Terminology: a point is a raw 16.16 pair. Sweep order is increasing x, and
// for equal x decreasing y. An edge runs from its earlier end (start) to its
// later end; its winding is +1 when the contour runs the same way, else -1.
// Crossing the edge from below to above adds its winding to the winding
// number, which starts at 0 above everything.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvmemory.h"
#include "lvvecmat.h"

class lvSweepStatus;
class lvSegmentIntervals;
class lvHotPixelIndex;

// How the sweep finds what a new segment, pixel or event meets. Every choice
// gives the same triangles; only the time differs.
enum lvSweepSearches {
  // Plain scans while the sets are small, the indexes once they grow.
  kSearchesAdaptive,
  // Tests only: every active segment tried, every hot pixel in a segment's
  // x range scanned, every sweep-line edge walked, every event through the
  // heap.
  kSearchesLinear,
  // Tests only: the indexes from the start, however small the sets.
  kSearchesIndexed
};

// A list the sweep empties and refills all the time: an lvArray2 whose
// storage is kept when the list is emptied, so that events and attempts
// reuse memory instead of allocating afresh.
template <class T>
class lvTessList {
 public:
  lvTessList() : used(0) {}
  int Size() const { return used; }
  T* Data() { return items.Data(); }
  const T* Data() const { return items.Data(); }
  T& operator[](int i) { return items[i]; }
  const T& operator[](int i) const { return items[i]; }
  // False (list unchanged) when the storage could not grow.
  bool Append(const T& value) {
    if (used < items.Size()) {
      items[used++] = value;
      return true;
    }
    int before = items.Size();
    items.Append(value);
    if (items.Size() != before + 1)
      return false;
    ++used;
    return true;
  }
  void Clear() { used = 0; }
  void Truncate(int n) { used = n < used ? n : used; }
  // Gives the storage back when it grew past `keep` elements.
  void Release(int keep) {
    used = 0;
    if (items.Size() > keep)
      items.Clear();
  }

 private:
  lvArray2<T, false> items;
  int used;
};

// A contour vertex of the front end.
struct lvTessVertex {
  lvTessVertex() : x(lvNumber::Zero), y(lvNumber::Zero), contour(0), orientation(0) {}
  lvNumber x;
  lvNumber y;
  int contour;      // contour counter when the vertex was added
  int orientation;  // +1, -1 or 0: orientation of its contour
};

// A contour of one group as the sweep sees it: pointers into the front end's
// point list, valid for one attempt.
struct lvTessContour {
  int count;
  const lvTessVertex** vertices;
  int orientation;
  int index;
};

// One output triangle.
struct lvTriangle {
  lvVector2 v0;
  lvVector2 v1;
  lvVector2 v2;
};

struct lvSweepPoint {
  int32_t x;
  int32_t y;
  bool operator==(const lvSweepPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const lvSweepPoint& o) const { return x != o.x || y != o.y; }
};

inline bool lvEventPrecedes(const lvSweepPoint& a, const lvSweepPoint& b) {
  return a.x < b.x || (a.x == b.x && a.y > b.y);
}

// An edge starting at an event: its far end and winding; lists are linked by
// index into the engine's edge-end array (-1 ends a list).
struct lvEdgeEnd {
  lvSweepPoint farPoint;
  int winding;
  int next;
};

struct lvSweepEvent {
  lvSweepPoint point;
  int edges;  // first lvEdgeEnd of the edges starting here, or -1
  int value;  // vertex index for vertex events, -1 for crossings, 0 otherwise
};

typedef lvTessList<lvEdgeEnd> lvEdgeEndList;

// Events in sweep order. Events at exactly the same point are merged when
// popped. The events pushed before the first pop are sorted once, at that
// pop; later ones go through a binary min-heap (slots counted from 1). With
// `SortFirstEvents(false)` every event goes through the heap.
class lvEventQueue : public lvHeapObject {
 public:
  lvEventQueue();

  // False when the queue could not grow (nothing is added).
  bool Push(const lvSweepPoint& point, int value, int edges);
  // False when empty. Merges the edge lists of every event at the same point.
  bool Pop(lvSweepEvent* event, lvEdgeEndList& ends);
  void Reset();
  void SortFirstEvents(bool sort) { sortFirst = sort; }

 private:
  bool PushHeap(const lvSweepEvent& event);
  void SiftDown(int slot);
  // Takes the earliest event of the sorted ones and the heap; false if none.
  bool Take(lvSweepEvent* event);
  bool Next(lvSweepPoint* point) const;

  lvArray2<lvSweepEvent, false> entries;
  int count;                       // used heap slots + 1
  lvTessList<lvSweepEvent> first;  // the events pushed before the first pop
  int firstTaken;
  bool popping;  // a pop has happened since the reset
  bool sortFirst;
};

// A straight piece of the snapped arrangement, start before end in sweep order.
struct lvSweepSegment {
  lvSweepPoint p;
  lvSweepPoint q;
  int winding;
};

class lvSweepTriangulator : public lvHeapObject {
 public:
  lvSweepTriangulator();
  ~lvSweepTriangulator();
  bool IsValid() const { return queue && nextQueue && status && intervals && hotIndex; }

  void Reset(int mode);
  void AddVertex(const lvTessVertex& previous, const lvTessVertex& current,
                 const lvTessVertex& next, int index, const lvTessContour* contour);
  int RunPass1();
  bool RunPass2(lvTessList<lvTriangle>& triangles);

  // Tests only: see lvSweepSearches.
  void UseSearches(lvSweepSearches choice);

 private:
  bool PushEdge(lvEventQueue* target, const lvSweepPoint& from, const lvSweepPoint& to,
                int winding);
  bool CollectSegments();
  bool CollectSegmentsLinear();
  bool CrossActive(const lvSweepSegment& s);
  bool CrossOverlapping(const lvSweepSegment& s);
  bool TestAgainstActive(const lvSweepSegment& s, int index);
  bool UseIntervals();
  bool Activate(int index);
  void Retire(int index);
  void PruneEnded(int32_t x);
  bool AddCrossing(const lvSweepSegment& s, const lvSweepSegment& t);
  void NearPixels(const lvSweepSegment& s, int* first, int* end) const;
  bool ScanPixels(const lvSweepSegment& s, int first, int end);
  bool CellsOnSegment(const lvSweepSegment& s);
  bool SnapSegment(const lvSweepSegment& s);

  lvEventQueue* queue;
  lvEventQueue* nextQueue;
  int eventsDone;
  int error;
  int mode;
  lvEdgeEndList edgeEnds;
  lvTessList<lvSweepSegment> segments;
  lvTessList<lvSweepPoint> hotPixels;
  lvTessList<lvSweepPoint> scratchPixels;
  // Pass 1's active segments (those not yet ended): a list, in which
  // `activeSlot` finds each segment (-1 when not listed), or once many are
  // active the interval tree, which finds those whose y range meets a new
  // segment's. Then a min-heap of them by end x for pruning, and an index of
  // the segments seen so far by their end points (copies of one segment
  // cross exactly what the first copy crosses, so only that one is tested).
  lvTessList<int> active;
  lvTessList<int> activeSlot;
  lvSegmentIntervals* intervals;
  bool intervalsInUse;
  lvTessList<int> endHeap;
  lvTessList<int> segmentIndex;  // open addressing: segment + 1, 0 empty
  lvTessList<int> candidates;
  // The hot pixels by place, built when a segment first needs it.
  lvHotPixelIndex* hotIndex;
  bool hotIndexBuilt;
  lvSweepSearches searches;
  lvSweepStatus* status;
};
