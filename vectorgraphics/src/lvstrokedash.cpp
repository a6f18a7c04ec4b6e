// The dash pattern walk of one stroke call.
//
// The pattern alternates "on" (even index) and "off" (odd index) intervals
// along the cumulative path length. `position` is the path length at which the
// current interval ends. Negative entries count as 0. Positions saturate at
// the largest number instead of wrapping, so that a walk along a path whose
// length saturated still comes to an end.
#include <VG/openvg.h>
#include <math.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvstroke.h"

namespace {

double ToDouble(lvNumber n) {
  return n.Raw() / 65536.0;
}

// How far the caps of one dash reach past its two ends, together: nothing
// for butt caps, the width for square ones, and for round ones the length of
// the rectangle as wide as the line with the area of the disc.
double CapReach(int capStyle, double width) {
  switch (capStyle) {
    case VG_CAP_SQUARE:
      return width;
    case VG_CAP_ROUND:
      return width * (M_PI / 4);
    default:
      return 0;
  }
}

double Entry(const lvArray2<lvNumber>& pattern, int i) {
  return pattern[i] > lvNumber::Zero ? ToDouble(pattern[i]) : 0;
}

}  // namespace

lvDashLook lvLookOfDashes(const lvArray2<lvNumber>& pattern, const lvMatrix3& matrix,
                          lvNumber width, int capStyle, lvNumber tolerance) {
  lvDashLook look;
  const int count = pattern.Size() & ~1;
  double period = 0;
  for (int i = 0; i < count; ++i)
    period += Entry(pattern, i);
  if (period == 0 || !(period * lvMatrixStretch(matrix) < ToDouble(tolerance)))
    return look;
  // Each dash covers its own length and, of the gap after it, what the caps
  // on either side of that gap reach into it.
  const double reach = CapReach(capStyle, ToDouble(width));
  double covered = 0;
  for (int i = 0; i < count; i += 2) {
    const double gap = Entry(pattern, i + 1);
    covered += Entry(pattern, i) + (gap < reach ? gap : reach);
  }
  look.dashByDash = false;
  look.cover = covered >= period ? lvNumber::One : lvNumber::FromDouble(covered / period);
  return look;
}

lvDashLook lvLookOfDashes(const lvArray2<lvNumber>& pattern, const lvMatrix3& matrix,
                          lvNumber width, int capStyle) {
  const VGContext* ctx = lvGetCurrentContext();
  return lvLookOfDashes(pattern, matrix, width, capStyle, ctx ? ctx->flatness : lvNumber::One);
}

lvStrokeDash::lvStrokeDash(const lvArray2<lvNumber>& dashPattern)
    : pattern(dashPattern),
      count(dashPattern.Size() & ~1),
      boundaries(0),
      sum(lvNumber::Zero),
      dashing(false),
      position(lvNumber::Zero),
      index(0),
      on(true) {
  for (int i = 0; i < count; ++i)
    sum = lvSatAddNumber(sum, Entry(i));
  dashing = count != 0 && sum != lvNumber::Zero;
}

lvNumber lvStrokeDash::Entry(int i) const {
  return lvMaxNumber(pattern[i], lvNumber::Zero);
}

void lvStrokeDash::Restart(lvNumber length, lvNumber phase) {
  index = 0;
  on = true;
  position = lvSatSubNumber(length, lvNumberMod(phase, sum));
  for (;;) {
    position = lvSatAddNumber(position, Entry(index));
    if (position >= length)
      break;
    on = (index & 1) != 0;
    index = (index + 1) % count;
  }
}

bool lvStrokeDash::HasBoundaryBefore(lvNumber end) const {
  if (Exhausted())
    return false;
  if (position < end)
    return true;
  // A saturated position no longer moves; stopping there ends the walk.
  return position == end && position != lvNumber::Max &&
         Entry((index + 1) % count) == lvNumber::Zero;
}

bool lvStrokeDash::CanReach(lvNumber end) const {
  const lvNumber hundred = lvSatMulNumber(sum, lvNumber::Hundred);
  const lvNumber tenThousand = lvSatMulNumber(hundred, lvNumber::Hundred);
  return lvSatAddNumber(position, sum) >= end || lvSatAddNumber(position, hundred) >= end ||
         lvSatAddNumber(position, tenThousand) >= end;
}

void lvStrokeDash::Advance() {
  if (index & 1) {
    DEBUGCHK(!on);
    on = true;
  } else {
    DEBUGCHK(on);
    on = false;
  }
  index = (index + 1) % count;
  position = lvSatAddNumber(position, Entry(index));
  ++boundaries;
}
