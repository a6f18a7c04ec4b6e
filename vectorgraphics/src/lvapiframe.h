// The frame every vg entry point runs in, and the helpers it uses.
//
// How to use, in an entry point:
//   lvApiFrame frame;                       // enter hook, current context
//   VGContext* ctx = frame.Context();
//   if (!ctx) return <neutral result>;      // nothing is recorded anywhere
//   if (lvRaiseIf(ctx, !ctx->IsValidPath(path), VG_BAD_HANDLE_ERROR)) return ...;
//   ... argument checks, each failure recorded with its code, then return ...
//   ... the work ...
// The leave hook runs when the frame goes out of scope, on every path out.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

class VGContext;
class lvImage;
class lvNumber;

// The drawing context of the current EGL-side context, or NULL.
VGContext* lvGetCurrentContext();
// Called by the EGL-side interface when it makes a context current (NULL
// when it releases the current one). The only writer of the current context.
void lvMakeContextCurrent(VGContext* context);

// Records the error in the context unless one is already pending: of several
// failures between two vgGetError calls only the first is reported.
void lvSetError(VGContext* context, VGErrorCode error);

// Records the error when the check failed and answers whether it did, so that
// a check and its report read as one line:
//   if (lvRaiseIf(ctx, width <= 0, VG_ILLEGAL_ARGUMENT_ERROR)) return;
inline bool lvRaiseIf(VGContext* context, bool failed, VGErrorCode error) {
  if (failed)
    lvSetError(context, error);
  return failed;
}

// Hooks around every entry point: the places where a lock would go. The API is
// called from one thread at a time, so both do nothing.
inline void lvApiEnter() {}
inline void lvApiLeave() {}

// Runs the enter hook and fetches the current context; the leave hook runs in
// the destructor.
class lvApiFrame {
 public:
  lvApiFrame() {
    lvApiEnter();
    context = lvGetCurrentContext();
  }
  ~lvApiFrame() { lvApiLeave(); }
  lvApiFrame(const lvApiFrame&) = delete;
  lvApiFrame& operator=(const lvApiFrame&) = delete;

  VGContext* Context() const { return context; }

 private:
  VGContext* context;
};

// Whether the address is a multiple of size (1, 2 or 4). NULL counts as
// aligned: the NULL checks of the entry points are separate.
bool lvIsAligned(const void* pointer, int size);

// Whether the image is in use as a rendering target. Images never are here, so
// VG_IMAGE_IN_USE_ERROR is never raised.
inline bool lvIsImageInUse(const lvImage* /*image*/) {
  return false;
}

// Element type of a caller's array of 32-bit words.
enum lvValueType { LV_VALUE_INT = 0, LV_VALUE_FLOAT = 1 };

// Readers of element i of the caller's array a of n elements: 0 when i >= n or
// a is NULL. Floats read as ints truncate toward zero with saturation; ints
// read as numbers saturate at the ends of the number range.
VGint lvReadValueInt(const void* a, lvValueType type, int n, int i);
lvNumber lvReadValueNumber(const void* a, lvValueType type, int n, int i);

// Writers of element i: nothing when i >= n. Numbers go out as floats or as
// their floor; ints as floats or as they are.
void lvWriteValueInt(void* a, lvValueType type, int n, int i, VGint value);
void lvWriteValueNumber(void* a, lvValueType type, int n, int i, lvNumber value);
