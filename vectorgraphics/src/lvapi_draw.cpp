// vgDrawPath: the entry point of path drawing.
#include <VG/openvg.h>
#include <windows.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawpath.h"
#include "lvpath.h"

void vgDrawPath(VGPath path, VGbitfield paintModes) {
  OutputDebugStringA("\r\n VG_API(DrawPath) ========");
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (!ctx->IsValidPath(path)) {
    lvSetError(ctx, VG_BAD_HANDLE_ERROR);
    return;
  }
  // Zero is refused along with unknown bits, so a caller must ask for fill, stroke or both.
  // VG_FILL_PATH | VG_STROKE_PATH leaves nothing after the mask and passes; one extra bit raises
  // the error before anything is drawn.
  if (paintModes == 0 || (paintModes & ~(VG_FILL_PATH | VG_STROKE_PATH)) != 0) {
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
    return;
  }
  OutputDebugStringA("\r\n vgDrawPath++ ");
  lvDrawPathInternal(ctx, reinterpret_cast<lvPath*>(path), ctx->pathUserToSurface, paintModes);
}
