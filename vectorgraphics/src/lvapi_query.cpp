// Errors, strings and the hardware query.
#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpixelformat.h"

namespace {

// Answers the error, string and hardware queries, each inside its own lvApiFrame. Without a
// current context the error query returns VG_NO_CONTEXT_ERROR and the string query NULL, while the
// hardware query still gives its fixed answer.
const char kVendor[] = "Lorvane";
const char kRenderer[] = "lvcanvas 1.1 GLES Accelerated Implementation Dec 12 2007";
const char kVersion[] = "1.1";
const char kExtensions[] = "";

const VGubyte* AsString(const char* text) {
  return reinterpret_cast<const VGubyte*>(text);
}

bool IsValidQuerySetting(VGHardwareQueryType key, VGint setting) {
  switch (key) {
    case VG_IMAGE_FORMAT_QUERY:
      return lvIsValidImageFormat(setting);
    case VG_PATH_DATATYPE_QUERY:
      return setting >= VG_PATH_DATATYPE_S_8 && setting <= VG_PATH_DATATYPE_F;
    default:
      return false;
  }
}

}  // namespace

VGErrorCode vgGetError(void) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_NO_CONTEXT_ERROR;
  VGErrorCode error = ctx->error;
  // Reading clears the record; until then lvSetError drops every later error.
  ctx->error = VG_NO_ERROR;
  return error;
}

const VGubyte* vgGetString(VGStringID name) {
  lvApiFrame frame;
  if (!frame.Context())
    return NULL;
  switch (name) {
    case VG_VENDOR:
      return AsString(kVendor);
    case VG_RENDERER:
      return AsString(kRenderer);
    case VG_VERSION:
      return AsString(kVersion);
    case VG_EXTENSIONS:
      return AsString(kExtensions);
    default:
      return NULL;
  }
}

VGHardwareQueryResult vgHardwareQuery(VGHardwareQueryType key, VGint setting) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  // A bad key or setting only records an error, and the result is the same either way. Without a
  // context there is nowhere to record it.
  if (ctx && !IsValidQuerySetting(key, setting))
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
  return VG_HARDWARE_UNACCELERATED;
}
