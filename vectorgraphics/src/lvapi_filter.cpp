// The image-filter entry points: argument checks, then the filter bodies of
// lvImage with the context's filter settings.
#include <VG/openvg.h>
#include <stdint.h>
#include <string.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvimage.h"
#include "lvnumber.h"

namespace {

// Both kernel sides may reach LV_MAX_KERNEL_SIDE inclusive. LV_COLOR_MATRIX_ENTRIES is the number
// of floats vgColorMatrix reads from the caller's array.
enum { LV_MAX_KERNEL_SIDE = 256, LV_LOOKUP_ENTRIES = 256, LV_COLOR_MATRIX_ENTRIES = 20 };

lvImage* ImageOf(VGImage handle) {
  return reinterpret_cast<lvImage*>(handle);
}

// The context values every filter body receives.
struct FilterSettings {
  bool linear;
  bool premultiplied;
  int channelMask;
};

// Reads the context at the time of the call. Only the low four bits of the channel mask survive,
// so 0x1F becomes 0x0F and the filter bodies get a value from 0 to 15.
FilterSettings SettingsOf(const VGContext* ctx) {
  FilterSettings settings;
  settings.linear = ctx->filterFormatLinear != 0;
  settings.premultiplied = ctx->filterFormatPremultiplied != 0;
  settings.channelMask = ctx->filterChannelMask & 15;
  return settings;
}

// The frame of every filter call: both handles valid (else
// VG_BAD_HANDLE_ERROR), then none of the call's own conditions nor an overlap
// of the two images (else VG_ILLEGAL_ARGUMENT_ERROR). On success both images
// are in memory and the destination's texture is dropped.
class FilterCall {
 public:
  // A constructor cannot report failure, so the outcome is left in checked: it stays false, and
  // dst and src stay NULL, when there is no context or either handle is bad.
  FilterCall(VGImage dstHandle, VGImage srcHandle)
      : ctx(frame.Context()), dst(NULL), src(NULL), checked(false) {
    if (!ctx)
      return;
    if (lvRaiseIf(ctx, !ctx->IsValidImage(dstHandle) || !ctx->IsValidImage(srcHandle),
                  VG_BAD_HANDLE_ERROR))
      return;
    dst = ImageOf(dstHandle);
    src = ImageOf(srcHandle);
    checked = true;
  }

  // Whether the handles passed and the call's argument condition holds.
  bool Accept(bool argumentsValid) {
    // The constructor has already dealt with a missing context or bad handle, so no second error
    // is raised and the NULL images are not touched.
    if (!checked)
      return false;
    // The overlap test runs only when the arguments are valid; either failure raises the same
    // error.
    if (lvRaiseIf(ctx, !argumentsValid || dst->Overlaps(src), VG_ILLEGAL_ARGUMENT_ERROR))
      return false;
    // Both images must be in memory before a filter body runs. If either cannot be brought there,
    // the call ends with an out-of-memory error and no filtering.
    if (!src->SyncStorage(LV_IMAGE_IN_MEMORY, false) ||
        !dst->SyncStorage(LV_IMAGE_IN_MEMORY, false)) {
      lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
      return false;
    }
    // Reached only once every check and both syncs have succeeded, so a rejected call does not get
    // as far as dropping the texture.
    dst->ReleaseTexture();
    return true;
  }

  // A body that could not get its working memory changed nothing; say so.
  void Finish(bool done) {
    if (!done)
      lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
  }

  // For entry points that must read the caller's data or the source image before they can form the
  // condition for Accept.
  bool HandlesValid() const { return checked; }
  VGContext* Context() const { return ctx; }
  lvImage* Dst() const { return dst; }
  lvImage* Src() const { return src; }
  // Dereferences ctx, so call it only after Accept has returned true.
  FilterSettings Settings() const { return SettingsOf(ctx); }

 private:
  // Must stay declared before ctx: members are initialised in declaration order, and ctx is
  // fetched from frame. As a member it also lives until the entry point returns.
  lvApiFrame frame;
  VGContext* ctx;
  lvImage* dst;
  lvImage* src;
  bool checked;
};

// A range test, which relies on the four tiling modes having consecutive values from VG_TILE_FILL
// to VG_TILE_REFLECT.
bool IsTilingMode(VGTilingMode mode) {
  return mode >= VG_TILE_FILL && mode <= VG_TILE_REFLECT;
}

// Sides 1 and 256 pass; 0, negative values and 257 fail.
bool IsKernelSide(VGint side) {
  return side >= 1 && side <= LV_MAX_KERNEL_SIDE;
}

// Checks for null and for VGshort alignment only; the array's length cannot be checked and is the
// caller's duty.
bool IsKernelUsable(const VGshort* kernel) {
  return kernel && lvIsAligned(kernel, 2);
}

lvNumber NumberOf(VGfloat f) {
  return lvNumber::FromFloatNonZero(f);
}

// Compares for equality instead of testing bits, so a combination such as VG_RED | VG_GREEN is
// refused: exactly one channel must be named.
bool IsSourceChannel(VGImageChannel channel) {
  return channel == VG_RED || channel == VG_GREEN || channel == VG_BLUE || channel == VG_ALPHA;
}

}  // namespace

VG_API_CALL void VG_API_ENTRY vgColorMatrix(VGImage dst, VGImage src,
                                            const VGfloat* matrix) VG_API_EXIT {
  FilterCall call(dst, src);
  // Stops before the matrix is read when the call has already failed on its handles.
  if (!call.HandlesValid())
    return;
  // Decided before the loop so that a null or misaligned matrix is never dereferenced; the same
  // result then goes to Accept, which raises the error.
  const bool usable = matrix && lvIsAligned(matrix, 4);
  lvNumber numbers[LV_COLOR_MATRIX_ENTRIES];
  if (usable) {
    for (int i = 0; i < LV_COLOR_MATRIX_ENTRIES; ++i) {
      VGfloat f;
      memcpy(&f, matrix + i, sizeof f);
      numbers[i] = NumberOf(f);
    }
  }
  if (!call.Accept(usable))
    return;
  FilterSettings s = call.Settings();
  call.Finish(lvImage::ColorMatrix(call.Dst(), call.Src(), numbers, s.linear, s.premultiplied,
                                   s.channelMask));
}

VG_API_CALL void VG_API_ENTRY vgConvolve(VGImage dst, VGImage src, VGint kernelWidth,
                                         VGint kernelHeight, VGint shiftX, VGint shiftY,
                                         const VGshort* kernel, VGfloat scale, VGfloat bias,
                                         VGTilingMode tilingMode) VG_API_EXIT {
  FilterCall call(dst, src);
  // The shifts, scale and bias are not part of the condition, so their values never cause an error
  // here.
  if (!call.Accept(IsKernelUsable(kernel) && IsKernelSide(kernelWidth) &&
                   IsKernelSide(kernelHeight) && IsTilingMode(tilingMode)))
    return;
  FilterSettings s = call.Settings();
  call.Finish(lvImage::Convolve(call.Dst(), call.Src(), kernelWidth, kernelHeight, shiftX, shiftY,
                                kernel, NumberOf(scale), NumberOf(bias), tilingMode,
                                call.Context()->tileFillColor, s.linear, s.premultiplied,
                                s.channelMask));
}

VG_API_CALL void VG_API_ENTRY vgSeparableConvolve(VGImage dst, VGImage src, VGint kernelWidth,
                                                  VGint kernelHeight, VGint shiftX, VGint shiftY,
                                                  const VGshort* kernelX, const VGshort* kernelY,
                                                  VGfloat scale, VGfloat bias,
                                                  VGTilingMode tilingMode) VG_API_EXIT {
  FilterCall call(dst, src);
  // Each kernel pointer is tested on its own; one bad pointer rejects the whole call.
  if (!call.Accept(IsKernelUsable(kernelX) && IsKernelUsable(kernelY) &&
                   IsKernelSide(kernelWidth) && IsKernelSide(kernelHeight) &&
                   IsTilingMode(tilingMode)))
    return;
  FilterSettings s = call.Settings();
  call.Finish(lvImage::SeparableConvolve(call.Dst(), call.Src(), kernelWidth, kernelHeight, shiftX,
                                         shiftY, kernelX, kernelY, NumberOf(scale), NumberOf(bias),
                                         tilingMode, call.Context()->tileFillColor, s.linear,
                                         s.premultiplied, s.channelMask));
}

VG_API_CALL void VG_API_ENTRY vgGaussianBlur(VGImage dst, VGImage src, VGfloat stdDeviationX,
                                             VGfloat stdDeviationY,
                                             VGTilingMode tilingMode) VG_API_EXIT {
  FilterCall call(dst, src);
  const lvNumber limit = lvNumber::FromInt(128);
  const lvNumber dx = NumberOf(stdDeviationX);
  const lvNumber dy = NumberOf(stdDeviationY);
  // The limits apply to the converted numbers, the same ones the blur receives. Each deviation
  // must lie above 0 and at most 128: 128 passes, while 0 and 200 raise the error.
  if (!call.Accept(dx > lvNumber::Zero && dx <= limit && dy > lvNumber::Zero && dy <= limit &&
                   IsTilingMode(tilingMode)))
    return;
  FilterSettings s = call.Settings();
  call.Finish(lvImage::GaussianBlur(call.Dst(), call.Src(), dx, dy, tilingMode,
                                    call.Context()->tileFillColor, s.linear, s.premultiplied,
                                    s.channelMask));
}

VG_API_CALL void VG_API_ENTRY vgLookup(VGImage dst, VGImage src, const VGubyte* redLUT,
                                       const VGubyte* greenLUT, const VGubyte* blueLUT,
                                       const VGubyte* alphaLUT, VGboolean outputLinear,
                                       VGboolean outputPremultiplied) VG_API_EXIT {
  FilterCall call(dst, src);
  // All four tables are required, whatever the channel mask holds. They are byte tables, so there
  // is no alignment to check.
  if (!call.Accept(redLUT && greenLUT && blueLUT && alphaLUT))
    return;
  FilterSettings s = call.Settings();
  // Any nonzero VGboolean counts as true: an outputLinear of 2 is passed on as true.
  call.Finish(lvImage::Lookup(call.Dst(), call.Src(), redLUT, greenLUT, blueLUT, alphaLUT,
                              outputLinear != VG_FALSE, outputPremultiplied != VG_FALSE, s.linear,
                              s.premultiplied, s.channelMask));
}

VG_API_CALL void VG_API_ENTRY vgLookupSingle(VGImage dst, VGImage src, const VGuint* lookupTable,
                                             VGImageChannel sourceChannel, VGboolean outputLinear,
                                             VGboolean outputPremultiplied) VG_API_EXIT {
  FilterCall call(dst, src);
  // Src() is NULL when the handles failed, so this must come before the source's format is read.
  if (!call.HandlesValid())
    return;
  const lvPixelFormat& srcFormat = call.Src()->GetFormat();
  DEBUGCHK(srcFormat.IsValid());
  // For a luminance source the channel argument is not examined, so a sourceChannel of 0 passes
  // there but raises the error for a colour source.
  const bool channelValid = srcFormat.IsLuminance() || IsSourceChannel(sourceChannel);
  if (!call.Accept(lookupTable && lvIsAligned(lookupTable, 4) && channelValid))
    return;
  FilterSettings s = call.Settings();
  call.Finish(lvImage::LookupSingle(call.Dst(), call.Src(), lookupTable, sourceChannel,
                                    outputLinear != VG_FALSE, outputPremultiplied != VG_FALSE,
                                    s.linear, s.premultiplied, s.channelMask));
}
