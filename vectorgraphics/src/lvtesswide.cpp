// Exact 128-bit products of the tessellator's predicates (see lvtesswide.h).
#include "lvtesswide.h"

int lvProductDifferenceSignExact(int64_t a, int64_t b, int64_t c, int64_t d) {
  return lvWideSign(lvWideSub(lvWideMul(a, b), lvWideMul(c, d)));
}
