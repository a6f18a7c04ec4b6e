// The crossings of pass 1 found from the order of the segments along the
// sweep line, so that a segment is tested only against the segments next to
// it there: many segments whose boxes overlap cost n log n plus the
// crossings found, not the number of overlapping pairs.
//
// How to use (lvSweepTriangulator's pass 1 does this):
//   1. Reset(keep) before a group.
//   2. Optionally, at some event of x, Start(x, active, n, count, segments)
//      with the n segments found so far that may still meet later ones
//      (whose crossings with each other are all known already); `count`
//      segments exist so far. It stands for that x's Advance.
//   3. For every event from there, in sweep order: Advance(x, segments, out)
//      when its x is past the last one, then Add(index, segments, out) for
//      each new segment starting there (copies of a segment are left out).
//   Both append to `out` each crossing pair once, as two segment numbers;
//   every pair of segments that cross at a point inside both is appended
//   (pairs that only touch may be appended too), and false means the
//   storage could not grow.
//
// Terminology: the status is the list of the segments the sweep line cuts,
// from low y to high y, in the order just right of the line. Between two
// event x positions the order changes only where neighbours cross: two
// neighbours that close in on each other are queued under the x where their
// lines meet, and are swapped (a crossing found) once the sweep reaches an
// event at or past it. The swaps need not come in x order: each one undoes
// an inversion of the order at the next event, so the order there is
// reached whatever their sequence, and each crossing pair is swapped once.
// The queue's key is that x in double precision; whether it lies before,
// at or after an event is decided exactly. Vertical segments are not
// listed: they look up the listed segments between their ends.
#pragma once

#include <stdint.h>

#include "lvtesssweep.h"
#include "lvtesstreap.h"

struct lvCrossingNode {
  int left;
  int right;
  int parent;
  uint32_t priority;
};

class lvCrossingStatus : public lvTreap<lvCrossingNode, lvCrossingStatus> {
 public:
  lvCrossingStatus();
  void Reset(int keep);
  bool Start(int32_t x, const lvActiveSegment* active, int n, int count,
             const lvSweepSegment* segments);
  bool Advance(int32_t x, const lvSweepSegment* segments, lvTessList<int>& out);
  bool Add(int index, const lvSweepSegment* segments, lvTessList<int>& out);

 private:
  friend class lvTreap<lvCrossingNode, lvCrossingStatus>;
  struct Meeting {
    double x;  // where the two lines meet, near enough to order the queue
    int lower;
    int upper;
  };
  bool Recount(int) { return false; }
  bool GrowTo(int count);
  bool Insert(int index, const lvSweepSegment* segments);
  void List(int index, int lower, int upper);
  bool Look(int lower, int upper, const lvSweepSegment* segments);
  bool Resolve(int32_t x, const lvSweepSegment* segments, lvTessList<int>& out);
  bool RemoveEnded(int32_t x, const lvSweepSegment* segments);
  bool Cross(int index, const lvSweepSegment* segments, lvTessList<int>& out);
  bool Swap(int lower, int upper, const lvSweepSegment* segments);
  bool PushMeeting(const Meeting& m);
  Meeting PopMeeting();

  // Per segment: its neighbours in the status (-1 none), its node, whether
  // it is listed. Per node: the segment it holds (a swap exchanges these).
  lvTessList<int> below;
  lvTessList<int> above;
  lvTessList<int> nodeOf;
  lvTessList<int> held;
  lvTessList<char> listed;
  lvTessList<Meeting> meetings;  // min-heap by x
  lvTessList<Meeting> later;     // taken from the queue too early
  lvTessList<int> starting;      // the segments given to Start, in order
  lvEndOrder ends;               // the listed segments
};
