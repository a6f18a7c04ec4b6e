// Start-up of the vector library: every loader notification goes to the
// platform diagnostics library, whose answer becomes the library's own.
#include <tracehub.h>
#include <wincore/dllentry.h>

namespace {

BOOL LibraryMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return DllMain(instance, reason, reserved);
}

}  // namespace

WINCORE_DLL_ENTRY("lvcanvas", LibraryMain)
