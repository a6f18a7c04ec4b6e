#include "tracehub.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

struct StoredMessage {
  unsigned line;
  unsigned mask;
  std::string message;
  std::string sourcePath;
  uintptr_t arguments[3];
};

struct Notification {
  HINSTANCE instance;
  DWORD reason;
};

// Both records outlive static destruction: notifications arrive during teardown.
std::vector<StoredMessage>& Messages() {
  static std::vector<StoredMessage>* messages = new std::vector<StoredMessage>();
  return *messages;
}

std::vector<Notification>& Notifications() {
  static std::vector<Notification>* notifications = new std::vector<Notification>();
  return *notifications;
}

bool g_print = false;
BOOL g_attachResult = TRUE;

}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  Notifications().push_back({instance, reason});
  return reason == DLL_PROCESS_ATTACH ? g_attachResult : TRUE;
}

void msg_send_3(const TraceDescriptor* descriptor, uintptr_t a, uintptr_t b, uintptr_t c) {
  if (!descriptor)
    return;
  StoredMessage stored{descriptor->line,
                       descriptor->mask,
                       descriptor->message ? descriptor->message : "",
                       descriptor->sourcePath ? descriptor->sourcePath : "",
                       {a, b, c}};
  if (g_print)
    fprintf(stderr, "[trace %s:%u mask %u] %s\n", stored.sourcePath.c_str(), stored.line,
            stored.mask, stored.message.c_str());
  Messages().push_back(stored);
}

int thMessageCount(void) {
  return static_cast<int>(Messages().size());
}

BOOL thMessage(int index, TraceMessage* out) {
  if (index < 0 || index >= thMessageCount() || !out)
    return FALSE;
  const StoredMessage& stored = Messages()[index];
  out->line = stored.line;
  out->mask = stored.mask;
  out->message = stored.message.c_str();
  out->sourcePath = stored.sourcePath.c_str();
  for (int i = 0; i < 3; ++i)
    out->arguments[i] = stored.arguments[i];
  return TRUE;
}

void thClearMessages(void) {
  Messages().clear();
}
void thPrintMessages(BOOL on) {
  g_print = on != FALSE;
}
int thNotificationCount(void) {
  return static_cast<int>(Notifications().size());
}

BOOL thNotification(int index, HINSTANCE* instance, DWORD* reason) {
  if (index < 0 || index >= thNotificationCount())
    return FALSE;
  if (instance)
    *instance = Notifications()[index].instance;
  if (reason)
    *reason = Notifications()[index].reason;
  return TRUE;
}

void thSetAttachResult(BOOL result) {
  g_attachResult = result;
}

}  // extern "C"
