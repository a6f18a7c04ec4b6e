/*
 * Records calls in one growing array shared by the whole process, each entry with its arguments
 * and a text formatted when the call is logged. Entries are added only while the log is on, and
 * the extern "C" functions read them by index, giving null or 0 outside the range. Growing or
 * clearing moves or frees the array, so a text pointer holds only until then.
 */
#include "calllog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rastercore/testing.h"

namespace rc {
namespace {

constexpr int kMaxArgs = 10;
constexpr int kTextSize = 160;

struct LogEntry {
  // Kept as a pointer, not copied, so the string must outlive the entry; a literal does.
  const char* name;
  int count;
  LogArg args[kMaxArgs];
  char text[kTextSize];
};

struct CallLog {
  bool on = false;
  LogEntry* entries = nullptr;
  int count = 0;
  int capacity = 0;
};

CallLog& theLog() {
  static CallLog log;
  return log;
}

void formatEntry(LogEntry& e) {
  // snprintf returns the length the full text would have had, so `used` can pass kTextSize; the
  // loop condition then ends the formatting.
  int used = snprintf(e.text, kTextSize, "%s(", e.name);
  for (int i = 0; i < e.count && used < kTextSize; ++i) {
    const LogArg& a = e.args[i];
    const char* sep = i ? ", " : "";
    const int left = kTextSize - used;
    // Integers below 256 stay decimal, negative ones included: 255 gives 255, 256 gives 0x100, -1
    // gives -1.
    if (a.kind == LogArgKind::Float)
      used += snprintf(e.text + used, left, "%s%g", sep, a.number);
    else if (a.kind == LogArgKind::Pointer)
      used += a.integer
                  ? snprintf(e.text + used, left, "%s%p", sep, reinterpret_cast<void*>(a.integer))
                  : snprintf(e.text + used, left, "%sNULL", sep);
    else if (a.integer >= 256)
      used += snprintf(e.text + used, left, "%s0x%lX", sep, static_cast<unsigned long>(a.integer));
    else
      used += snprintf(e.text + used, left, "%s%ld", sep, static_cast<long>(a.integer));
  }
  // The bracket needs room for itself and the terminator. A text that was cut keeps the terminator
  // snprintf wrote and has no bracket.
  if (used < kTextSize - 1) {
    e.text[used] = ')';
    e.text[used + 1] = '\0';
  }
}

bool reserveOne(CallLog& log) {
  if (log.count < log.capacity)
    return true;
  const int capacity = log.capacity ? log.capacity * 2 : 256;
  // On failure realloc leaves the old array alone, so earlier entries survive and only the new
  // call is dropped.
  void* grown = realloc(log.entries, sizeof(LogEntry) * static_cast<size_t>(capacity));
  if (!grown)
    return false;
  log.entries = static_cast<LogEntry*>(grown);
  log.capacity = capacity;
  return true;
}

}  // namespace

bool callLogOn() {
  return theLog().on;
}

void appendLogEntry(const char* name, const LogArg* args, int count) {
  CallLog& log = theLog();
  if (!log.on || !reserveOne(log))
    return;
  LogEntry& e = log.entries[log.count++];
  e.name = name;
  // Arguments past the tenth are dropped, from the count as well.
  e.count = count < kMaxArgs ? count : kMaxArgs;
  for (int i = 0; i < e.count; ++i)
    e.args[i] = args[i];
  formatEntry(e);
}

}  // namespace rc

using rc::theLog;

extern "C" {

void rcCallLogEnable(int on) {
  theLog().on = on != 0;
}

void rcCallLogClear(void) {
  rc::CallLog& log = theLog();
  // Logging stays on or off as it was.
  free(log.entries);
  log.entries = nullptr;
  log.count = log.capacity = 0;
}

int rcCallLogCount(void) {
  return theLog().count;
}

const char* rcCallLogName(int index) {
  const rc::CallLog& log = theLog();
  return index >= 0 && index < log.count ? log.entries[index].name : nullptr;
}

const char* rcCallLogText(int index) {
  const rc::CallLog& log = theLog();
  return index >= 0 && index < log.count ? log.entries[index].text : nullptr;
}

int rcCallLogArgCount(int index) {
  const rc::CallLog& log = theLog();
  return index >= 0 && index < log.count ? log.entries[index].count : 0;
}

intptr_t rcCallLogArg(int index, int arg) {
  const rc::CallLog& log = theLog();
  if (index < 0 || index >= log.count || arg < 0 || arg >= log.entries[index].count)
    return 0;
  return log.entries[index].args[arg].integer;
}

double rcCallLogFloatArg(int index, int arg) {
  const rc::CallLog& log = theLog();
  if (index < 0 || index >= log.count || arg < 0 || arg >= log.entries[index].count)
    return 0;
  return log.entries[index].args[arg].number;
}

}  // extern "C"
