#include "trianglestripper.h"

#include "lvdebug.h"

namespace {
const int kIndexStartSlots = 64;
}

TriangleStripper::TriangleStripper() : indexUsed(0), indexValid(true), outOfMemory(false) {
  strips.Resize(1);
  if (strips.Size() != 1)
    outOfMemory = true;
  OpenEdge empty = {0, 0, 0, 0, -1};
  index.Resize(kIndexStartSlots);
  if (index.Size() != kIndexStartSlots)
    indexValid = false;
  for (int i = 0; i < index.Size(); ++i)
    index[i] = empty;
}

TriangleStripper::OpenEdge TriangleStripper::MakeEdge(const lvVector2& a, const lvVector2& b,
                                                      int strip) {
  OpenEdge e = {a.x.Raw(), a.y.Raw(), b.x.Raw(), b.y.Raw(), strip};
  if (e.bx < e.ax || (e.bx == e.ax && e.by < e.ay)) {
    e.ax = b.x.Raw();
    e.ay = b.y.Raw();
    e.bx = a.x.Raw();
    e.by = a.y.Raw();
  }
  return e;
}

uint32_t TriangleStripper::Hash(const OpenEdge& e) {
  uint32_t h = 2166136261u;
  const int32_t words[4] = {e.ax, e.ay, e.bx, e.by};
  for (int i = 0; i < 4; ++i) {
    h ^= static_cast<uint32_t>(words[i]);
    h *= 16777619u;
    h ^= h >> 15;
  }
  return h;
}

bool TriangleStripper::Grow() {
  lvArray2<OpenEdge> old;
  old.Swap(index);
  OpenEdge empty = {0, 0, 0, 0, -1};
  index.Resize(old.Size() * 2);
  if (index.Size() != old.Size() * 2)
    return false;
  for (int i = 0; i < index.Size(); ++i)
    index[i] = empty;
  indexUsed = 0;
  for (int i = 0; i < old.Size(); ++i) {
    if (old[i].strip >= 0) {
      uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
      uint32_t slot = Hash(old[i]) & mask;
      while (index[static_cast<int>(slot)].strip != -1)
        slot = (slot + 1) & mask;
      index[static_cast<int>(slot)] = old[i];
      ++indexUsed;
    }
  }
  return true;
}

bool TriangleStripper::Offer(const lvVector2& a, const lvVector2& b, int strip) {
  if ((indexUsed + 1) * 2 > index.Size() && !Grow())
    return false;
  OpenEdge e = MakeEdge(a, b, strip);
  uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
  uint32_t slot = Hash(e) & mask;
  while (index[static_cast<int>(slot)].strip != -1)
    slot = (slot + 1) & mask;
  index[static_cast<int>(slot)] = e;
  ++indexUsed;
  return true;
}

// Adds or removes the open edges a strip offers: all three of a lone
// triangle, else the last one.
void TriangleStripper::OfferEdges(int s, bool add) {
  if (!indexValid)
    return;
  const lvArray2<lvVector2>& strip = strips[s];
  int n = strip.Size();
  if (n < 3)
    return;
  int pairs[3][2] = {{n - 2, n - 1}, {0, 1}, {0, 2}};
  int count = n == 3 ? 3 : 1;
  for (int k = 0; k < count; ++k) {
    const lvVector2& a = strip[pairs[k][0]];
    const lvVector2& b = strip[pairs[k][1]];
    if (add) {
      if (!Offer(a, b, s)) {
        indexValid = false;
        return;
      }
      continue;
    }
    OpenEdge key = MakeEdge(a, b, s);
    uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
    for (uint32_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
      OpenEdge& e = index[static_cast<int>(slot)];
      if (e.strip == -1)
        break;
      if (e.strip == s && e.ax == key.ax && e.ay == key.ay && e.bx == key.bx && e.by == key.by) {
        e.strip = -2;
        break;
      }
    }
  }
}

int TriangleStripper::FirstStripWith(const lvVector2& a, const lvVector2& b) const {
  OpenEdge key = MakeEdge(a, b, 0);
  uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
  int best = -1;
  for (uint32_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
    const OpenEdge& e = index[static_cast<int>(slot)];
    if (e.strip == -1)
      return best;
    if (e.strip >= 0 && e.ax == key.ax && e.ay == key.ay && e.bx == key.bx && e.by == key.by &&
        (best < 0 || e.strip < best))
      best = e.strip;
  }
}

TriangleStripper::~TriangleStripper() {
  strips.Clear();
}

// One attempt against the open edge (P, Q) = the strip's last two vertices.
bool TriangleStripper::TryOpenEdge(lvArray2<lvVector2>& strip, const lvTriangle& t) {
  int n = strip.Size();
  const lvVector2 p = strip[n - 2];
  const lvVector2 q = strip[n - 1];
  const lvVector2* third = NULL;
  if (t.v0 == p) {
    if (t.v1 == q)
      third = &t.v2;
    else if (t.v2 == q)
      third = &t.v1;
  } else if (t.v1 == p) {
    if (t.v2 == q)
      third = &t.v0;
    else if (t.v0 == q)
      third = &t.v2;
  } else if (t.v2 == p) {
    if (t.v0 == q)
      third = &t.v1;
    else if (t.v1 == q)
      third = &t.v0;
  }
  if (!third)
    return false;
  int before = strip.Size();
  strip.Append(*third);
  if (strip.Size() != before + 1)
    outOfMemory = true;
  return true;
}

bool TriangleStripper::TryExtendStrip(lvArray2<lvVector2>& strip, const lvTriangle& t) {
  if (strip.Size() == 0) {
    strip.Append(t.v0);
    strip.Append(t.v1);
    strip.Append(t.v2);
    if (strip.Size() != 3)
      outOfMemory = true;
    return true;
  }
  DEBUGCHK(strip.Size() >= 3);
  if (strip.Size() < 3)
    return false;
  // A lone triangle offers each of its three edges: rotate it left before
  // every attempt, so that three failures leave it as it was.
  int attempts = strip.Size() == 3 ? 3 : 1;
  for (int a = 0; a < attempts; ++a) {
    if (strip.Size() == 3) {
      lvVector2 first = strip[0];
      strip[0] = strip[1];
      strip[1] = strip[2];
      strip[2] = first;
    }
    if (TryOpenEdge(strip, t))
      return true;
  }
  return false;
}

void TriangleStripper::AddTriangle(const lvTriangle& t) {
  if (!indexValid) {
    for (int i = 0; i < strips.Size(); ++i) {
      if (TryExtendStrip(strips[i], t))
        return;
    }
  } else {
    // The first strip that accepts: an empty strip 0, else the lowest strip
    // offering one of the triangle's edges.
    int first = strips[0].Size() == 0 ? 0 : -1;
    if (first < 0) {
      const int candidates[3] = {FirstStripWith(t.v0, t.v1), FirstStripWith(t.v1, t.v2),
                                 FirstStripWith(t.v2, t.v0)};
      for (int k = 0; k < 3; ++k) {
        if (candidates[k] >= 0 && (first < 0 || candidates[k] < first))
          first = candidates[k];
      }
    }
    if (first >= 0) {
      OfferEdges(first, false);
      bool taken = TryExtendStrip(strips[first], t);
      DEBUGCHK(taken);
      OfferEdges(first, true);
      if (taken)
        return;
    }
  }
  lvArray2<lvVector2> fresh;
  bool taken = TryExtendStrip(fresh, t);
  DEBUGCHK(taken);
  (void)taken;
  int before = strips.Size();
  strips.Append(fresh);
  if (strips.Size() == before + 1 && strips[before].Size() == fresh.Size())
    OfferEdges(before, true);
  else
    outOfMemory = true;
}

void TriangleStripper::BuildStrip(lvArray2<lvVector2>& output) {
  output.Clear();
  if (outOfMemory || strips.Size() == 0 || strips[0].Size() < 3)
    return;
  output = strips[0];
  int expected = strips[0].Size();
  for (int s = 1; s < strips.Size() && output.Size() == expected; ++s) {
    const lvArray2<lvVector2>& t = strips[s];
    DEBUGCHK(t.Size() >= 3);
    if (t.Size() < 3)
      continue;
    int n = output.Size();
    const lvVector2 last = output[n - 1];
    const lvVector2 beforeLast = output[n - 2];
    expected += t.Size() - 2;
    if (last == t[1] && beforeLast == t[0]) {
      // The strips continue each other.
    } else if (last == t[0] && beforeLast == t[1]) {
      // One degenerate triangle turns the open edge round.
      output.Append(beforeLast);
      expected += 1;
    } else {
      // Two repeated vertices bridge the strips with degenerate triangles.
      expected += 4;
      output.Append(last);
      output.Append(t[0]);
      output.Append(t[0]);
      output.Append(t[1]);
    }
    output.Append(t.Data() + 2, t.Size() - 2);
  }
  // A strip that lost a vertex would shift every triangle after it.
  if (outOfMemory || output.Size() != expected)
    output.Clear();
}
