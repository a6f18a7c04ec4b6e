// The consistency-check report and the diagnostic message sink.
#include "lvdebug.h"

#include <stdarg.h>
#include <stdio.h>
#include <windows.h>

namespace {

lvDebugMessageObserver g_messageObserver = NULL;

}  // namespace

void lvDebugCheckFailed(const char* file, int line) {
  char text[512];
  snprintf(text, sizeof text, "%s: DEBUGCHK failed in file %s at line %d \r\n", "Unknown",
           file ? file : "", line);
  OutputDebugStringA(text);
  DebugBreak();
}

void lvDebugMessage(int level, const char* format, ...) {
  // The sink itself does nothing; only a test observer sees the text.
  if (!g_messageObserver || !format)
    return;
  char text[512];
  va_list values;
  va_start(values, format);
  vsnprintf(text, sizeof text, format, values);
  va_end(values);
  g_messageObserver(level, text);
}

void lvSetDebugMessageObserver(lvDebugMessageObserver observer) {
  g_messageObserver = observer;
}
