// lvTexturePlace: where the texels of a texture laid over surface pixels lie.
// A cached texture built for one place serves only that place: the same
// strip drawn elsewhere, or under another matrix, covers other pixels.
#pragma once

#include "lvvecmat.h"

struct lvTexturePlace {
  lvTexturePlace() : originX(0), originY(0), cell(1) {}
  bool operator==(const lvTexturePlace& o) const {
    return originX == o.originX && originY == o.originY && cell == o.cell &&
           lvMatricesEqual(stripMatrix, o.stripMatrix);
  }
  bool operator!=(const lvTexturePlace& o) const { return !(*this == o); }

  lvMatrix3 stripMatrix;  // the strip's space to the surface
  int originX, originY;   // surface pixel of texel (0, 0)'s corner
  int cell;               // surface pixels per texel
};
