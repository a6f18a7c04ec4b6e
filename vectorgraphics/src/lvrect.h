// lvRect: an integer rectangle (x, y, width, height); the element of the
// context's scissor list and of the image code's clip and overlap rectangles.
#pragma once

struct lvRect {
  lvRect() : x(0), y(0), width(0), height(0) {}
  lvRect(int rx, int ry, int rw, int rh) : x(rx), y(ry), width(rw), height(rh) {}

  // In place. A rectangle of negative width or height on either side gives the
  // all-zero rectangle; otherwise the overlap, empty (0 wide or high) when none.
  void Intersect(const lvRect& other);
  bool IsEmpty() const { return width <= 0 || height <= 0; }

  int x;
  int y;
  int width;
  int height;
};

static_assert(sizeof(lvRect) == 16, "lvRect is four 32-bit ints");
