// Internal consistency checks and the diagnostic message sink.
//
// A failed check writes one line to the debug output,
//   "Unknown: DEBUGCHK failed in file <path> at line <n> \r\n",
// executes the processor's breakpoint instruction (which only traps under a
// debugger) and then carries on as if the check had passed. Checks are always
// compiled in; code that must run without them (the tessellator's arrays)
// chooses so through lvArray2's check policy, not through a build switch.
#pragma once

// Reports a failed check at file:line. Never returns early, never aborts.
void lvDebugCheckFailed(const char* file, int line);

// DEBUGCHK(condition): the check at the current source line.
#define DEBUGCHK(condition)                   \
  do {                                        \
    if (!(condition))                         \
      lvDebugCheckFailed(__FILE__, __LINE__); \
  } while (0)

// DEBUGCHK_LINE(condition, line): the check reported under a fixed line number,
// for checks whose reported position is part of the unit's documented behaviour.
#define DEBUGCHK_LINE(condition, line)      \
  do {                                      \
    if (!(condition))                       \
      lvDebugCheckFailed(__FILE__, (line)); \
  } while (0)

// The diagnostic sink of the container, the triangle stripper and the
// tessellator. It does nothing with what it is given.
void lvDebugMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Test seam: an observer that sees every message given to lvDebugMessage,
// already formatted. None is installed by default; passing NULL removes it.
typedef void (*lvDebugMessageObserver)(int level, const char* text);
void lvSetDebugMessageObserver(lvDebugMessageObserver observer);
