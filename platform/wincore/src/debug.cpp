// Debug output and the breakpoint instruction.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "wincore/testhooks.h"

namespace {

bool g_capture = false;
int g_echo = -1;  // -1: not decided yet, read from the environment on first use
std::string* g_captured = nullptr;
unsigned long g_breaks = 0;

std::string& Captured() {
  if (!g_captured)
    g_captured = new std::string();  // lives for the process: output may come from destructors
  return *g_captured;
}

bool EchoOn() {
  if (g_echo < 0) {
    const char* setting = getenv("WINCORE_DEBUG_ECHO");
    g_echo = setting && strcmp(setting, "1") == 0;
  }
  return g_echo != 0;
}

void Emit(const char* text) {
  if (g_capture)
    Captured() += text;
  if (EchoOn())
    fputs(text, stderr);
}

// True when a tracer (a debugger) is attached to this process.
bool UnderDebugger() {
  FILE* status = fopen("/proc/self/status", "r");
  if (!status)
    return false;
  char line[256];
  bool traced = false;
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      traced = atoi(line + 10) != 0;
      break;
    }
  }
  fclose(status);
  return traced;
}

}  // namespace

extern "C" {

void OutputDebugStringA(LPCSTR text) {
  if (text)
    Emit(text);
}

void OutputDebugStringW(LPCWSTR text) {
  if (!text)
    return;
  // The handheld's debug output is wide; capture it as narrow text.
  std::string narrow;
  for (; *text; ++text)
    narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  Emit(narrow.c_str());
}

void DebugBreak(void) {
  ++g_breaks;
  if (UnderDebugger())
    raise(SIGTRAP);
}

void wcDebugCapture(BOOL on) {
  g_capture = on != FALSE;
}
const char* wcDebugCaptured(void) {
  return Captured().c_str();
}
void wcDebugClear(void) {
  Captured().clear();
}
void wcDebugEcho(BOOL on) {
  g_echo = on != FALSE;
}
unsigned long wcDebugBreakCount(void) {
  return g_breaks;
}

}  // extern "C"
