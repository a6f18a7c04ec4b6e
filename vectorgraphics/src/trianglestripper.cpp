#include "trianglestripper.h"

#include "lvdebug.h"

TriangleStripper::TriangleStripper() { strips.Resize(1); }

TriangleStripper::~TriangleStripper() { strips.Clear(); }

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
  strip.Append(*third);
  return true;
}

bool TriangleStripper::TryExtendStrip(lvArray2<lvVector2>& strip, const lvTriangle& t) {
  if (strip.Size() == 0) {
    strip.Append(t.v0);
    strip.Append(t.v1);
    strip.Append(t.v2);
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
  for (int i = 0; i < strips.Size(); ++i) {
    if (TryExtendStrip(strips[i], t))
      return;
  }
  lvArray2<lvVector2> fresh;
  bool taken = TryExtendStrip(fresh, t);
  DEBUGCHK(taken);
  (void)taken;
  strips.Append(fresh);
}

void TriangleStripper::BuildStrip(lvArray2<lvVector2>& output) {
  output.Clear();
  if (strips.Size() == 0 || strips[0].Size() < 3)
    return;
  output = strips[0];
  for (int s = 1; s < strips.Size(); ++s) {
    const lvArray2<lvVector2>& t = strips[s];
    DEBUGCHK(t.Size() >= 3);
    if (t.Size() < 3)
      continue;
    int n = output.Size();
    const lvVector2 last = output[n - 1];
    const lvVector2 beforeLast = output[n - 2];
    if (last == t[1] && beforeLast == t[0]) {
      // The strips continue each other.
    } else if (last == t[0] && beforeLast == t[1]) {
      // One degenerate triangle turns the open edge round.
      output.Append(beforeLast);
    } else {
      // Two repeated vertices bridge the strips with degenerate triangles.
      output.Append(last);
      output.Append(t[0]);
      output.Append(t[0]);
      output.Append(t[1]);
    }
    output.Append(t.Data() + 2, t.Size() - 2);
  }
}
