// Delivers the loader's process attach and detach to the driver's DllMain.
// Kept apart from DllMain itself so that unit tests linking the driver's
// objects statically drive DllMain by hand.
#include <wincore/dllentry.h>

#include "driverentry.h"

WINCORE_DLL_ENTRY("polydriver", polydriver::DllMain)
