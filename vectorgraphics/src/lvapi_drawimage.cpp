// vgDrawImage: the image family's drawing entry point. The body, shared with
// image glyphs, is lvDrawImageInternal.
#include <VG/openvg.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawimage.h"
#include "lvimage.h"

void vgDrawImage(VGImage image) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidImage(image), VG_BAD_HANDLE_ERROR))
    return;
  lvImage* img = reinterpret_cast<lvImage*>(image);
  if (lvRaiseIf(ctx, lvIsImageInUse(img), VG_IMAGE_IN_USE_ERROR))
    return;
  // Whether anything was drawn is of no concern to the caller.
  lvDrawImageInternal(ctx, img, ctx->imageUserToSurface);
}
