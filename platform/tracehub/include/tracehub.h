// The platform diagnostics library: loader hand-off and trace messages.
#pragma once

#include <windows.h>

#define TRACEHUB_API __attribute__((visibility("default")))

// A constant trace descriptor: 16 bytes on the 32-bit handheld
// (line, zero, mask, message text, source path).
typedef struct TraceDescriptor {
  uint16_t line;
  uint16_t reserved;
  uint32_t mask;
  const char* message;
  const char* sourcePath;
} TraceDescriptor;

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TraceDescriptor) == 16, "trace descriptor layout");
#endif

// One received message, decoded.
typedef struct TraceMessage {
  unsigned line;
  unsigned mask;
  const char* message;
  const char* sourcePath;
  uintptr_t arguments[3];
} TraceMessage;

#ifdef __cplusplus
extern "C" {
#endif

TRACEHUB_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
TRACEHUB_API void msg_send_3(const TraceDescriptor* descriptor, uintptr_t a, uintptr_t b,
                             uintptr_t c);

// For tests: the messages received so far, oldest first, and the notifications.
TRACEHUB_API int thMessageCount(void);
TRACEHUB_API BOOL thMessage(int index, TraceMessage* out);
TRACEHUB_API void thClearMessages(void);
TRACEHUB_API void thPrintMessages(BOOL on);
TRACEHUB_API int thNotificationCount(void);
TRACEHUB_API BOOL thNotification(int index, HINSTANCE* instance, DWORD* reason);
// What DllMain answers at process attach (TRUE by default).
TRACEHUB_API void thSetAttachResult(BOOL result);

#ifdef __cplusplus
}
#endif
