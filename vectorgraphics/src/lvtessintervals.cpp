// Interval tree over pass 1's active segments (see lvtessintervals.h).
#include "lvtessintervals.h"

// Reads just the two direct children, so their highest values must be right before this runs; the
// result tells whether the stored value changed.
bool lvSegmentIntervals::Recount(int node) {
  lvIntervalNode& n = nodes[node];
  int32_t highest = n.high;
  if (n.left >= 0 && nodes[n.left].highest > highest)
    highest = nodes[n.left].highest;
  if (n.right >= 0 && nodes[n.right].highest > highest)
    highest = nodes[n.right].highest;
  const bool changed = highest != n.highest;
  n.highest = highest;
  return changed;
}

void lvSegmentIntervals::Insert(int segment, int32_t low, int32_t high) {
  // Before compares the stored low ends, so the range must be written ahead of the descent. With a
  // negative root the loop is skipped and Attach gets that root.
  nodes[segment].low = low;
  nodes[segment].high = high;
  int at = root;
  bool asLeft = false;
  while (at >= 0) {
    asLeft = Before(segment, at);
    int next = asLeft ? nodes[at].left : nodes[at].right;
    if (next < 0)
      break;
    at = next;
  }
  Attach(segment, at, asLeft);
}

bool lvSegmentIntervals::Overlapping(int32_t low, int32_t high, lvTessList<int>& out) {
  pending.Clear();
  if (root >= 0 && !pending.Append(root))
    return false;
  while (pending.Size() > 0) {
    const int at = pending[pending.Size() - 1];
    pending.Truncate(pending.Size() - 1);
    const lvIntervalNode& n = nodes[at];
    if (n.highest < low)
      continue;  // everything here ends below the range
    // Pushed ahead of the low test: for the range [5, 9], a node starting at 12 is dropped with
    // its right subtree, yet its left child spanning [3, 5] still counts.
    if (n.left >= 0 && !pending.Append(n.left))
      return false;
    if (n.low > high)
      continue;  // this node and all after it start above the range
    if (n.high >= low && !out.Append(at))
      return false;
    if (n.right >= 0 && !pending.Append(n.right))
      return false;
  }
  return true;
}
