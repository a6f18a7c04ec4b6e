#include "trianglestripper.h"

#include "lvdebug.h"

namespace {

const int kIndexStartSlots = 64;
// A reset starts the index at the size the last strips grew it to, up to
// this, so that similar paths in a row do not grow it afresh every time.
const int kIndexRestartSlots = 1024;
// Storage kept by Reset; beyond this it is given back.
const int kKeptElements = 4096;

bool PointBefore(const lvVector2& a, const lvVector2& b) {
  return a.x.Raw() < b.x.Raw() || (a.x.Raw() == b.x.Raw() && a.y.Raw() < b.y.Raw());
}

uint64_t Word(const lvVector2& v) {
  return static_cast<uint32_t>(v.x.Raw()) |
         (static_cast<uint64_t>(static_cast<uint32_t>(v.y.Raw())) << 32);
}

// The same for both directions of the edge; all bits reach the low ones,
// which pick the slot.
inline uint32_t HashOfEdge(const lvVector2& a, const lvVector2& b) {
  const bool ordered = !PointBefore(b, a);
  uint64_t h = Word(ordered ? a : b) * 0x9E3779B97F4A7C15ull;
  h ^= Word(ordered ? b : a);
  h ^= h >> 33;
  h *= 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

}  // namespace

TriangleStripper::TriangleStripper() {
  Reset();
}

TriangleStripper::~TriangleStripper() {}

void TriangleStripper::Reset() {
  indexUsed = 0;
  indexValid = true;
  outOfMemory = false;
  const Strip empty = {-1, -1, -1, 0, {0, 0, 0}};
  strips.Release(kKeptElements);
  pool.Release(kKeptElements);
  if (!strips.Append(empty))
    outOfMemory = true;
  int slots = index.Size() < kIndexStartSlots ? kIndexStartSlots : index.Size();
  if (slots > kIndexRestartSlots)
    slots = kIndexRestartSlots;
  index.Release(kKeptElements);
  if (!ClearIndex(slots))
    indexValid = false;
}

// Sets the index to `slots` empty slots.
bool TriangleStripper::ClearIndex(int slots) {
  const Slot free = {0, -1};
  return index.Fill(slots, free);
}

// The edges a strip offers: all three of a lone triangle, else the last one.
int TriangleStripper::Offers(const Strip& strip, const lvVector2* ends[3][2]) const {
  if (strip.size < 3)
    return 0;
  const lvVector2* first = &pool[strip.first].point;
  const lvVector2* beforeLast = &pool[strip.beforeLast].point;
  const lvVector2* last = &pool[strip.last].point;
  ends[0][0] = beforeLast;
  ends[0][1] = last;
  if (strip.size > 3)
    return 1;
  ends[1][0] = first;
  ends[1][1] = beforeLast;
  ends[2][0] = first;
  ends[2][1] = last;
  return 3;
}

bool TriangleStripper::StripOffers(int s, const lvVector2& a, const lvVector2& b) const {
  const lvVector2* ends[3][2];
  int count = Offers(strips[s], ends);
  for (int k = 0; k < count; ++k) {
    if ((*ends[k][0] == a && *ends[k][1] == b) || (*ends[k][0] == b && *ends[k][1] == a))
      return true;
  }
  return false;
}

bool TriangleStripper::Grow() {
  lvTessList<Slot> old;
  old.Swap(index);
  if (!ClearIndex(old.Size() * 2))
    return false;
  uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
  for (int i = 0; i < old.Size(); ++i) {
    if (old[i].strip < 0)
      continue;
    uint32_t slot = old[i].hash & mask;
    while (index[static_cast<int>(slot)].strip >= 0)
      slot = (slot + 1) & mask;
    index[static_cast<int>(slot)] = old[i];
  }
  return true;
}

bool TriangleStripper::Offer(uint32_t hash, int strip) {
  if ((indexUsed + 1) * 2 > index.Size() && !Grow())
    return false;
  uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
  uint32_t slot = hash & mask;
  while (index[static_cast<int>(slot)].strip >= 0)
    slot = (slot + 1) & mask;
  const Slot offer = {hash, strip};
  index[static_cast<int>(slot)] = offer;
  ++indexUsed;
  return true;
}

// Takes one of the strip's offers with this hash out. Later entries of the
// run move back into the gap unless that would take them before their own
// first slot, so that no run is ever broken and no removed marks pile up.
void TriangleStripper::Withdraw(uint32_t hash, int strip) {
  uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
  uint32_t gap = hash & mask;
  for (;; gap = (gap + 1) & mask) {
    const Slot& e = index[static_cast<int>(gap)];
    if (e.strip < 0)
      return;
    if (e.strip == strip && e.hash == hash)
      break;
  }
  for (uint32_t at = (gap + 1) & mask;; at = (at + 1) & mask) {
    const Slot& e = index[static_cast<int>(at)];
    if (e.strip < 0)
      break;
    uint32_t home = e.hash & mask;
    bool stays = gap <= at ? (gap < home && home <= at) : (gap < home || home <= at);
    if (stays)
      continue;
    index[static_cast<int>(gap)] = e;
    gap = at;
  }
  index[static_cast<int>(gap)].strip = -1;
  --indexUsed;
}

// Offers the strip's open edges, whose hashes are given (see Offers).
void TriangleStripper::OfferEdges(int s, int count, const uint32_t* hashes) {
  if (!indexValid)
    return;
  Strip& strip = strips[s];
  for (int k = 0; k < count; ++k) {
    strip.offered[k] = hashes[k];
    if (!Offer(hashes[k], s)) {
      indexValid = false;
      return;
    }
  }
}

void TriangleStripper::WithdrawEdges(int s) {
  if (!indexValid)
    return;
  const Strip& strip = strips[s];
  for (int k = 0, count = strip.size < 3 ? 0 : strip.size == 3 ? 3 : 1; k < count; ++k)
    Withdraw(strip.offered[k], s);
}

int TriangleStripper::FirstStripWith(const lvVector2& a, const lvVector2& b, uint32_t hash) const {
  uint32_t mask = static_cast<uint32_t>(index.Size() - 1);
  int best = -1;
  for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& e = index[static_cast<int>(slot)];
    if (e.strip < 0)
      return best;
    if (e.hash == hash && (best < 0 || e.strip < best) && StripOffers(e.strip, a, b))
      best = e.strip;
  }
}

int TriangleStripper::NewVertex(const lvVector2& point) {
  Vertex v;
  v.point = point;
  v.next = -1;
  if (!pool.Append(v)) {
    outOfMemory = true;
    return -1;
  }
  return pool.Size() - 1;
}

bool TriangleStripper::Append(Strip& strip, const lvVector2& point) {
  int v = NewVertex(point);
  if (v < 0)
    return false;
  if (strip.size == 0)
    strip.first = v;
  else
    pool[strip.last].next = v;
  strip.beforeLast = strip.last;
  strip.last = v;
  ++strip.size;
  return true;
}

bool TriangleStripper::StartStrip(Strip& strip, const lvTriangle& t) {
  return Append(strip, t.v0) && Append(strip, t.v1) && Append(strip, t.v2);
}

// One attempt against the open edge (P, Q) = the strip's last two vertices.
// Returns which vertex of the triangle is P (its opposite edge is the new
// open edge), or -1.
int TriangleStripper::TryOpenEdge(Strip& strip, const lvTriangle& t) {
  const uint64_t p = Word(pool[strip.beforeLast].point);
  const uint64_t q = Word(pool[strip.last].point);
  const lvVector2* corners[3] = {&t.v0, &t.v1, &t.v2};
  const uint64_t w[3] = {Word(t.v0), Word(t.v1), Word(t.v2)};
  const int atP = w[0] == p ? 0 : w[1] == p ? 1 : w[2] == p ? 2 : -1;
  if (atP < 0)
    return -1;
  // Q is one of the other two corners (taken in turn after P); the third
  // corner is the one left.
  const int after = (atP + 1) % 3, last = (atP + 2) % 3;
  const lvVector2* third = w[after] == q ? corners[last] : w[last] == q ? corners[after] : NULL;
  if (!third)
    return -1;
  Append(strip, *third);
  return atP;
}

// Returns what TryOpenEdge does; 3 when the triangle starts the strip.
int TriangleStripper::TryExtendStrip(Strip& strip, const lvTriangle& t) {
  if (strip.size == 0) {
    StartStrip(strip, t);
    return 3;
  }
  DEBUGCHK(strip.size >= 3);
  if (strip.size < 3)
    return -1;
  // A lone triangle offers each of its three edges: rotate it left before
  // every attempt, so that three failures leave it as it was.
  int attempts = strip.size == 3 ? 3 : 1;
  for (int a = 0; a < attempts; ++a) {
    if (strip.size == 3) {
      lvVector2& v0 = pool[strip.first].point;
      lvVector2& v1 = pool[strip.beforeLast].point;
      lvVector2& v2 = pool[strip.last].point;
      lvVector2 first = v0;
      v0 = v1;
      v1 = v2;
      v2 = first;
    }
    int atP = TryOpenEdge(strip, t);
    if (atP >= 0)
      return atP;
  }
  return -1;
}

void TriangleStripper::AddTriangle(const lvTriangle& t) {
  // The triangle's edges opposite v2, v0 and v1; a strip it starts offers
  // them as (v1, v2), (v0, v1), (v0, v2).
  const uint32_t edges[3] = {HashOfEdge(t.v0, t.v1), HashOfEdge(t.v1, t.v2),
                             HashOfEdge(t.v2, t.v0)};
  const uint32_t asStrip[3] = {edges[1], edges[0], edges[2]};
  if (!indexValid) {
    for (int i = 0; i < strips.Size(); ++i) {
      if (TryExtendStrip(strips[i], t) >= 0)
        return;
    }
  } else {
    // The first strip that accepts: an empty strip 0, else the lowest strip
    // offering one of the triangle's edges.
    int first = strips[0].size == 0 ? 0 : -1;
    if (first < 0) {
      const int candidates[3] = {FirstStripWith(t.v0, t.v1, edges[0]),
                                 FirstStripWith(t.v1, t.v2, edges[1]),
                                 FirstStripWith(t.v2, t.v0, edges[2])};
      for (int k = 0; k < 3; ++k) {
        if (candidates[k] >= 0 && (first < 0 || candidates[k] < first))
          first = candidates[k];
      }
    }
    if (first >= 0) {
      WithdrawEdges(first);
      const uint32_t before[3] = {strips[first].offered[0], strips[first].offered[1],
                                  strips[first].offered[2]};
      int atP = TryExtendStrip(strips[first], t);
      DEBUGCHK(atP >= 0);
      if (atP == 3) {
        OfferEdges(first, 3, asStrip);
        return;
      }
      if (atP >= 0) {
        // The new open edge is the one opposite P.
        const uint32_t open = edges[(atP + 1) % 3];
        OfferEdges(first, 1, &open);
        return;
      }
      OfferEdges(first, strips[first].size == 3 ? 3 : 1, before);
    }
  }
  Strip fresh = {-1, -1, -1, 0, {0, 0, 0}};
  StartStrip(fresh, t);
  if (strips.Append(fresh) && fresh.size == 3)
    OfferEdges(strips.Size() - 1, 3, asStrip);
  else
    outOfMemory = true;
}

void TriangleStripper::BuildStrip(lvArray2<lvVector2>& output) {
  if (outOfMemory || strips.Size() == 0 || strips[0].size < 3) {
    output.Clear();
    return;
  }
  // Room for every vertex and the longest joins, filled in place (in the
  // output's storage when it has room, as after a strip of similar size).
  int64_t room = 0;
  for (int s = 0; s < strips.Size(); ++s)
    room += strips[s].size + 4;
  if (room > INT32_MAX / 2) {
    output.Clear();
    return;
  }
  output.resize(static_cast<int>(room));
  if (output.Size() != room) {
    output.Clear();
    return;
  }
  lvVector2* out = output.Data();
  int n = 0;
  for (int v = strips[0].first; v >= 0; v = pool[v].next)
    out[n++] = pool[v].point;
  for (int s = 1; s < strips.Size(); ++s) {
    const Strip& t = strips[s];
    DEBUGCHK(t.size >= 3);
    if (t.size < 3)
      continue;
    const lvVector2 last = out[n - 1];
    const lvVector2 beforeLast = out[n - 2];
    const lvVector2 t0 = pool[t.first].point;
    const int second = pool[t.first].next;
    const lvVector2 t1 = pool[second].point;
    if (last == t1 && beforeLast == t0) {
      // The strips continue each other.
    } else if (last == t0 && beforeLast == t1) {
      // One degenerate triangle turns the open edge round.
      out[n++] = beforeLast;
    } else {
      // Two repeated vertices bridge the strips with degenerate triangles.
      out[n++] = last;
      out[n++] = t0;
      out[n++] = t0;
      out[n++] = t1;
    }
    for (int v = pool[second].next; v >= 0; v = pool[v].next)
      out[n++] = pool[v].point;
  }
  output.resize(n);
}
