// Pass 1's crossings from the order along the sweep line (see
// lvtesscrossings.h).
#include "lvtesscrossings.h"

#include <algorithm>

#include "lvtesswide.h"

namespace {

// a x b, for products that stay within 127 bits.
lvWide128 WideTimes(lvWide128 a, int64_t b) {
  const bool negative = (a.hi < 0) != (b < 0);
  uint64_t lo = a.lo, hi = static_cast<uint64_t>(a.hi);
  if (a.hi < 0) {
    lo = ~lo + 1;
    hi = ~hi + (lo == 0 ? 1 : 0);
  }
  const uint64_t m = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
  // lo x m from its two 32-bit halves; m has at most 34 bits here.
  const lvWide128 low = lvWideMul(static_cast<int64_t>(lo & 0xFFFFFFFFu), static_cast<int64_t>(m));
  const lvWide128 high = lvWideMul(static_cast<int64_t>(lo >> 32), static_cast<int64_t>(m));
  const lvWide128 shifted = {
      high.lo << 32,
      static_cast<int64_t>((static_cast<uint64_t>(high.hi) << 32) | (high.lo >> 32))};
  lvWide128 r = lvWideAdd(low, shifted);
  uint64_t rlo = r.lo, rhi = static_cast<uint64_t>(r.hi) + hi * m;
  if (negative) {
    rlo = ~rlo + 1;
    rhi = ~rhi + (rlo == 0 ? 1 : 0);
  }
  r.lo = rlo;
  r.hi = static_cast<int64_t>(rhi);
  return r;
}

// Two non-vertical segments, `lower` below `upper` just right of the sweep
// line. Their lines meet at x = lower.p.x + W dxl / D, where D is the
// difference of their slopes times dxl dxu (positive when they close in).
struct Pair {
  const lvSweepSegment& l;
  const lvSweepSegment& u;
  int64_t Dx(const lvSweepSegment& s) const { return static_cast<int64_t>(s.q.x) - s.p.x; }
  int64_t Dy(const lvSweepSegment& s) const { return static_cast<int64_t>(s.q.y) - s.p.y; }
  bool ClosingIn() const { return lvProductDifferenceSign(Dy(l), Dx(u), Dy(u), Dx(l)) > 0; }
  lvWide128 D() const { return lvWideSub(lvWideMul(Dy(l), Dx(u)), lvWideMul(Dy(u), Dx(l))); }
  lvWide128 W() const {
    const int64_t ex = static_cast<int64_t>(u.p.x) - l.p.x,
                  ey = static_cast<int64_t>(u.p.y) - l.p.y;
    return lvWideSub(lvWideMul(ey, Dx(u)), lvWideMul(ex, Dy(u)));
  }
  // The sign of (meeting x - x), exactly; for pairs that close in.
  int MeetingSide(int32_t x) const {
    return lvWideSign(
        lvWideAdd(WideTimes(D(), static_cast<int64_t>(l.p.x) - x), WideTimes(W(), Dx(l))));
  }
  double MeetingX() const {
    return l.p.x + lvWideToDouble(W()) * static_cast<double>(Dx(l)) / lvWideToDouble(D());
  }
};

// Is the new segment s, starting on the sweep line, above t there (or, from
// the same point, after it)? Collinear segments count as above.
bool GoesAbove(const lvSweepSegment& s, const lvSweepSegment& t) {
  const int o = lvOrient(t.p.x, t.p.y, t.q.x, t.q.y, s.p.x, s.p.y);
  if (o != 0)
    return o > 0;
  return lvOrient(t.p.x, t.p.y, t.q.x, t.q.y, s.q.x, s.q.y) >= 0;
}

// Does the point lie strictly above the non-vertical segment's line?
bool Above(const lvSweepSegment& t, int32_t x, int32_t y) {
  return lvOrient(t.p.x, t.p.y, t.q.x, t.q.y, x, y) > 0;
}

// Orders segments that the line x = `at` cuts by where, then how steeply
// (just right of the line), then by number: exactly.
struct AlongLine {
  const lvSweepSegment* segments;
  int32_t at;
  // y at the line, times dx: p.y dx + (at - p.x) dy.
  lvWide128 Height(const lvSweepSegment& s, int64_t dx) const {
    return lvWideAdd(lvWideMul(s.p.y, dx), lvWideMul(static_cast<int64_t>(at) - s.p.x,
                                                     static_cast<int64_t>(s.q.y) - s.p.y));
  }
  bool operator()(int i, int j) const {
    const lvSweepSegment& a = segments[i];
    const lvSweepSegment& b = segments[j];
    const int64_t dxa = static_cast<int64_t>(a.q.x) - a.p.x,
                  dxb = static_cast<int64_t>(b.q.x) - b.p.x;
    const int64_t dya = static_cast<int64_t>(a.q.y) - a.p.y,
                  dyb = static_cast<int64_t>(b.q.y) - b.p.y;
    int c = lvWideCompare(WideTimes(Height(a, dxa), dxb), WideTimes(Height(b, dxb), dxa));
    if (c == 0)
      c = lvProductDifferenceSign(dya, dxb, dyb, dxa);
    return c < 0 || (c == 0 && i < j);
  }
};

// The error of MeetingX is far below a raw unit; queued meetings up to one
// unit past an event are taken and decided exactly.
const double kMeetingSlack = 1.0;

}  // namespace

lvCrossingStatus::lvCrossingStatus() {}

void lvCrossingStatus::Reset(int keep) {
  lvTreap<lvCrossingNode, lvCrossingStatus>::Reset(keep);
  below.Release(keep);
  above.Release(keep);
  nodeOf.Release(keep);
  held.Release(keep);
  listed.Release(keep);
  meetings.Release(keep);
  later.Release(keep);
  ends.Release(keep);
}

bool lvCrossingStatus::GrowTo(int count) {
  if (!Grow(count))
    return false;
  while (listed.Size() < count) {
    if (!below.Append(-1) || !above.Append(-1) || !nodeOf.Append(-1) || !held.Append(-1) ||
        !listed.Append(0))
      return false;
  }
  return true;
}

// Lists the given segments that reach past x, in their order along the line
// x (they were found while fewer segments were active, by testing each new
// one against all of them).
bool lvCrossingStatus::Start(int32_t x, const lvActiveSegment* active, int n, int count,
                             const lvSweepSegment* segments) {
  if (!GrowTo(count))
    return false;
  starting.Clear();
  for (int i = 0; i < n; ++i) {
    const lvSweepSegment& s = segments[active[i].index];
    if (s.q.x > x && s.p.x != s.q.x && !starting.Append(active[i].index))
      return false;
  }
  const AlongLine order = {segments, x};
  std::sort(starting.Data(), starting.Data() + starting.Size(), order);
  int lower = -1;
  for (int i = 0; i < starting.Size(); ++i) {
    const int index = starting[i];
    if (!ends.Push(index, segments))
      return false;
    // Each one is the largest so far: the right child of the one before.
    Attach(index, lower, false);
    List(index, lower, -1);
    if (!Look(lower, index, segments))
      return false;
    lower = index;
  }
  return true;
}

bool lvCrossingStatus::Advance(int32_t x, const lvSweepSegment* segments, lvTessList<int>& out) {
  return Resolve(x, segments, out) && RemoveEnded(x, segments) && Resolve(x, segments, out);
}

bool lvCrossingStatus::Add(int index, const lvSweepSegment* segments, lvTessList<int>& out) {
  const lvSweepSegment& s = segments[index];
  if (s.p.x == s.q.x)
    return Cross(index, segments, out);
  return Insert(index, segments);
}

// Swaps every queued pair whose lines meet at or before x.
bool lvCrossingStatus::Resolve(int32_t x, const lvSweepSegment* segments, lvTessList<int>& out) {
  later.Clear();
  const double reach = static_cast<double>(x) + kMeetingSlack;
  while (meetings.Size() > 0 && meetings[0].x < reach) {
    const Meeting m = PopMeeting();
    if (!listed[m.lower] || !listed[m.upper] || above[m.lower] != m.upper)
      continue;  // no longer neighbours
    const Pair pair = {segments[m.lower], segments[m.upper]};
    if (pair.MeetingSide(x) > 0) {
      if (!later.Append(m))
        return false;
      continue;
    }
    if (!out.Append(m.lower) || !out.Append(m.upper) || !Swap(m.lower, m.upper, segments))
      return false;
  }
  for (int i = 0; i < later.Size(); ++i) {
    if (!PushMeeting(later[i]))
      return false;
  }
  return true;
}

// Takes out the segments that end at or before x.
bool lvCrossingStatus::RemoveEnded(int32_t x, const lvSweepSegment* segments) {
  while (ends.Size() > 0 && segments[ends.Top()].q.x <= x) {
    const int s = ends.Top();
    ends.Pop(segments);
    const int a = below[s], b = above[s];
    if (a >= 0)
      above[a] = b;
    if (b >= 0)
      below[b] = a;
    Detach(nodeOf[s]);
    listed[s] = 0;
    if (a >= 0 && b >= 0 && !Look(a, b, segments))
      return false;
  }
  return true;
}

bool lvCrossingStatus::Insert(int index, const lvSweepSegment* segments) {
  if (!GrowTo(index + 1) || !ends.Push(index, segments))
    return false;
  const lvSweepSegment& s = segments[index];
  int at = root, parent = -1, lower = -1, upper = -1;
  bool asLeft = false;
  while (at >= 0) {
    parent = at;
    const int t = held[at];
    if (GoesAbove(s, segments[t])) {
      lower = t;
      at = Right(at);
      asLeft = false;
    } else {
      upper = t;
      at = Left(at);
      asLeft = true;
    }
  }
  Attach(index, parent, asLeft);
  List(index, lower, upper);
  return Look(lower, index, segments) && Look(index, upper, segments);
}

// Records a segment just attached (in its own node) between its neighbours.
void lvCrossingStatus::List(int index, int lower, int upper) {
  nodeOf[index] = index;
  held[index] = index;
  listed[index] = 1;
  below[index] = lower;
  above[index] = upper;
  if (lower >= 0)
    above[lower] = index;
  if (upper >= 0)
    below[upper] = index;
}

// A vertical segment crosses the listed segments strictly between its ends.
bool lvCrossingStatus::Cross(int index, const lvSweepSegment* segments, lvTessList<int>& out) {
  const lvSweepSegment& v = segments[index];
  const int32_t x = v.p.x, low = v.q.y, high = v.p.y;  // sweep order starts at the top
  int first = -1;
  for (int at = root; at >= 0;) {
    const int t = held[at];
    if (!Above(segments[t], x, low)) {
      first = t;
      at = Left(at);
    } else {
      at = Right(at);
    }
  }
  for (int t = first; t >= 0 && Above(segments[t], x, high); t = above[t]) {
    if (!out.Append(index) || !out.Append(t))
      return false;
  }
  return true;
}

bool lvCrossingStatus::Swap(int lower, int upper, const lvSweepSegment* segments) {
  const int a = below[lower], b = above[upper];
  below[upper] = a;
  above[upper] = lower;
  below[lower] = upper;
  above[lower] = b;
  if (a >= 0)
    above[a] = upper;
  if (b >= 0)
    below[b] = lower;
  const int nl = nodeOf[lower], nu = nodeOf[upper];
  held[nl] = upper;
  held[nu] = lower;
  nodeOf[lower] = nu;
  nodeOf[upper] = nl;
  return Look(a, upper, segments) && Look(lower, b, segments);
}

// Queues two new neighbours when their lines meet before either ends.
bool lvCrossingStatus::Look(int lower, int upper, const lvSweepSegment* segments) {
  if (lower < 0 || upper < 0)
    return true;
  const Pair pair = {segments[lower], segments[upper]};
  if (!pair.ClosingIn())
    return true;
  const int32_t end = pair.l.q.x < pair.u.q.x ? pair.l.q.x : pair.u.q.x;
  if (pair.MeetingSide(end) >= 0)
    return true;
  const Meeting m = {pair.MeetingX(), lower, upper};
  return PushMeeting(m);
}

bool lvCrossingStatus::PushMeeting(const Meeting& m) {
  if (!meetings.Append(m))
    return false;
  Meeting* heap = meetings.Data();
  int slot = meetings.Size() - 1;
  while (slot > 0 && heap[(slot - 1) / 2].x > m.x) {
    heap[slot] = heap[(slot - 1) / 2];
    slot = (slot - 1) / 2;
  }
  heap[slot] = m;
  return true;
}

lvCrossingStatus::Meeting lvCrossingStatus::PopMeeting() {
  Meeting* heap = meetings.Data();
  const Meeting top = heap[0];
  const Meeting moving = heap[meetings.Size() - 1];
  meetings.Truncate(meetings.Size() - 1);
  const int n = meetings.Size();
  int slot = 0;
  for (;;) {
    int child = 2 * slot + 1;
    if (child >= n)
      break;
    if (child + 1 < n && heap[child + 1].x < heap[child].x)
      ++child;
    if (heap[child].x >= moving.x)
      break;
    heap[slot] = heap[child];
    slot = child;
  }
  if (n > 0)
    heap[slot] = moving;
  return top;
}

bool lvEndOrder::Push(int index, const lvSweepSegment* segments) {
  if (!heap.Append(index))
    return false;
  int* slots = heap.Data();
  int slot = heap.Size() - 1;
  const int32_t endX = segments[index].q.x;
  while (slot > 0 && segments[slots[(slot - 1) / 2]].q.x > endX) {
    slots[slot] = slots[(slot - 1) / 2];
    slot = (slot - 1) / 2;
  }
  slots[slot] = index;
  return true;
}

void lvEndOrder::Pop(const lvSweepSegment* segments) {
  int* slots = heap.Data();
  const int moving = slots[heap.Size() - 1];
  heap.Truncate(heap.Size() - 1);
  const int n = heap.Size();
  if (n == 0)
    return;
  const int32_t endX = segments[moving].q.x;
  int slot = 0;
  for (;;) {
    int child = 2 * slot + 1;
    if (child >= n)
      break;
    if (child + 1 < n && segments[slots[child + 1]].q.x < segments[slots[child]].q.x)
      ++child;
    if (segments[slots[child]].q.x >= endX)
      break;
    slots[slot] = slots[child];
    slot = child;
  }
  slots[slot] = moving;
}
