// libFuzzer entry: the input is a fill rule byte followed by edges, four
// little-endian 16-bit coordinates each (x0, y0, x1, y1). Consecutive edges
// may or may not join; anything goes.
#include <stddef.h>
#include <stdint.h>

#include "lvtessellator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lvStripTessellator* tessellator = new lvStripTessellator();
  if (size < 1)
    return 0;
  tessellator->Begin(data[0] & 1);
  const uint8_t* p = data + 1;
  size_t edges = (size - 1) / 8;
  if (edges > 4000)
    edges = 4000;
  for (size_t i = 0; i < edges; ++i, p += 8) {
    int16_t c[4];
    for (int k = 0; k < 4; ++k)
      c[k] = static_cast<int16_t>(p[2 * k] | (p[2 * k + 1] << 8));
    tessellator->AddEdge(c[0], c[1], c[2], c[3]);
  }
  tessellator->Finish();
  tessellator->StripTriangles();
  int count = tessellator->GetStripVertexCount();
  if (count > 0) {
    lvNumber* xy = new (lvHeap) lvNumber[2 * static_cast<size_t>(count)];
    if (xy)
      tessellator->CopyStripVertices(xy);
    lvDeleteArray(xy);
  }
  return 0;
}
