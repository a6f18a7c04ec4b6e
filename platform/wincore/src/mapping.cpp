// File mappings backed by anonymous shared memory (the handheld's
// pagefile-backed mappings), system metrics and thread-notification settings.
#include <sys/mman.h>

#include <set>

#include "wincore/testhooks.h"

namespace {

struct FileMapping {
  SIZE_T bytes;
};

bool g_failMappings = false;
int g_liveMappings = 0;
int g_screenWidth = 240;
int g_screenHeight = 320;

std::set<HANDLE>& Mappings() {
  static std::set<HANDLE>* mappings = new std::set<HANDLE>();
  return *mappings;
}

std::set<std::pair<void*, SIZE_T>>& Views() {
  static std::set<std::pair<void*, SIZE_T>>* views = new std::set<std::pair<void*, SIZE_T>>();
  return *views;
}

std::set<HMODULE>& ThreadCallsDisabled() {
  static std::set<HMODULE>* modules = new std::set<HMODULE>();
  return *modules;
}

}  // namespace

extern "C" {

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR) {
  // Only pagefile-backed (anonymous) mappings exist on this platform layer.
  if (g_failMappings || file != INVALID_HANDLE_VALUE)
    return NULL;
  if (protect != PAGE_READWRITE && protect != PAGE_READONLY)
    return NULL;
  uint64_t bytes = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (bytes == 0 || bytes > SIZE_MAX)
    return NULL;
  FileMapping* mapping = new FileMapping{static_cast<SIZE_T>(bytes)};
  Mappings().insert(mapping);
  ++g_liveMappings;
  return mapping;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T bytesToMap) {
  if (!Mappings().count(handle) || fileOffsetHigh || fileOffsetLow)
    return NULL;
  FileMapping* mapping = static_cast<FileMapping*>(handle);
  SIZE_T bytes = bytesToMap ? bytesToMap : mapping->bytes;
  if (bytes > mapping->bytes)
    return NULL;
  int protection = PROT_READ | ((desiredAccess & FILE_MAP_WRITE) ? PROT_WRITE : 0);
  void* base = mmap(NULL, bytes, protection, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED)
    return NULL;
  Views().insert({base, bytes});
  return base;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  for (auto it = Views().begin(); it != Views().end(); ++it) {
    if (it->first == baseAddress) {
      munmap(it->first, it->second);
      Views().erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CloseHandle(HANDLE object) {
  if (!Mappings().erase(object))
    return FALSE;
  delete static_cast<FileMapping*>(object);
  --g_liveMappings;
  return TRUE;
}

int GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN)
    return g_screenWidth;
  if (index == SM_CYSCREEN)
    return g_screenHeight;
  return 0;
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
  if (!module)
    return FALSE;
  ThreadCallsDisabled().insert(module);
  return TRUE;
}

void wcFailFileMappings(BOOL fail) {
  g_failMappings = fail != FALSE;
}
int wcLiveFileMappings(void) {
  return g_liveMappings;
}
void wcSetScreenSize(int width, int height) {
  g_screenWidth = width;
  g_screenHeight = height;
}
BOOL wcThreadCallsDisabled(HMODULE module) {
  return ThreadCallsDisabled().count(module) != 0;
}

}  // extern "C"
