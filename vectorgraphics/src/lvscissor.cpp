// Scissor edges and the build of the scissor sweep.
#include "lvscissor.h"

#include "lvnumber.h"

// Turns scissor rectangles into signed edges sorted by x, the order in which ForEachSpan sums
// windings; a failed append leaves Build with an empty list.
int lvCompareScissorEdges(const lvScissorEdge* a, const lvScissorEdge* b) {
  if (a->x > b->x)
    return 1;
  if (a->x < b->x)
    return -1;
  return 0;
}

bool lvAppendScissorEdges(lvArray2<lvScissorEdge>& edges, const lvRect& rect) {
  if (rect.width < 1 || rect.height < 1)
    return true;
  // A wrapped sum would put top below rect.y, and the edges would cover no rows.
  const int top = lvSatAdd(rect.y, rect.height);
  const int oldSize = edges.Size();
  edges.Append(lvScissorEdge(rect.x, rect.y, top, 1));
  edges.Append(lvScissorEdge(lvSatAdd(rect.x, rect.width), rect.y, top, -1));
  if (edges.Size() == oldSize + 2)
    return true;
  // A left edge kept without its right one would leave the winding non-zero to the row's end.
  edges.resize(oldSize);
  return false;
}

bool lvScissorSweep::Build(const lvArray2<lvRect>& rects) {
  edges.Clear();
  for (int i = 0; i < rects.Size(); ++i) {
    if (!lvAppendScissorEdges(edges, rects[i])) {
      edges.Clear();
      return false;
    }
  }
  edges.Sort(lvCompareScissorEdges);
  return true;
}
