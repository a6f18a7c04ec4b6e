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
class lvCrossingStatus;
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
  // Unchecked: the sweep's indices come from its own lists, never from a
  // caller.
  T& operator[](int i) { return items.Data()[i]; }
  const T& operator[](int i) const { return items.Data()[i]; }
  // False (list unchanged) when the storage could not grow.
  bool Append(const T& value) {
    if (used < items.Size()) {
      items.Data()[used++] = value;
      return true;
    }
    return AppendGrowing(value);
  }
  // Makes the list `count` copies of the value; false (list unchanged) when
  // the storage could not grow.
  bool Fill(int count, const T& value) {
    if (items.Size() < count) {
      items.resize(count);
      if (items.Size() < count)
        return false;
    }
    T* slots = items.Data();
    for (int i = 0; i < count; ++i)
      slots[i] = value;
    used = count;
    return true;
  }
  void Clear() { used = 0; }
  void Truncate(int n) { used = n < used ? n : used; }
  void Swap(lvTessList& other) {
    items.Swap(other.items);
    int mine = used;
    used = other.used;
    other.used = mine;
  }
  // Gives the storage back when it grew past `keep` elements.
  void Release(int keep) {
    used = 0;
    if (items.Size() > keep)
      items.Clear();
  }

 private:
  bool AppendGrowing(const T& value);

  lvArray2<T, false> items;
  int used;
};

// The storage doubles, so that a long list is moved only a few times.
template <class T>
bool lvTessList<T>::AppendGrowing(const T& value) {
  const int64_t grown = items.Size() < 8 ? 8 : 2 * static_cast<int64_t>(items.Size());
  if (grown > INT32_MAX / 4)
    return false;
  items.resize(static_cast<int>(grown));
  if (items.Size() != grown)
    return false;
  items.Data()[used++] = value;
  return true;
}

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
// popped. Events come from three sources:
//   - when the points where events can happen are known (UsePoints), one
//     slot per point, visited in sweep order: an event there is chained into
//     its slot while the slot is still ahead;
//   - else the events pushed before the first pop, sorted once at that pop;
//   - the rest through a binary min-heap (slots counted from 1).
// With `SortFirstEvents(false)` every event goes through the heap.
class lvEventQueue : public lvHeapObject {
 public:
  lvEventQueue();

  // False when the queue could not grow (nothing is added).
  bool Push(const lvSweepPoint& point, int value, int edges, lvEdgeEndList& ends);
  // The same at point number `place` of UsePoints.
  bool PushAt(int place, int edges, lvEdgeEndList& ends);
  // False when empty. Merges the edge lists of every event at the same point.
  bool Pop(lvSweepEvent* event, lvEdgeEndList& ends);
  void Reset();
  void SortFirstEvents(bool sort) { sortFirst = sort; }
  // From now until the reset, events at these points (sorted by x, then y,
  // unique; they must stay in place) go into the points' slots. False when
  // the slots could not be made.
  bool UsePoints(const lvSweepPoint* points, int count);

 private:
  bool PushHeap(const lvSweepEvent& event);
  bool PushSlot(const lvSweepPoint& point, int edges, lvEdgeEndList& ends);
  bool ChainIntoSlot(int place, int edges, lvEdgeEndList& ends);
  void SiftDown(int slot);
  void SkipEmptySlots();
  // Takes the earliest event of all sources; false if none.
  bool Take(lvSweepEvent* event);
  bool Next(lvSweepPoint* point);
  void SortFirst();

  lvArray2<lvSweepEvent, false> entries;
  int count;                       // used heap slots + 1
  lvTessList<lvSweepEvent> first;  // the events pushed before the first pop
  lvTessList<lvSweepEvent> sortScratch;
  int firstTaken;
  bool popping;  // a pop has happened since the reset
  bool sortFirst;
  // Point slots: each holds -2 (no event), -1 (an event without edges) or
  // the first of the edges starting there. The cursor is the slot visited
  // next (-1 past the last); its points share x over [groupStart, groupEnd),
  // which is visited from the end down (sweep order takes y downwards).
  const lvSweepPoint* points;
  int pointCount;
  lvTessList<int> slots;
  int cursor;
  int groupStart;
  int groupEnd;
  // What Next found last, while nothing has been pushed or taken since.
  bool peeked;
  bool peekFound;
  lvSweepPoint peekPoint;
};

// A straight piece of the snapped arrangement, start before end in sweep order.
struct lvSweepSegment {
  lvSweepPoint p;
  lvSweepPoint q;
  int winding;
};

// Segment numbers by the x of their end, smallest first: a binary min-heap.
class lvEndOrder {
 public:
  int Size() const { return heap.Size(); }
  int Top() const { return heap[0]; }
  // False when the heap could not grow.
  bool Push(int index, const lvSweepSegment* segments);
  void Pop(const lvSweepSegment* segments);
  void Release(int keep) { heap.Release(keep); }

 private:
  lvTessList<int> heap;
};

// A hot pixel and its place in the list of hot pixels.
struct lvPlacedPixel {
  lvSweepPoint point;
  int place;
};

// A listed active segment of pass 1 with its y range, kept together so that
// scanning the list reads no segment that cannot meet.
struct lvActiveSegment {
  int32_t low;
  int32_t high;
  int index;
};

class lvSweepTriangulator : public lvHeapObject {
 public:
  lvSweepTriangulator();
  ~lvSweepTriangulator();
  bool IsValid() const { return queue && nextQueue && status && hotIndex && crossings; }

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
  bool PushPiece(int from, int to, int winding);
  bool CollectSegments();
  bool CollectSegmentsLinear();
  bool IsCopy(const lvSweepSegment& s, int index, int first, bool indexed, bool* copy);
  bool CrossActive(const lvSweepSegment& s);
  bool FindOrIndex(const lvSweepSegment& s, int index, bool* copy);
  bool AddStartingSegments(const lvSweepEvent& event, bool byOrder);
  bool ListActive(int index);
  bool Activate(int index);
  void Retire(int index);
  void PruneEnded(int32_t x);
  bool AddCrossing(const lvSweepSegment& s, const lvSweepSegment& t);
  void NearPixels(const lvSweepSegment& s, int* first, int* end);
  template <class List>
  bool ScanPixels(const lvSweepSegment& s, int first, int end, const List& list);
  bool NearRows(const lvSweepSegment& s, int* first, int* end);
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
  lvTessList<lvSweepPoint> hotScratch;  // the other half of their sort
  lvTessList<int> scratchCells;         // hot pixels (places in hotPixels) on one segment
  // Pass 1's active segments (those not yet ended) in small groups: a list,
  // in which `activeSlot` finds each segment (-1 when not listed), and the
  // same by end x for pruning. Then an index of the segments seen so far by
  // their end points (copies of one segment cross exactly what the first
  // copy crosses, so only that one is tested).
  lvTessList<lvActiveSegment> active;
  lvTessList<int> activeSlot;
  lvEndOrder endHeap;
  lvTessList<int> segmentIndex;  // open addressing: segment + 1, 0 empty
  // Large groups find their crossings from the order along the sweep line
  // instead; `crossed` holds the pairs found at one event.
  lvCrossingStatus* crossings;
  lvTessList<int> crossed;
  // The hot pixels by place, built when a segment first needs it.
  lvHotPixelIndex* hotIndex;
  bool hotIndexBuilt;
  lvTessList<lvPlacedPixel> hotByY;  // the hot pixels by y, when first needed
  bool hotByYBuilt;
  int nearCursor;  // the first hot pixel near the segment snapped last
  lvSweepSearches searches;
  lvSweepStatus* status;
};
