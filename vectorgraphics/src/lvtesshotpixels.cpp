// Hot pixel index of pass 1 (see lvtesshotpixels.h).
#include "lvtesshotpixels.h"

#include <math.h>

#include <algorithm>

#include "lvtesswide.h"

namespace {

const int kLeafPixels = 8;

template <class Entry>
struct ByX {
  bool operator()(const Entry& a, const Entry& b) const {
    return a.point.x < b.point.x || (a.point.x == b.point.x && a.point.y < b.point.y);
  }
};
template <class Entry>
struct ByY {
  bool operator()(const Entry& a, const Entry& b) const {
    return a.point.y < b.point.y || (a.point.y == b.point.y && a.point.x < b.point.x);
  }
};

}  // namespace

bool lvTouchesBox(const lvSweepPoint& p, const lvSweepPoint& q, int64_t x0, int64_t y0, int64_t x1,
                  int64_t y1) {
  int64_t px = 2 * static_cast<int64_t>(p.x), py = 2 * static_cast<int64_t>(p.y);
  int64_t qx = 2 * static_cast<int64_t>(q.x), qy = 2 * static_cast<int64_t>(q.y);
  if (std::max(px, qx) < x0 || std::min(px, qx) > x1)
    return false;
  if (std::max(py, qy) < y0 || std::min(py, qy) > y1)
    return false;
  // Inside the boxes' overlap the segment touches the box unless all four
  // corners lie on one side of its line: unless the line's value at the
  // centre exceeds its change to any corner ("reach"). Far from that limit
  // double precision decides, the rounding of either being much smaller
  // than the slack; near it the corners are tested exactly.
  double dx = static_cast<double>(qx - px), dy = static_cast<double>(qy - py);
  double cx = 0.5 * static_cast<double>(x0 + x1) - static_cast<double>(px);
  double cy = 0.5 * static_cast<double>(y0 + y1) - static_cast<double>(py);
  double centre = fabs(dx * cy - dy * cx);
  double reach =
      0.5 * (fabs(dx) * static_cast<double>(y1 - y0) + fabs(dy) * static_cast<double>(x1 - x0));
  double slack = 1e-12 * (fabs(dx * cy) + fabs(dy * cx) + reach) + 4.0;
  if (centre > reach + slack)
    return false;
  if (centre < reach - slack)
    return true;
  int s0 = lvOrient(px, py, qx, qy, x0, y0);
  int s1 = lvOrient(px, py, qx, qy, x1, y0);
  int s2 = lvOrient(px, py, qx, qy, x0, y1);
  int s3 = lvOrient(px, py, qx, qy, x1, y1);
  if (s0 > 0 && s1 > 0 && s2 > 0 && s3 > 0)
    return false;
  if (s0 < 0 && s1 < 0 && s2 < 0 && s3 < 0)
    return false;
  return true;
}

// Computed on doubled coordinates so that the cell borders are integers.
bool lvTouchesCell(const lvSweepPoint& p, const lvSweepPoint& q, const lvSweepPoint& c) {
  if (c == p || c == q)
    return true;  // an end point is its cell's centre
  int64_t x0 = 2 * static_cast<int64_t>(c.x) - 1;
  int64_t y0 = 2 * static_cast<int64_t>(c.y) - 1;
  return lvTouchesBox(p, q, x0, y0, x0 + 2, y0 + 2);
}

void lvHotPixelIndex::Release(int keep) {
  points.Release(keep);
  nodes.Release(keep);
  pending.Release(keep);
}

// Makes the node of pixels [first, end) and its subtree; returns its number.
int lvHotPixelIndex::BuildNode(int first, int end) {
  Entry* v = points.Data();
  const lvSweepPoint& f = v[first].point;
  Node node = {first, end, -1, -1, f.x, f.y, f.x, f.y};
  for (int i = first + 1; i < end; ++i) {
    node.minX = std::min(node.minX, v[i].point.x);
    node.maxX = std::max(node.maxX, v[i].point.x);
    node.minY = std::min(node.minY, v[i].point.y);
    node.maxY = std::max(node.maxY, v[i].point.y);
  }
  if (!nodes.Append(node)) {
    failed = true;
    return -1;
  }
  const int self = nodes.Size() - 1;
  if (end - first <= kLeafPixels)
    return self;
  const int mid = first + (end - first) / 2;
  const int64_t width = static_cast<int64_t>(node.maxX) - node.minX;
  const int64_t height = static_cast<int64_t>(node.maxY) - node.minY;
  if (width >= height)
    std::nth_element(v + first, v + mid, v + end, ByX<Entry>());
  else
    std::nth_element(v + first, v + mid, v + end, ByY<Entry>());
  const int left = BuildNode(first, mid);
  const int right = BuildNode(mid, end);
  nodes[self].left = left;
  nodes[self].right = right;
  return self;
}

bool lvHotPixelIndex::Build(const lvSweepPoint* pixels, int count) {
  points.Clear();
  nodes.Clear();
  failed = false;
  for (int i = 0; i < count; ++i) {
    const Entry entry = {pixels[i], i};
    if (!points.Append(entry))
      return false;
  }
  if (count > 0)
    BuildNode(0, count);
  return !failed;
}

bool lvHotPixelIndex::Collect(const lvSweepPoint& p, const lvSweepPoint& q, lvTessList<int>& out) {
  pending.Clear();
  if (nodes.Size() > 0 && !pending.Append(0))
    return false;
  const Entry* v = points.Data();
  while (pending.Size() > 0) {
    const Node& n = nodes[pending[pending.Size() - 1]];
    pending.Truncate(pending.Size() - 1);
    if (!lvTouchesBox(p, q, 2 * static_cast<int64_t>(n.minX) - 1,
                      2 * static_cast<int64_t>(n.minY) - 1, 2 * static_cast<int64_t>(n.maxX) + 1,
                      2 * static_cast<int64_t>(n.maxY) + 1))
      continue;
    if (n.left < 0) {
      for (int i = n.first; i < n.end; ++i) {
        if (lvTouchesCell(p, q, v[i].point) && !out.Append(v[i].place))
          return false;
      }
      continue;
    }
    if (!pending.Append(n.left) || !pending.Append(n.right))
      return false;
  }
  return true;
}
