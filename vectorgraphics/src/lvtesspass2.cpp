// Pass 2 of the sweep engine: fill states, regions and their chains.
#include "lvtesspass2.h"

#include "lvtesswide.h"

namespace {

template <class T>
bool AppendChecked(lvTessList<T>& list, const T& value) {
  return list.Append(value);
}

// Storage kept between groups; beyond this it is given back at a reset.
const int kKeptElements = 4096;

// The adaptive searches walk the line until it holds more edges than this,
// then search the tree for the rest of the group.
const int kOrderedFrom = 24;
// More edges starting at one point than this are merge sorted.
const int kInsertionSorted = 16;

inline int Orient(const lvSweepPoint& a, const lvSweepPoint& b, const lvSweepPoint& c) {
  return lvOrient(a.x, a.y, b.x, b.y, c.x, c.y);
}

// States 1 and 2: filled area on one side only.
bool IsBoundary(int state) {
  return state == 1 || state == 2;
}

}  // namespace

lvSweepStatus::lvSweepStatus()
    : mode(1),
      output(NULL),
      ordered(false),
      lineEdges(0),
      hint(kHead),
      searches(kSearchesAdaptive),
      failed(false) {
  Reset(1);
}

void lvSweepStatus::Reset(int newMode) {
  mode = newMode;
  edges.Release(kKeptElements);
  freeEdges.Release(kKeptElements);
  sortScratch.Release(kKeptElements);
  vertices.Release(kKeptElements);
  regions.Release(kKeptElements);
  lvActiveEdge sentinel = {{0, 0}, {0, 0}, 0, 0, 0, -1, -1, -1};
  sentinel.next = kTail;
  edges.Append(sentinel);
  sentinel.next = -1;
  sentinel.prev = kHead;
  edges.Append(sentinel);
  order.Reset(kKeptElements);
  ordered = searches == kSearchesIndexed;
  lineEdges = 0;
  hint = kHead;
  failed = edges.Size() != 2 || !order.Grow(2);
}

int lvSweepStatus::NewEdge() {
  if (freeEdges.Size() > 0) {
    int slot = freeEdges[freeEdges.Size() - 1];
    freeEdges.Truncate(freeEdges.Size() - 1);
    return slot;
  }
  lvActiveEdge blank = {{0, 0}, {0, 0}, 0, 0, 0, -1, -1, -1};
  if (!order.Grow(edges.Size() + 1) || !AppendChecked(edges, blank))
    return -1;
  return edges.Size() - 1;
}

void lvSweepStatus::Unlink(int edge) {
  lvActiveEdge& e = edges[edge];
  edges[e.prev].next = e.next;
  edges[e.next].prev = e.prev;
  --lineEdges;
  if (ordered)
    order.Remove(edge);
  if (!AppendChecked(freeEdges, edge))
    failed = true;
}

int lvSweepStatus::NewVertex(const lvSweepPoint& point) {
  lvChainVertex v = {point, -1, -1};
  if (!AppendChecked(vertices, v))
    return -1;
  return vertices.Size() - 1;
}

int lvSweepStatus::NewRegion(int vertex) {
  lvRegion r = {vertex, vertex, vertex, -1, -1};
  if (vertex < 0 || !AppendChecked(regions, r))
    return -1;
  return regions.Size() - 1;
}

bool lvSweepStatus::Emit(const lvSweepPoint& a, const lvSweepPoint& b, const lvSweepPoint& c) {
  if (Orient(a, b, c) == 0)
    return true;  // covers nothing
  return EmitTurn(a, b, c);
}

// Emit for a corner already known to turn (not flat).
bool lvSweepStatus::EmitTurn(const lvSweepPoint& a, const lvSweepPoint& b, const lvSweepPoint& c) {
  lvTriangle t;
  t.v0 = lvVector2(lvNumber::FromRaw(a.x), lvNumber::FromRaw(a.y));
  t.v1 = lvVector2(lvNumber::FromRaw(b.x), lvNumber::FromRaw(b.y));
  t.v2 = lvVector2(lvNumber::FromRaw(c.x), lvNumber::FromRaw(c.y));
  return AppendChecked(*output, t);
}

// The new vertex joins the lower end; convex turns behind it are cut off.
bool lvSweepStatus::AddLower(int region, const lvSweepPoint& point) {
  int v = NewVertex(point);
  if (v < 0)
    return false;
  lvRegion& r = regions[region];
  vertices[v].prev = r.lower;
  vertices[r.lower].next = v;
  r.lower = v;
  r.newest = v;
  for (;;) {
    int s = vertices[v].prev;
    int s2 = s >= 0 ? vertices[s].prev : -1;
    if (s2 < 0 || Orient(vertices[s2].point, vertices[s].point, point) <= 0)
      return true;
    if (!EmitTurn(vertices[s2].point, vertices[s].point, point))
      return false;
    vertices[s2].next = v;
    vertices[v].prev = s2;
  }
}

// Mirror of AddLower at the upper end.
bool lvSweepStatus::AddUpper(int region, const lvSweepPoint& point) {
  int v = NewVertex(point);
  if (v < 0)
    return false;
  lvRegion& r = regions[region];
  vertices[v].next = r.upper;
  vertices[r.upper].prev = v;
  r.upper = v;
  r.newest = v;
  for (;;) {
    int s = vertices[v].next;
    int s2 = s >= 0 ? vertices[s].next : -1;
    if (s2 < 0 || Orient(point, vertices[s].point, vertices[s2].point) <= 0)
      return true;
    if (!EmitTurn(point, vertices[s].point, vertices[s2].point))
      return false;
    vertices[s2].prev = v;
    vertices[v].next = s2;
  }
}

// The region ends at the point: every pending vertex sees it.
bool lvSweepStatus::Close(int region, const lvSweepPoint& point) {
  const lvRegion& r = regions[region];
  for (int a = r.upper; a >= 0 && vertices[a].next >= 0; a = vertices[a].next) {
    if (!Emit(point, vertices[a].point, vertices[vertices[a].next].point))
      return false;
  }
  return true;
}

// The point lies inside the region and starts a gap in it. The diagonal to
// the region's newest vertex E lies inside the region (nothing happened in
// the region between E and the point), so the chain is cut at E: the upper
// part keeps the region, the lower part (with a copy of E) becomes a new one.
// Returns the new region, or -1.
int lvSweepStatus::Split(int region, const lvSweepPoint& point) {
  int t = NewVertex(point);
  int w = NewVertex(point);
  int e = regions[region].newest;
  int copy = e >= 0 ? NewVertex(vertices[e].point) : -1;
  if (t < 0 || w < 0 || copy < 0)
    return -1;
  int rest = vertices[e].next;
  int oldLower = regions[region].lower;
  vertices[e].next = t;
  vertices[t].prev = e;
  vertices[w].next = copy;
  vertices[copy].prev = w;
  vertices[copy].next = rest;
  if (rest >= 0)
    vertices[rest].prev = copy;
  int lowerRegion = NewRegion(w);
  if (lowerRegion < 0)
    return -1;
  lvRegion& upperPart = regions[region];
  lvRegion& lowerPart = regions[lowerRegion];
  lowerPart.lower = rest >= 0 ? oldLower : copy;
  lowerPart.bottom = upperPart.bottom;
  if (lowerPart.bottom >= 0)
    edges[lowerPart.bottom].region = lowerRegion;
  upperPart.lower = t;
  upperPart.newest = t;
  upperPart.bottom = -1;
  // Cut what the two new corners make convex.
  for (;;) {
    int s = vertices[t].prev;
    int s2 = s >= 0 ? vertices[s].prev : -1;
    if (s2 < 0 || Orient(vertices[s2].point, vertices[s].point, point) <= 0)
      break;
    if (!EmitTurn(vertices[s2].point, vertices[s].point, point))
      return -1;
    vertices[s2].next = t;
    vertices[t].prev = s2;
  }
  for (;;) {
    int s = vertices[w].next;
    int s2 = s >= 0 ? vertices[s].next : -1;
    if (s2 < 0 || Orient(point, vertices[s].point, vertices[s2].point) <= 0)
      break;
    if (!EmitTurn(point, vertices[s].point, vertices[s2].point))
      return -1;
    vertices[s2].prev = w;
    vertices[w].next = s2;
  }
  return lowerRegion;
}

// Two regions meet at a point (both already end there); the lower region's
// first vertex is that point too and is dropped in favour of the upper's.
void lvSweepStatus::Merge(int upperRegion, int lowerRegion) {
  lvRegion& a = regions[upperRegion];
  const lvRegion& b = regions[lowerRegion];
  int joint = a.lower;
  int after = vertices[b.upper].next;
  vertices[joint].next = after;
  if (after >= 0) {
    vertices[after].prev = joint;
    a.lower = b.lower;
  }
  a.newest = joint;
  a.bottom = b.bottom;
  if (a.bottom >= 0)
    edges[a.bottom].region = upperRegion;
}

bool lvSweepStatus::GatherStarts(int list, const lvEdgeEndList& ends) {
  starts.Clear();
  for (int e = list; e >= 0; e = ends[e].next) {
    if (!AppendChecked(starts, ends[e]))
      return false;
  }
  return true;
}

// Sorts the edges starting at the point from top to bottom, merges those
// that run on top of each other (the shortest keeps the summed winding, the
// longer ones continue from its end as new events) and links the result
// below `above`. The new edges are left in `started`.
// Sorts the starting edges from top to bottom, edges in the same direction
// in the order they came: an insertion sort for a few (and in the plain
// form), a merge sort, which gives the same order, for many.
bool lvSweepStatus::SortStarts(const lvSweepPoint& point) {
  lvEdgeEnd* s = starts.Data();
  const int n = starts.Size();
  if (n <= kInsertionSorted || searches == kSearchesLinear) {
    for (int i = 1; i < n; ++i) {
      lvEdgeEnd key = s[i];
      int j = i;
      while (j > 0 && Orient(point, key.farPoint, s[j - 1].farPoint) < 0) {
        s[j] = s[j - 1];
        --j;
      }
      s[j] = key;
    }
    return true;
  }
  if (!sortScratch.Fill(n, s[0]))
    return false;
  lvEdgeEnd* from = s;
  lvEdgeEnd* to = sortScratch.Data();
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      const int mid = lo + width < n ? lo + width : n;
      const int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int a = lo, b = mid, k = lo;
      // The right run's edge goes first only when it lies strictly above.
      while (a < mid && b < hi)
        to[k++] = Orient(point, from[b].farPoint, from[a].farPoint) < 0 ? from[b++] : from[a++];
      while (a < mid)
        to[k++] = from[a++];
      while (b < hi)
        to[k++] = from[b++];
    }
    lvEdgeEnd* swap = from;
    from = to;
    to = swap;
  }
  for (int i = 0; from != s && i < n; ++i)
    s[i] = from[i];
  return true;
}

bool lvSweepStatus::InsertStarts(const lvSweepPoint& point, int above, lvEdgeEndList& ends,
                                 lvEventQueue* queue) {
  if (!SortStarts(point))
    return false;
  lvEdgeEnd* s = starts.Data();
  int n = starts.Size();
  started.Clear();
  int at = above;
  for (int i = 0; i < n;) {
    int j = i + 1;
    lvSweepPoint nearest = s[i].farPoint;
    int winding = s[i].winding;
    while (j < n && Orient(point, s[i].farPoint, s[j].farPoint) == 0) {
      if (lvEventPrecedes(s[j].farPoint, nearest))
        nearest = s[j].farPoint;
      winding += s[j].winding;
      ++j;
    }
    for (int k = i; k < j; ++k) {
      if (s[k].farPoint == nearest)
        continue;
      lvEdgeEnd rest = {s[k].farPoint, s[k].winding, -1};
      if (!AppendChecked(ends, rest) || !queue->Push(nearest, 0, ends.Size() - 1, ends))
        return false;
      s = starts.Data();
    }
    i = j;
    if (winding == 0)
      continue;  // cancelled: changes no winding number
    int edge = NewEdge();
    if (edge < 0 || !AppendChecked(started, edge))
      return false;
    ++lineEdges;
    lvActiveEdge& e = edges[edge];
    e.p = point;
    e.q = nearest;
    e.winding = winding;
    e.region = -1;
    e.prev = at;
    e.next = edges[at].next;
    edges[e.next].prev = edge;
    edges[at].next = edge;
    at = edge;
  }
  return true;
}

// The last edge above the point (kHead when none) and the last boundary
// among the edges above it (-1 when none), walking the line from the top.
int lvSweepStatus::LocateLinear(const lvSweepPoint& point, int* lastBoundary) const {
  int above = kHead;
  for (int e = edges[kHead].next; e != kTail && Side(e, point) < 0; e = edges[e].next) {
    if (IsBoundary(edges[e].state))
      *lastBoundary = e;
    above = e;
  }
  return above;
}

// The last edge above the point, walking from the edge next to the last
// event: events in a row are often close on the line.
int lvSweepStatus::LocateFromHint(const lvSweepPoint& point) const {
  int above = hint;
  if (above != kHead && !Below(above, point)) {
    // The point is on or above the hint: walk up.
    do {
      above = edges[above].prev;
    } while (above != kHead && !Below(above, point));
    return above;
  }
  for (int e = edges[above].next; e != kTail && Below(e, point); e = edges[e].next)
    above = e;
  return above;
}

// The same through the tree: the edges above the point come first in the
// line's order, so a descent by the side test finds the last of them.
int lvSweepStatus::Locate(const lvSweepPoint& point) const {
  int above = kHead;
  for (int n = order.Root(); n >= 0;) {
    if (Below(n, point)) {
      above = n;
      n = order.Right(n);
    } else {
      n = order.Left(n);
    }
  }
  return above;
}

// The last boundary at or above the edge `above` (-1 when none).
int lvSweepStatus::LastBoundaryAbove(int above) const {
  if (above == kHead)
    return -1;
  if (ordered)
    return order.LastBoundaryAtOrAbove(above);
  for (int e = above; e != kHead; e = edges[e].prev) {
    if (IsBoundary(edges[e].state))
      return e;
  }
  return -1;
}

// Puts every edge on the line into the tree, which from now on follows it.
void lvSweepStatus::IndexLine() {
  for (int e = edges[kHead].next; e != kTail; e = edges[e].next)
    order.InsertAfter(e, edges[e].prev == kHead ? -1 : edges[e].prev, IsBoundary(edges[e].state));
  ordered = true;
}

// Puts the edges that just started, now that their states are known, into
// the tree at their places in the line.
void lvSweepStatus::IndexStarts() {
  if (!ordered)
    return;
  for (int i = 0; i < started.Size(); ++i) {
    const lvActiveEdge& s = edges[started[i]];
    order.InsertAfter(started[i], s.prev == kHead ? -1 : s.prev, IsBoundary(s.state));
  }
}

bool lvSweepStatus::HandleEvent(const lvSweepEvent& event, lvEdgeEndList& ends, lvEventQueue* queue,
                                lvTessList<lvTriangle>& triangles) {
  if (failed)
    return false;
  output = &triangles;
  const lvSweepPoint p = event.point;

  // Locate the point: edges above it, then the run of edges through it.
  // The plain walk notes the last boundary above the point on the way; the
  // others find it when it is needed.
  int lastBoundary = -1;
  if (!ordered && searches == kSearchesAdaptive && lineEdges > kOrderedFrom)
    IndexLine();
  int above;
  if (searches == kSearchesLinear)
    above = LocateLinear(p, &lastBoundary);
  else
    above = ordered ? Locate(p) : LocateFromHint(p);
  hint = above;
  int e = edges[above].next;
  touching.Clear();
  while (e != kTail && (edges[e].q == p || Side(e, p) == 0)) {
    if (!AppendChecked(touching, e))
      return false;
    e = edges[e].next;
  }
  if (e != kTail && Side(e, p) < 0)
    return false;  // edges out of order: the arrangement is not planar

  if (!GatherStarts(event.edges, ends))
    return false;
  endedStates.Clear();
  endedRegions.Clear();
  for (int i = 0; i < touching.Size(); ++i) {
    lvActiveEdge& t = edges[touching[i]];
    if (t.q != p) {
      // The point lies inside this edge: it ends here and continues.
      lvEdgeEnd rest = {t.q, t.winding, -1};
      if (!AppendChecked(starts, rest))
        return false;
    }
    if (IsBoundary(t.state)) {
      if (!AppendChecked(endedStates, t.state) || !AppendChecked(endedRegions, t.region))
        return false;
    }
    Unlink(touching[i]);
  }
  int below = edges[above].next;

  if (!InsertStarts(p, above, ends, queue))
    return false;
  int wind = above == kHead ? 0 : edges[above].windBelow;
  bool topOpen = Filled(wind);
  for (int i = 0; i < started.Size(); ++i) {
    lvActiveEdge& s = edges[started[i]];
    bool filledAbove = Filled(wind);
    wind -= s.winding;
    s.windBelow = wind;
    s.state = (filledAbove ? 2 : 0) | (Filled(wind) ? 1 : 0);
  }
  IndexStarts();
  int windAboveBelow = below == kTail ? 0 : edges[below].windBelow + edges[below].winding;
  if (wind != windAboveBelow)
    return false;

  // Regions that reach the point from the left.
  int k = endedStates.Size();
  int i = 0;
  int upperRegion = -1, lowerRegion = -1;
  if (topOpen && k > 0) {
    if (endedStates[0] != 2)
      return false;
    upperRegion = endedRegions[0];
    if (upperRegion < 0 || !AddLower(upperRegion, p))
      return false;
    i = 1;
  }
  for (; i + 1 < k; i += 2) {
    if (endedStates[i] != 1 || endedStates[i + 1] != 2 || endedRegions[i] < 0)
      return false;
    if (!Close(endedRegions[i], p))
      return false;
  }
  if (i < k) {
    if (endedStates[i] != 1)
      return false;
    lowerRegion = endedRegions[i];
    if (lowerRegion < 0 || !AddUpper(lowerRegion, p))
      return false;
  }
  bool bottomOpen = k > 0 ? lowerRegion >= 0 : topOpen;

  // Collect the new boundaries.
  int m = 0;
  for (int j = 0; j < started.Size(); ++j) {
    int st = edges[started[j]].state;
    if (IsBoundary(st))
      started[m++] = started[j];
  }
  started.Truncate(m);

  if (k == 0 && topOpen) {
    if (m == 0)
      return true;  // a point inside filled area
    if (searches != kSearchesLinear)
      lastBoundary = LastBoundaryAbove(above);
    if (lastBoundary < 0 || edges[lastBoundary].state != 1 || edges[lastBoundary].region < 0)
      return false;
    upperRegion = edges[lastBoundary].region;
    lowerRegion = Split(upperRegion, p);
    if (lowerRegion < 0)
      return false;
  }

  int j = 0;
  if (topOpen) {
    if (m == 0) {
      if (lowerRegion < 0 || upperRegion < 0)
        return false;
      Merge(upperRegion, lowerRegion);
      return true;
    }
    if (edges[started[0]].state != 2)
      return false;
    edges[started[0]].region = upperRegion;
    regions[upperRegion].bottom = started[0];
    j = 1;
  }
  int end = bottomOpen ? m - 1 : m;  // started[j .. end - 1] open fresh regions in pairs
  if (end < j || (end - j) % 2 != 0)
    return false;
  for (; j < end; j += 2) {
    int topEdge = started[j], bottomEdge = started[j + 1];
    if (edges[topEdge].state != 1 || edges[bottomEdge].state != 2)
      return false;
    int r = NewRegion(NewVertex(p));
    if (r < 0)
      return false;
    regions[r].top = topEdge;
    regions[r].bottom = bottomEdge;
    edges[topEdge].region = r;
    edges[bottomEdge].region = r;
  }
  if (bottomOpen) {
    if (m == 0 || j != m - 1 || edges[started[m - 1]].state != 1 || lowerRegion < 0)
      return false;
    edges[started[m - 1]].region = lowerRegion;
    regions[lowerRegion].top = started[m - 1];
  }
  return !failed;
}
