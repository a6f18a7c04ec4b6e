// The dash pattern walk of one stroke call.
//
// The pattern alternates "on" (even index) and "off" (odd index) intervals
// along the cumulative path length. `position` is the path length at which the
// current interval ends. Negative entries count as 0. Positions saturate at
// the largest number instead of wrapping, so that a walk along a path whose
// length saturated still comes to an end.
#include "lvdebug.h"
#include "lvstroke.h"

lvStrokeDash::lvStrokeDash(const lvArray2<lvNumber>& dashPattern)
    : pattern(dashPattern),
      count(dashPattern.Size() & ~1),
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
}
