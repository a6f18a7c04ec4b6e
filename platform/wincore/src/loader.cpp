// Delivery and record of loader notifications.
#include <string.h>

#include <string>
#include <vector>

#include "wincore/dllentry.h"

namespace {

struct LoaderEvent {
  std::string module;
  DWORD reason;
  BOOL result;
};

// Never destroyed: detach notifications arrive while the process tears down.
std::vector<LoaderEvent>& Events() {
  static std::vector<LoaderEvent>* events = new std::vector<LoaderEvent>();
  return *events;
}

}  // namespace

extern "C" {

BOOL wcNotifyLoader(const char* module, WcDllEntry entry, HINSTANCE instance, DWORD reason) {
  BOOL result = entry ? entry(instance, reason, NULL) : TRUE;
  Events().push_back({module ? module : "", reason, result});
  return result;
}

int wcLoaderEventCount(void) {
  return static_cast<int>(Events().size());
}

BOOL wcLoaderEvent(int index, const char** module, DWORD* reason, BOOL* result) {
  if (index < 0 || index >= wcLoaderEventCount())
    return FALSE;
  const LoaderEvent& event = Events()[index];
  if (module)
    *module = event.module.c_str();
  if (reason)
    *reason = event.reason;
  if (result)
    *result = event.result;
  return TRUE;
}

BOOL wcModuleAttachResult(const char* module) {
  for (auto it = Events().rbegin(); it != Events().rend(); ++it)
    if (it->reason == DLL_PROCESS_ATTACH && module && it->module == module)
      return it->result;
  return FALSE;
}

}  // extern "C"
