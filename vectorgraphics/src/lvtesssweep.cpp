// Event queue and pass 1 of the sweep engine: crossings and grid snapping.
//
// Pass 1 makes the edges of a group meet only at end points. It sweeps the
// vertex events once, testing every new edge against the edges it can meet
// (in a small group every edge whose x and y ranges meet its own, in a large
// one its neighbours along the sweep line, see lvtesscrossings.h), and records the raw-grid cell
// ("hot pixel") of every vertex and every crossing. Each edge is then replaced by the chain of
// centres of the hot pixels it passes through, in order along the edge. Rounding every crossing
// this way moves no edge by more than one raw unit, and the rounded pieces cannot cross each other:
// they meet at hot-pixel centres or run on top of each other, which pass 2 merges.
#include "lvtesssweep.h"

#include <math.h>

#include <algorithm>

#include "lvtesscrossings.h"
#include "lvtesshotpixels.h"
#include "lvtesspass2.h"
#include "lvtesswide.h"

namespace {

const int kQueueStartSlots = 64;
const int kQueueKeptSlots = 128;

// Appends and reports whether the array really grew.
template <class T>
bool AppendChecked(lvTessList<T>& list, const T& value) {
  return list.Append(value);
}

const int kKeptElements = 4096;

// The adaptive searches: a segment with more hot pixels than kScannedPixels
// in its x range finds its cells through the pixel index.
// Events with more segments starting than this find copies among them
// through the segment index, others by comparing them.
const int kComparedCopies = 8;
// Once this many segments are active, pass 1 finds the crossings of the
// rest from the order along the sweep line.
const int kOrderedFrom = 48;
const int kScannedPixels = 192;

bool PixelLess(const lvSweepPoint& a, const lvSweepPoint& b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// PixelLess as one unsigned number: x upwards, then y upwards.
uint64_t PixelKey(const lvSweepPoint& p) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p.x) ^ 0x80000000u) << 32) |
         (static_cast<uint32_t>(p.y) ^ 0x80000000u);
}

struct ByPixel {
  bool operator()(const lvSweepPoint& a, const lvSweepPoint& b) const { return PixelLess(a, b); }
};

int32_t ClampToWord(double v) {
  if (v >= 2147483647.0)
    return INT32_MAX;
  if (v <= -2147483648.0)
    return INT32_MIN;
  return static_cast<int32_t>(llround(v));
}

// Orders the hot pixels of one segment along its direction (exactly).
// (The order of projections onto the direction d: a before b when
// (a - b) . d < 0.)
struct AlongSegment {
  const lvSweepPoint* hot;
  int64_t dx, dy;
  bool operator()(int i, int j) const {
    const lvSweepPoint& a = hot[i];
    const lvSweepPoint& b = hot[j];
    int c = lvProductDifferenceSign(static_cast<int64_t>(a.x) - b.x, dx,
                                    static_cast<int64_t>(b.y) - a.y, dy);
    return c < 0 || (c == 0 && PixelLess(a, b));
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Event queue

lvEventQueue::lvEventQueue()
    : count(1),
      firstTaken(0),
      popping(false),
      sortFirst(true),
      points(NULL),
      pointCount(0),
      cursor(-1),
      groupStart(0),
      groupEnd(0),
      peeked(false),
      peekFound(false) {
  peekPoint.x = peekPoint.y = 0;
  entries.Resize(kQueueStartSlots);
}

bool lvEventQueue::Push(const lvSweepPoint& point, int value, int edges, lvEdgeEndList& ends) {
  peeked = false;
  if (points && PushSlot(point, edges, ends))
    return true;
  lvSweepEvent fresh;
  fresh.point = point;
  fresh.value = value;
  fresh.edges = edges;
  if (sortFirst && !popping && !points)
    return first.Append(fresh);
  return PushHeap(fresh);
}

bool lvEventQueue::UsePoints(const lvSweepPoint* sorted, int n) {
  if (!slots.Fill(n, -2))
    return false;
  points = sorted;
  pointCount = n;
  peeked = false;
  // The first group of equal x, visited from its end.
  groupStart = 0;
  groupEnd = 0;
  while (groupEnd < n && sorted[groupEnd].x == sorted[0].x)
    ++groupEnd;
  cursor = groupEnd - 1;
  return true;
}

// Chains the edges into the point's slot; false when the point has no slot
// or its slot is behind the cursor (the heap takes the event then).
bool lvEventQueue::PushSlot(const lvSweepPoint& point, int edges, lvEdgeEndList& ends) {
  if (cursor < 0 || lvEventPrecedes(point, points[cursor]))
    return false;
  const lvSweepPoint* at = std::lower_bound(points, points + pointCount, point, ByPixel());
  if (at == points + pointCount || *at != point)
    return false;
  return ChainIntoSlot(static_cast<int>(at - points), edges, ends);
}

bool lvEventQueue::PushAt(int place, int edges, lvEdgeEndList& ends) {
  peeked = false;
  if (cursor >= 0 && !lvEventPrecedes(points[place], points[cursor]))
    return ChainIntoSlot(place, edges, ends);
  return Push(points[place], 0, edges, ends);
}

bool lvEventQueue::ChainIntoSlot(int place, int edges, lvEdgeEndList& ends) {
  int& slot = slots[place];
  if (edges >= 0) {
    // The new list goes in front of what the slot holds.
    int tail = edges;
    while (ends[tail].next >= 0)
      tail = ends[tail].next;
    ends[tail].next = slot >= 0 ? slot : -1;
    slot = edges;
  } else if (slot == -2) {
    slot = -1;
  }
  return true;
}

// Moves the cursor to the next slot holding an event.
void lvEventQueue::SkipEmptySlots() {
  while (cursor >= 0 && slots[cursor] == -2) {
    if (cursor > groupStart) {
      --cursor;
    } else if (groupEnd < pointCount) {
      groupStart = groupEnd;
      while (groupEnd < pointCount && points[groupEnd].x == points[groupStart].x)
        ++groupEnd;
      cursor = groupEnd - 1;
    } else {
      cursor = -1;
    }
  }
}

bool lvEventQueue::PushHeap(const lvSweepEvent& fresh) {
  if (count >= entries.Size()) {
    int64_t doubled = static_cast<int64_t>(entries.Size()) * 2;
    if (doubled < 2)
      doubled = 2;
    if (doubled > INT32_MAX / 2) {
      lvDebugMessage(1, "ERROR: lvArray2<T>::Resize(%d) - negative size invalid",
                     static_cast<int>(static_cast<uint32_t>(doubled)));
      return false;
    }
    entries.Resize(static_cast<int>(doubled));
    if (count >= entries.Size())
      return false;
  }
  lvSweepEvent* slots = entries.Data();
  // Parents that come after the new event move down into the hole; the
  // event is written once where the hole stops.
  int slot = count++;
  while (slot > 1 && lvEventPrecedes(fresh.point, slots[slot / 2].point)) {
    slots[slot] = slots[slot / 2];
    slot /= 2;
  }
  slots[slot] = fresh;
  return true;
}

void lvEventQueue::SiftDown(int slot) {
  lvSweepEvent* slots = entries.Data();
  const lvSweepEvent sinking = slots[slot];
  for (;;) {
    int child = slot * 2;
    if (child >= count)
      break;
    if (child + 1 < count && lvEventPrecedes(slots[child + 1].point, slots[child].point))
      ++child;
    if (!lvEventPrecedes(slots[child].point, sinking.point))
      break;
    slots[slot] = slots[child];
    slot = child;
  }
  slots[slot] = sinking;
}

namespace {

// Sweep order as one unsigned number: x upwards, then y downwards.
uint64_t SweepKey(const lvSweepPoint& p) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p.x) ^ 0x80000000u) << 32) |
         (~static_cast<uint32_t>(p.y) ^ 0x80000000u);
}

struct EventOrder {
  bool operator()(const lvSweepEvent& a, const lvSweepEvent& b) const {
    return SweepKey(a.point) < SweepKey(b.point);
  }
};

// Below this many items a comparison sort is quicker than sorting by bytes:
// events (whose keys share most bytes), hot pixels (whose crossings make
// every byte differ).
const int kRadixSortedFrom = 64;
const int kRadixSortedPixelsFrom = 4096;

// Sorts `list` by the 64-bit keys `key` gives, a byte at a time from the
// lowest, through `scratch` (which must hold as many items). Bytes every key
// shares are skipped: grid points leave most of them alike. Items with equal
// keys keep their order.
template <class T, class Key>
void SortByKeyBytes(lvTessList<T>& list, lvTessList<T>& scratch, Key key) {
  const int n = list.Size();
  if (n < 2)
    return;
  const uint64_t key0 = key(list[0]);
  uint64_t differ = 0;
  for (int i = 1; i < n; ++i)
    differ |= key(list[i]) ^ key0;
  for (int shift = 0; shift < 64; shift += 8) {
    if (((differ >> shift) & 0xFF) == 0)
      continue;
    const T* from = list.Data();
    T* to = scratch.Data();
    uint32_t place[256] = {};
    for (int i = 0; i < n; ++i)
      ++place[(key(from[i]) >> shift) & 0xFF];
    uint32_t start = 0;
    for (int d = 0; d < 256; ++d) {
      const uint32_t c = place[d];
      place[d] = start;
      start += c;
    }
    for (int i = 0; i < n; ++i)
      to[place[(key(from[i]) >> shift) & 0xFF]++] = from[i];
    list.Swap(scratch);
  }
}

uint64_t EventKey(const lvSweepEvent& e) {
  return SweepKey(e.point);
}

}  // namespace

// Sorts the events pushed before the first pop into sweep order; events at
// the same point may end up in either order, the pop merges them.
void lvEventQueue::SortFirst() {
  const int n = first.Size();
  if (n < kRadixSortedFrom || !sortScratch.Fill(n, first[0]))
    std::sort(first.Data(), first.Data() + n, EventOrder());
  else
    SortByKeyBytes(first, sortScratch, EventKey);
}

// The earliest event's point; kept until the queue changes, since every pop
// looks at the next event twice (to take it, and to see whether the one
// after shares its point).
bool lvEventQueue::Next(lvSweepPoint* point) {
  if (peeked) {
    *point = peekPoint;
    return peekFound;
  }
  SkipEmptySlots();
  bool found = false;
  if (cursor >= 0) {
    *point = points[cursor];
    found = true;
  }
  if (firstTaken < first.Size() && (!found || lvEventPrecedes(first[firstTaken].point, *point))) {
    *point = first[firstTaken].point;
    found = true;
  }
  if (count >= 2 && (!found || lvEventPrecedes(entries[1].point, *point))) {
    *point = entries[1].point;
    found = true;
  }
  peeked = true;
  peekFound = found;
  if (found)
    peekPoint = *point;
  return found;
}

bool lvEventQueue::Take(lvSweepEvent* event) {
  lvSweepPoint next;
  if (!Next(&next))
    return false;
  peeked = false;
  // Ties go to the slots, then the sorted events, then the heap.
  if (cursor >= 0 && points[cursor] == next) {
    event->point = next;
    event->value = 0;
    event->edges = slots[cursor];
    slots[cursor] = -2;
    return true;
  }
  if (firstTaken < first.Size() && first[firstTaken].point == next) {
    *event = first[firstTaken++];
    return true;
  }
  lvSweepEvent* heap = entries.Data();
  *event = heap[1];
  heap[1] = heap[--count];
  SiftDown(1);
  return true;
}

bool lvEventQueue::Pop(lvSweepEvent* event, lvEdgeEndList& ends) {
  if (!popping) {
    popping = true;
    peeked = false;
    SortFirst();
  }
  if (!Take(event))
    return false;
  lvSweepPoint next;
  while (Next(&next) && next == event->point) {
    // Same point: chain the other list in front of ours.
    lvSweepEvent same;
    Take(&same);
    int other = same.edges;
    if (other >= 0) {
      int tail = other;
      while (ends[tail].next >= 0)
        tail = ends[tail].next;
      ends[tail].next = event->edges;
      event->edges = other;
    }
  }
  return true;
}

void lvEventQueue::Reset() {
  if (entries.Size() > kQueueKeptSlots)
    entries.Resize(kQueueKeptSlots);
  count = 1;
  first.Release(kKeptElements);
  sortScratch.Release(kKeptElements);
  firstTaken = 0;
  popping = false;
  points = NULL;
  pointCount = 0;
  slots.Release(kKeptElements);
  cursor = -1;
  peeked = false;
}

// ---------------------------------------------------------------------------
// Engine

lvSweepTriangulator::lvSweepTriangulator()
    : queue(new lvEventQueue()),
      nextQueue(new lvEventQueue()),
      eventsDone(0),
      error(0),
      mode(-1),
      crossings(new lvCrossingStatus()),
      hotIndex(new lvHotPixelIndex()),
      hotIndexBuilt(false),
      hotByYBuilt(false),
      nearCursor(0),
      searches(kSearchesAdaptive),
      status(new lvSweepStatus()) {}

void lvSweepTriangulator::UseSearches(lvSweepSearches choice) {
  searches = choice;
  // The plain form pushes every event through the heap.
  if (queue)
    queue->SortFirstEvents(choice != kSearchesLinear);
  if (nextQueue)
    nextQueue->SortFirstEvents(choice != kSearchesLinear);
  if (status)
    status->UseSearches(choice);
}

lvSweepTriangulator::~lvSweepTriangulator() {
  delete queue;
  delete nextQueue;
  delete hotIndex;
  delete crossings;
  delete status;
}

void lvSweepTriangulator::Reset(int newMode) {
  if (queue)
    queue->Reset();
  if (nextQueue)
    nextQueue->Reset();
  if (status)
    status->Reset(newMode);
  eventsDone = 0;
  error = 0;
  mode = newMode;
  edgeEnds.Release(kKeptElements);
  segments.Release(kKeptElements);
  hotPixels.Release(kKeptElements);
  hotScratch.Release(kKeptElements);
  scratchCells.Release(kKeptElements);
  active.Release(kKeptElements);
  activeSlot.Release(kKeptElements);
  endHeap.Release(kKeptElements);
  segmentIndex.Release(kKeptElements);
  if (crossings)
    crossings->Reset(kKeptElements);
  crossed.Release(kKeptElements);
  hotByY.Release(kKeptElements);
  if (hotIndex)
    hotIndex->Release(kKeptElements);
}

namespace {

// The edge from `from` to `to` as seen from its earlier end; true when that
// end is `to`.
bool EdgeFromEarlierEnd(const lvSweepPoint& from, const lvSweepPoint& to, int winding,
                        lvEdgeEnd* end) {
  bool reversed = lvEventPrecedes(to, from);
  end->farPoint = reversed ? from : to;
  end->winding = reversed ? -winding : winding;
  end->next = -1;
  return reversed;
}

}  // namespace

bool lvSweepTriangulator::PushEdge(lvEventQueue* target, const lvSweepPoint& from,
                                   const lvSweepPoint& to, int winding) {
  if (from == to)
    return true;
  lvEdgeEnd end;
  const lvSweepPoint start = EdgeFromEarlierEnd(from, to, winding, &end) ? to : from;
  if (!AppendChecked(edgeEnds, end))
    return false;
  // The far end is an event too, so that the edge is taken off there.
  return target->Push(start, 0, edgeEnds.Size() - 1, edgeEnds) &&
         target->Push(end.farPoint, 0, -1, edgeEnds);
}

// The same for a snapped piece between hot pixels `from` and `to`, pushed
// into the next queue's slots.
bool lvSweepTriangulator::PushPiece(int from, int to, int winding) {
  const lvSweepPoint* hot = hotPixels.Data();
  lvEdgeEnd end;
  bool reversed = EdgeFromEarlierEnd(hot[from], hot[to], winding, &end);
  if (!AppendChecked(edgeEnds, end))
    return false;
  return nextQueue->PushAt(reversed ? to : from, edgeEnds.Size() - 1, edgeEnds) &&
         nextQueue->PushAt(reversed ? from : to, -1, edgeEnds);
}

void lvSweepTriangulator::AddVertex(const lvTessVertex& previous, const lvTessVertex& current,
                                    const lvTessVertex& next, int index,
                                    const lvTessContour* contour) {
  (void)contour;
  if (!IsValid()) {
    error = 1;
    return;
  }
  lvSweepPoint here = {current.x.Raw(), current.y.Raw()};
  lvSweepPoint ahead = {next.x.Raw(), next.y.Raw()};
  lvSweepPoint behind = {previous.x.Raw(), previous.y.Raw()};
  int list = -1;
  // The contour runs previous -> current -> next.
  const lvSweepPoint* neighbours[2] = {&behind, &ahead};
  const int windings[2] = {-1, 1};
  for (int k = 0; k < 2; ++k) {
    if (!lvEventPrecedes(here, *neighbours[k]))
      continue;
    lvEdgeEnd end = {*neighbours[k], windings[k], list};
    if (!AppendChecked(edgeEnds, end)) {
      error = 1;
      return;
    }
    list = edgeEnds.Size() - 1;
  }
  if (!queue->Push(here, index, list, edgeEnds))
    error = 1;
}

bool lvSweepTriangulator::AddCrossing(const lvSweepSegment& s, const lvSweepSegment& t) {
  int o1 = lvOrient(s.p.x, s.p.y, s.q.x, s.q.y, t.p.x, t.p.y);
  int o2 = lvOrient(s.p.x, s.p.y, s.q.x, s.q.y, t.q.x, t.q.y);
  if (o1 * o2 >= 0)
    return true;
  int o3 = lvOrient(t.p.x, t.p.y, t.q.x, t.q.y, s.p.x, s.p.y);
  int o4 = lvOrient(t.p.x, t.p.y, t.q.x, t.q.y, s.q.x, s.q.y);
  if (o3 * o4 >= 0)
    return true;
  // Proper crossing: X = s.p + u (s.q - s.p), u = ((t.p - s.p) x dt) / (ds x dt).
  int64_t sdx = static_cast<int64_t>(s.q.x) - s.p.x, sdy = static_cast<int64_t>(s.q.y) - s.p.y;
  int64_t tdx = static_cast<int64_t>(t.q.x) - t.p.x, tdy = static_cast<int64_t>(t.q.y) - t.p.y;
  int64_t ex = static_cast<int64_t>(t.p.x) - s.p.x, ey = static_cast<int64_t>(t.p.y) - s.p.y;
  double den = lvWideToDouble(lvWideSub(lvWideMul(sdx, tdy), lvWideMul(sdy, tdx)));
  double num = lvWideToDouble(lvWideSub(lvWideMul(ex, tdy), lvWideMul(ey, tdx)));
  double u = num / den;
  lvSweepPoint x = {ClampToWord(s.p.x + static_cast<double>(sdx) * u),
                    ClampToWord(s.p.y + static_cast<double>(sdy) * u)};
  // The rounded point must be a cell both edges pass through; near a cell
  // border the nearest one can be a neighbour.
  lvSweepPoint best = x;
  bool found = lvTouchesCell(s.p, s.q, x) && lvTouchesCell(t.p, t.q, x);
  for (int k = 0; k < 9 && !found; ++k) {
    int64_t cx = static_cast<int64_t>(x.x) + (k % 3) - 1;
    int64_t cy = static_cast<int64_t>(x.y) + (k / 3) - 1;
    if (k == 4 || cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX)
      continue;
    lvSweepPoint c = {static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
    if (lvTouchesCell(s.p, s.q, c) && lvTouchesCell(t.p, t.q, c)) {
      best = c;
      found = true;
    }
  }
  return AppendChecked(hotPixels, best);
}

// Records the crossings of the new segment with every active segment whose
// y range meets its own.
bool lvSweepTriangulator::CrossActive(const lvSweepSegment& s) {
  const int32_t sy0 = std::min(s.p.y, s.q.y), sy1 = std::max(s.p.y, s.q.y);
  const lvActiveSegment* listed = active.Data();
  for (int i = 0, n = active.Size(); i < n; ++i) {
    if (listed[i].high < sy0 || listed[i].low > sy1)
      continue;
    if (!AddCrossing(s, segments[listed[i].index]))
      return false;
  }
  return true;
}

// Lists the segment as active with its y range.
bool lvSweepTriangulator::ListActive(int index) {
  const lvSweepSegment& s = segments[index];
  const lvActiveSegment listed = {std::min(s.p.y, s.q.y), std::max(s.p.y, s.q.y), index};
  return AppendChecked(active, listed);
}

// The reference form: every event scans the whole active list.
bool lvSweepTriangulator::CollectSegmentsLinear() {
  lvSweepEvent event;
  while (queue->Pop(&event, edgeEnds)) {
    ++eventsDone;
    if (!AppendChecked(hotPixels, event.point))
      return false;
    // Edges that ended left of this x can meet nothing from here on.
    for (int i = 0; i < active.Size();) {
      if (segments[active[i].index].q.x < event.point.x) {
        active[i] = active[active.Size() - 1];
        active.Truncate(active.Size() - 1);
      } else {
        ++i;
      }
    }
    for (int e = event.edges; e >= 0; e = edgeEnds[e].next) {
      lvSweepSegment s = {event.point, edgeEnds[e].farPoint, edgeEnds[e].winding};
      if (!CrossActive(s) || !AppendChecked(segments, s) || !ListActive(segments.Size() - 1))
        return false;
    }
  }
  return true;
}

bool lvSweepTriangulator::Activate(int index) {
  if (!ListActive(index))
    return false;
  activeSlot[index] = active.Size() - 1;
  return endHeap.Push(index, segments.Data());
}

// Takes an active segment out of the list; the last one fills its place.
void lvSweepTriangulator::Retire(int index) {
  int slot = activeSlot[index];
  const lvActiveSegment last = active[active.Size() - 1];
  active[slot] = last;
  activeSlot[last.index] = slot;
  active.Truncate(active.Size() - 1);
  activeSlot[index] = -1;
}

// Segments that ended left of x can meet nothing from here on.
void lvSweepTriangulator::PruneEnded(int32_t x) {
  while (endHeap.Size() > 0 && segments[endHeap.Top()].q.x < x) {
    Retire(endHeap.Top());
    endHeap.Pop(segments.Data());
  }
}

namespace {

uint32_t SegmentHash(const lvSweepSegment& s) {
  uint32_t h = 2166136261u;
  const int32_t words[4] = {s.p.x, s.p.y, s.q.x, s.q.y};
  for (int i = 0; i < 4; ++i) {
    h ^= static_cast<uint32_t>(words[i]);
    h *= 16777619u;
    h ^= h >> 13;
  }
  return h;
}

bool SameSegment(const lvSweepSegment& a, const lvSweepSegment& b) {
  return a.p == b.p && a.q == b.q;
}

}  // namespace

// Looks the segment (number `index`) up in the index of segments by end
// points, adding it when it is new; *copy tells whether it was there.
bool lvSweepTriangulator::FindOrIndex(const lvSweepSegment& s, int index, bool* copy) {
  if ((segments.Size() + 1) * 2 > segmentIndex.Size()) {
    // Grow the index to twice the segments it may hold, rebuilding it.
    int size = segmentIndex.Size() < 64 ? 64 : segmentIndex.Size();
    while (size < (segments.Size() + 1) * 4)
      size *= 2;
    if (!segmentIndex.Fill(size, 0))
      return false;
    uint32_t mask = static_cast<uint32_t>(size - 1);
    for (int i = 0; i < index; ++i) {
      uint32_t slot = SegmentHash(segments[i]) & mask;
      while (segmentIndex[static_cast<int>(slot)] != 0) {
        if (SameSegment(segments[segmentIndex[static_cast<int>(slot)] - 1], segments[i]))
          break;
        slot = (slot + 1) & mask;
      }
      if (segmentIndex[static_cast<int>(slot)] == 0)
        segmentIndex[static_cast<int>(slot)] = i + 1;
    }
  }
  uint32_t mask = static_cast<uint32_t>(segmentIndex.Size() - 1);
  uint32_t slot = SegmentHash(s) & mask;
  while (segmentIndex[static_cast<int>(slot)] != 0) {
    if (SameSegment(segments[segmentIndex[static_cast<int>(slot)] - 1], s)) {
      *copy = true;
      return true;
    }
    slot = (slot + 1) & mask;
  }
  segmentIndex[static_cast<int>(slot)] = index + 1;
  *copy = false;
  return true;
}

// Whether the new segment (number `index`) repeats an earlier segment: a
// copy crosses exactly what the first copy crosses, and every later segment
// meets the first copy. All segments from one point are made at its one
// event (from number `first` on), so only they can be copies: a few are
// compared directly, many looked up in the index.
bool lvSweepTriangulator::IsCopy(const lvSweepSegment& s, int index, int first, bool indexed,
                                 bool* copy) {
  *copy = false;
  if (indexed)
    return FindOrIndex(s, index, copy);
  for (int i = first; i < index && !*copy; ++i)
    *copy = segments[i].q == s.q;
  return true;
}

// Makes the segments starting at the event and tests each against those it
// can meet, unless it repeats an earlier segment: against the active list,
// or through the order along the sweep line (the pairs go to `crossed`).
bool lvSweepTriangulator::AddStartingSegments(const lvSweepEvent& event, bool byOrder) {
  int starting = 0;
  for (int e = event.edges; e >= 0; e = edgeEnds[e].next)
    ++starting;
  const int first = segments.Size();
  const bool indexed = starting > kComparedCopies || searches == kSearchesIndexed;
  for (int e = event.edges; e >= 0; e = edgeEnds[e].next) {
    const lvSweepSegment s = {event.point, edgeEnds[e].farPoint, edgeEnds[e].winding};
    const int index = segments.Size();
    bool copy = false;
    if (!AppendChecked(segments, s) || (!byOrder && !AppendChecked(activeSlot, -1)) ||
        !IsCopy(s, index, first, indexed, &copy))
      return false;
    if (copy)
      continue;
    const bool tested = byOrder ? crossings->Add(index, segments.Data(), crossed)
                                : CrossActive(s) && Activate(index);
    if (!tested)
      return false;
  }
  return true;
}

// Tests each new segment against the active list until many segments are
// active, then through the order along the sweep line: each event first
// brings the order up to its x, then lists its new segments. (Sorted along
// its line at the switch, the order is where its x brings it.)
bool lvSweepTriangulator::CollectSegments() {
  if (searches == kSearchesLinear)
    return CollectSegmentsLinear();
  lvSweepEvent event;
  bool byOrder = searches == kSearchesIndexed;
  bool started = false;
  int32_t x = 0;
  while (queue->Pop(&event, edgeEnds)) {
    ++eventsDone;
    if (!AppendChecked(hotPixels, event.point))
      return false;
    const bool newX = !started || event.point.x != x;
    started = true;
    x = event.point.x;
    if (!byOrder) {
      PruneEnded(x);
      if (searches == kSearchesAdaptive && active.Size() >= kOrderedFrom) {
        if (!crossings->Start(x, active.Data(), active.Size(), segments.Size(), segments.Data()))
          return false;
        byOrder = true;
      }
    }
    crossed.Clear();
    if ((byOrder && newX && !crossings->Advance(x, segments.Data(), crossed)) ||
        !AddStartingSegments(event, byOrder))
      return false;
    // The later segment of a pair first, as the list of active segments
    // tests a new segment against the earlier ones.
    for (int i = 0; i + 1 < crossed.Size(); i += 2) {
      const int a = crossed[i], b = crossed[i + 1];
      if (!AddCrossing(segments[a > b ? a : b], segments[a > b ? b : a]))
        return false;
    }
  }
  return true;
}

// The hot pixels [*first, *end) whose x lies within a raw unit of the
// segment's x range.
// Segments come in sweep order, so the indexed form moves a cursor up to the
// first one instead of searching for it, and gallops to the end.
void lvSweepTriangulator::NearPixels(const lvSweepSegment& s, int* first, int* end) {
  const lvSweepPoint* hot = hotPixels.Data();
  int n = hotPixels.Size();
  const int64_t xlo = static_cast<int64_t>(s.p.x) - 1, xhi = static_cast<int64_t>(s.q.x) + 1;
  auto within = [xhi](const lvSweepPoint& c) { return c.x <= xhi; };
  if (searches == kSearchesLinear) {
    lvSweepPoint low = {s.p.x == INT32_MIN ? s.p.x : s.p.x - 1, INT32_MIN};
    *first = static_cast<int>(std::lower_bound(hot, hot + n, low, ByPixel()) - hot);
    *end = static_cast<int>(std::partition_point(hot + *first, hot + n, within) - hot);
    return;
  }
  while (nearCursor < n && hot[nearCursor].x < xlo)
    ++nearCursor;
  *first = nearCursor;
  int step = 1;
  while (*first + step < n && within(hot[*first + step]))
    step *= 2;
  const int top = *first + step < n ? *first + step : n;
  *end = static_cast<int>(std::partition_point(hot + *first + step / 2, hot + top, within) - hot);
}

// Tries each of the hot pixels [first, end) against the segment.
namespace {

// Hot pixel i of the list sorted by x, as the scans see it.
struct ByXList {
  const lvSweepPoint* hot;
  const lvSweepPoint& Point(int i) const { return hot[i]; }
  int Place(int i) const { return i; }
};
// Entry i of the list sorted by y.
struct ByYList {
  const lvPlacedPixel* byY;
  const lvSweepPoint& Point(int i) const { return byY[i].point; }
  int Place(int i) const { return byY[i].place; }
};

struct ByRow {
  bool operator()(const lvPlacedPixel& a, const lvPlacedPixel& b) const {
    return a.point.y < b.point.y || (a.point.y == b.point.y && a.point.x < b.point.x);
  }
};

}  // namespace

// Tries each of the candidates [first, end) of a list against the segment.
template <class List>
bool lvSweepTriangulator::ScanPixels(const lvSweepSegment& s, int first, int end,
                                     const List& list) {
  const int64_t xlo = static_cast<int64_t>(s.p.x) - 1, xhi = static_cast<int64_t>(s.q.x) + 1;
  const int64_t ylo = static_cast<int64_t>(std::min(s.p.y, s.q.y)) - 1;
  const int64_t yhi = static_cast<int64_t>(std::max(s.p.y, s.q.y)) + 1;
  double dx = static_cast<double>(s.q.x) - s.p.x, dy = static_cast<double>(s.q.y) - s.p.y;
  double length = sqrt(dx * dx + dy * dy);
  for (int i = first; i < end; ++i) {
    const lvSweepPoint& c = list.Point(i);
    if (c.y < ylo || c.y > yhi || c.x < xlo || c.x > xhi)
      continue;
    // Cheap distance filter before the exact cell test (cells reach 0.71 raw).
    double cross =
        dx * (static_cast<double>(c.y) - s.p.y) - dy * (static_cast<double>(c.x) - s.p.x);
    if (fabs(cross) > 2.0 * length + 2.0)
      continue;
    if (lvTouchesCell(s.p, s.q, c) && !AppendChecked(scratchCells, list.Place(i)))
      return false;
  }
  return true;
}

// The entries [*first, *end) of the list sorted by y whose y lies within a
// raw unit of the segment's y range (the list is made when first needed).
bool lvSweepTriangulator::NearRows(const lvSweepSegment& s, int* first, int* end) {
  if (!hotByYBuilt) {
    hotByY.Clear();
    for (int i = 0; i < hotPixels.Size(); ++i) {
      const lvPlacedPixel placed = {hotPixels[i], i};
      if (!AppendChecked(hotByY, placed))
        return false;
    }
    std::sort(hotByY.Data(), hotByY.Data() + hotByY.Size(), ByRow());
    hotByYBuilt = true;
  }
  const lvPlacedPixel* byY = hotByY.Data();
  const int n = hotByY.Size();
  const int64_t ylo = static_cast<int64_t>(std::min(s.p.y, s.q.y)) - 1;
  const int64_t yhi = static_cast<int64_t>(std::max(s.p.y, s.q.y)) + 1;
  *first = static_cast<int>(
      std::partition_point(byY, byY + n,
                           [ylo](const lvPlacedPixel& c) { return c.point.y < ylo; }) -
      byY);
  *end = static_cast<int>(
      std::partition_point(byY + *first, byY + n,
                           [yhi](const lvPlacedPixel& c) { return c.point.y <= yhi; }) -
      byY);
  return true;
}

// Lists in scratchCells the hot pixels whose cells the segment touches.
// A few hot pixels near the segment's x range (or its y range, for a flat
// segment) are scanned; many go through the pixel tree.
bool lvSweepTriangulator::CellsOnSegment(const lvSweepSegment& s) {
  int first = 0, end = 0;
  if (searches != kSearchesIndexed) {
    NearPixels(s, &first, &end);
    const ByXList byX = {hotPixels.Data()};
    if (searches == kSearchesLinear || end - first <= kScannedPixels)
      return ScanPixels(s, first, end, byX);
    if (!NearRows(s, &first, &end))
      return false;
    const ByYList rows = {hotByY.Data()};
    if (end - first <= kScannedPixels)
      return ScanPixels(s, first, end, rows);
  }
  if (!hotIndexBuilt) {
    if (!hotIndex->Build(hotPixels.Data(), hotPixels.Size()))
      return false;
    hotIndexBuilt = true;
  }
  return hotIndex->Collect(s.p, s.q, scratchCells);
}

// Replaces the segment by the chain of the hot pixels it passes through.
bool lvSweepTriangulator::SnapSegment(const lvSweepSegment& s) {
  scratchCells.Clear();
  if (!CellsOnSegment(s))
    return false;
  const lvSweepPoint* hot = hotPixels.Data();
  AlongSegment order = {hot, static_cast<int64_t>(s.q.x) - s.p.x,
                        static_cast<int64_t>(s.q.y) - s.p.y};
  int* cells = scratchCells.Data();
  int m = scratchCells.Size();
  if (m == 2) {
    // Only the segment's own end points: the start comes first.
    if (hot[cells[0]] != s.p)
      std::swap(cells[0], cells[1]);
  } else {
    std::sort(cells, cells + m, order);
  }
  for (int i = 1; i < m; ++i) {
    bool pushed = searches == kSearchesLinear
                      ? PushEdge(nextQueue, hot[cells[i - 1]], hot[cells[i]], s.winding)
                      : PushPiece(cells[i - 1], cells[i], s.winding);
    if (!pushed)
      return false;
  }
  return true;
}

int lvSweepTriangulator::RunPass1() {
  eventsDone = 0;
  if (!IsValid() || error)
    return 1;
  if (!CollectSegments()) {
    error = 1;
    return 1;
  }
  int n = hotPixels.Size();
  if (n < kRadixSortedPixelsFrom || !hotScratch.Fill(n, hotPixels[0]))
    std::sort(hotPixels.Data(), hotPixels.Data() + n, ByPixel());
  else
    SortByKeyBytes(hotPixels, hotScratch, PixelKey);
  lvSweepPoint* hot = hotPixels.Data();
  n = static_cast<int>(std::unique(hot, hot + n) - hot);
  hotPixels.Truncate(n);
  hotIndexBuilt = false;
  hotByYBuilt = false;
  nearCursor = 0;
  // Pass 2's events all lie on hot pixels: one slot each, no sorting.
  if (searches != kSearchesLinear && !nextQueue->UsePoints(hot, n)) {
    error = 1;
    return 1;
  }
  for (int i = 0; i < segments.Size(); ++i) {
    if (!SnapSegment(segments[i])) {
      error = 1;
      return 1;
    }
  }
  lvEventQueue* swap = queue;
  queue = nextQueue;
  nextQueue = swap;
  return 0;
}

bool lvSweepTriangulator::RunPass2(lvTessList<lvTriangle>& triangles) {
  eventsDone = 0;
  if (!IsValid() || error)
    return false;
  lvSweepEvent event;
  while (queue->Pop(&event, edgeEnds)) {
    ++eventsDone;
    if (error)
      continue;
    if (!status->HandleEvent(event, edgeEnds, queue, triangles))
      error = 1;
  }
  return !error;
}
