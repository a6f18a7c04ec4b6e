// The path family: creating, editing, transforming, interpolating and
// measuring paths.
#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvpath.h"

namespace {

// A bare cast without any check. Call it only once IsValidPath has accepted the handle, since any
// other value would give a pointer to nothing known.
lvPath* PathOf(VGPath handle) {
  return reinterpret_cast<lvPath*>(handle);
}

// True when any bit of the mask is set, so a mask of several capabilities would not demand all of
// them. Callers test one at a time.
bool HasCapability(const lvPath* path, int capability) {
  return (path->GetCapabilities() & capability) != 0;
}

// Coordinate data of the path's datatype must sit on its element size.
bool IsDataAligned(const lvPath* path, const void* data) {
  switch (path->GetDatatype()) {
    case VG_PATH_DATATYPE_S_16:
      return lvIsAligned(data, 2);
    case VG_PATH_DATATYPE_S_32:
    case VG_PATH_DATATYPE_F:
      return lvIsAligned(data, 4);
    // Leaves the 8-bit datatype, whose elements can start at any address.
    default:
      return true;
  }
}

bool AreSegmentsValid(const VGubyte* segmentBytes, int count) {
  for (int i = 0; i < count; ++i) {
    // The mask drops bit 0, which in OpenVG marks relative coordinates, and leaves the command to
    // compare with the last one, VG_LCWARC_TO (0x18). So 0x19, a relative arc, passes and 0x1a
    // fails.
    if ((segmentBytes[i] & 0x1e) > VG_LCWARC_TO)
      return false;
  }
  return true;
}

// A run of segments [start, start + count) inside the path; count at least 1.
bool IsSegmentRange(const lvPath* path, VGint start, VGint count) {
  // In a path of 10 segments, start 8 with count 2 ends at 10 and passes, while count 3 fails. A
  // plain sum could overflow for a huge count, wrap to a negative number and slip under the limit.
  return start >= 0 && count > 0 && lvSatAdd(start, count) <= path->GetNumSegments();
}

// Null is refused here because a bounds query needs all four outputs, unlike the point query,
// where a null output means not wanted.
bool IsFloatOutput(const VGfloat* p) {
  return p && lvIsAligned(p, 4);
}

// Turns two corners into an origin and a size: (10, 20) and (30, 25) are written as 10, 20, 20, 5.
// The corners are converted first and subtracted as floats.
void WriteBounds(lvNumber x0, lvNumber y0, lvNumber x1, lvNumber y1, VGfloat* minX, VGfloat* minY,
                 VGfloat* width, VGfloat* height) {
  *minX = x0.ToFloat();
  *minY = y0.ToFloat();
  *width = x1.ToFloat() - x0.ToFloat();
  *height = y1.ToFloat() - y0.ToFloat();
}

// The checks shared by both bounds queries; the path when they pass.
lvPath* BoundsQueryPath(VGContext* ctx, VGPath handle, int capability, VGfloat* minX, VGfloat* minY,
                        VGfloat* width, VGfloat* height) {
  // The order of the three checks decides which error a call with several mistakes reports:
  // handle, then capability, then pointers. The capability test also needs a valid path to look
  // at.
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return NULL;
  lvPath* path = PathOf(handle);
  if (lvRaiseIf(ctx, !HasCapability(path, capability), VG_PATH_CAPABILITY_ERROR))
    return NULL;
  if (lvRaiseIf(ctx,
                !IsFloatOutput(minX) || !IsFloatOutput(minY) || !IsFloatOutput(width) ||
                    !IsFloatOutput(height),
                VG_ILLEGAL_ARGUMENT_ERROR))
    return NULL;
  return path;
}

// A query measures a flattening: one that lost vertices for want of memory
// answers nothing, and says why.
bool FlatteningLost(VGContext* ctx, const lvPath* path) {
  // The flag describes the flattening the query has used, so ask only after the query and before
  // any output is written. When this is true the error is already raised and the caller just
  // returns.
  return lvRaiseIf(ctx, path->FlatteningFailed(), VG_OUT_OF_MEMORY_ERROR);
}

}  // namespace

VGPath vgCreatePath(VGint pathFormat, VGPathDatatype datatype, VGfloat scale, VGfloat bias,
                    VGint segmentCapacityHint, VGint coordCapacityHint, VGbitfield capabilities) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_INVALID_HANDLE;
  if (lvRaiseIf(ctx, pathFormat != VG_PATH_FORMAT_STANDARD, VG_UNSUPPORTED_PATH_FORMAT_ERROR))
    return VG_INVALID_HANDLE;
  // Compared as an int because a C caller can pass any number in an enum parameter.
  const int type = static_cast<int>(datatype);
  if (lvRaiseIf(ctx, type < VG_PATH_DATATYPE_S_8 || type > VG_PATH_DATATYPE_F,
                VG_ILLEGAL_ARGUMENT_ERROR))
    return VG_INVALID_HANDLE;
  const lvNumber fixedScale = lvNumber::FromFloatNonZero(scale);
  // The zero test is made on the converted scale, the value the path will really use, rather than
  // on the caller's float.
  if (lvRaiseIf(ctx, fixedScale == lvNumber::Zero, VG_ILLEGAL_ARGUMENT_ERROR))
    return VG_INVALID_HANDLE;
  // Both capacity hints are passed on unchecked. Capability bits outside VG_PATH_CAPABILITY_ALL
  // are dropped silently instead of raising an error.
  lvPath* path = new lvPath(pathFormat, type, fixedScale, lvNumber::FromFloatNonZero(bias),
                            segmentCapacityHint, coordCapacityHint,
                            static_cast<int>(capabilities & VG_PATH_CAPABILITY_ALL));
  DEBUGCHK_LINE(path != NULL, 2138);
  if (lvRaiseIf(ctx, !path, VG_OUT_OF_MEMORY_ERROR))
    return VG_INVALID_HANDLE;
  // Registration makes the pointer a valid handle, since every later call looks it up through
  // IsValidPath. If it fails, the path still belongs to this function and has to be deleted here.
  if (!ctx->pathSet->Add(path, ctx)) {
    delete path;
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
    return VG_INVALID_HANDLE;
  }
  return reinterpret_cast<VGPath>(path);
}

void vgClearPath(VGPath handle, VGbitfield capabilities) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return;
  PathOf(handle)->Clear(static_cast<int>(capabilities & VG_PATH_CAPABILITY_ALL));
}

void vgDestroyPath(VGPath handle) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* path = PathOf(handle);
  // The strips go now even when glyphs keep the object alive.
  path->FreeFillCache();
  path->FreeStrokeCache();
  // Has to be the last step: with nothing else holding the path, it may not outlive its removal,
  // and the caches above could no longer be reached.
  ctx->pathSet->Remove(path);
}

void vgRemovePathCapabilities(VGPath handle, VGbitfield capabilities) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* path = PathOf(handle);
  // Bits can only be cleared here, never added. Removing 0101 from 0111 leaves 0010, and bits the
  // path does not have are ignored.
  path->SetCapabilities(path->GetCapabilities() &
                        ~static_cast<int>(capabilities & VG_PATH_CAPABILITY_ALL));
}

VGbitfield vgGetPathCapabilities(VGPath handle) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return 0;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return 0;
  // A path stripped of all its capabilities also gives 0, so a caller needs the error state to
  // tell this from a failure.
  return static_cast<VGbitfield>(PathOf(handle)->GetCapabilities());
}

void vgAppendPathData(VGPath handle, VGint numSegments, const VGubyte* pathSegments,
                      const void* pathData) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* path = PathOf(handle);
  if (lvRaiseIf(ctx, !HasCapability(path, VG_PATH_CAPABILITY_APPEND_TO), VG_PATH_CAPABILITY_ERROR))
    return;
  // The order matters: AreSegmentsValid reads numSegments bytes, so it runs only after the count
  // and pointer have passed. The data pointer is required even if the segments are all closes,
  // which take no coordinates.
  if (lvRaiseIf(ctx,
                numSegments <= 0 || !pathSegments || !pathData || !IsDataAligned(path, pathData) ||
                    !AreSegmentsValid(pathSegments, numSegments),
                VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  lvRaiseIf(ctx, !path->AppendData(pathSegments, numSegments, pathData), VG_OUT_OF_MEMORY_ERROR);
}

void vgModifyPathCoords(VGPath handle, VGint startIndex, VGint numSegments, const void* pathData) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* path = PathOf(handle);
  if (lvRaiseIf(ctx, !HasCapability(path, VG_PATH_CAPABILITY_MODIFY), VG_PATH_CAPABILITY_ERROR))
    return;
  // Validates the whole run first, because ModifyCoords reports no result that could be checked
  // afterwards. The data is in the path's own datatype, hence the alignment test against it.
  if (lvRaiseIf(ctx,
                !pathData || !IsSegmentRange(path, startIndex, numSegments) ||
                    !IsDataAligned(path, pathData),
                VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  path->ModifyCoords(startIndex, numSegments, pathData);
}

void vgAppendPath(VGPath dstPath, VGPath srcPath) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(dstPath) || !ctx->IsValidPath(srcPath), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* dst = PathOf(dstPath);
  lvPath* src = PathOf(srcPath);
  // Each side needs its own capability: the destination must allow being appended to and the
  // source being read from. The two handles may name the same path.
  if (lvRaiseIf(ctx,
                !HasCapability(dst, VG_PATH_CAPABILITY_APPEND_TO) ||
                    !HasCapability(src, VG_PATH_CAPABILITY_APPEND_FROM),
                VG_PATH_CAPABILITY_ERROR))
    return;
  lvRaiseIf(ctx, !dst->AppendPath(src), VG_OUT_OF_MEMORY_ERROR);
}

void vgTransformPath(VGPath dstPath, VGPath srcPath) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(dstPath) || !ctx->IsValidPath(srcPath), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* dst = PathOf(dstPath);
  lvPath* src = PathOf(srcPath);
  if (lvRaiseIf(ctx,
                !HasCapability(dst, VG_PATH_CAPABILITY_TRANSFORM_TO) ||
                    !HasCapability(src, VG_PATH_CAPABILITY_TRANSFORM_FROM),
                VG_PATH_CAPABILITY_ERROR))
    return;
  // Uses the context's path matrix as it stands at this call, the same one vgPathTransformedBounds
  // measures with.
  lvRaiseIf(ctx, !dst->AppendTransformed(src, ctx->pathUserToSurface), VG_OUT_OF_MEMORY_ERROR);
}

VGboolean vgInterpolatePath(VGPath dstPath, VGPath startPath, VGPath endPath, VGfloat amount) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return VG_FALSE;
  if (lvRaiseIf(
          ctx,
          !ctx->IsValidPath(dstPath) || !ctx->IsValidPath(startPath) || !ctx->IsValidPath(endPath),
          VG_BAD_HANDLE_ERROR))
    return VG_FALSE;
  lvPath* dst = PathOf(dstPath);
  lvPath* start = PathOf(startPath);
  lvPath* end = PathOf(endPath);
  if (lvRaiseIf(ctx,
                !HasCapability(dst, VG_PATH_CAPABILITY_INTERPOLATE_TO) ||
                    !HasCapability(start, VG_PATH_CAPABILITY_INTERPOLATE_FROM) ||
                    !HasCapability(end, VG_PATH_CAPABILITY_INTERPOLATE_FROM),
                VG_PATH_CAPABILITY_ERROR))
    return VG_FALSE;
  // The amount is not limited to [0, 1] here; a value such as 1.5 is passed on as it is.
  const lvPath::InterpolateResult result =
      dst->Interpolate(start, end, lvNumber::FromFloatNonZero(amount));
  lvRaiseIf(ctx, result == lvPath::kNoMemory, VG_OUT_OF_MEMORY_ERROR);
  // Paths that do not interpolate give VG_FALSE without an error, while lack of memory gives
  // VG_FALSE with one. Only the error state separates the two.
  return result == lvPath::kInterpolated ? VG_TRUE : VG_FALSE;
}

VGfloat vgPathLength(VGPath handle, VGint startSegment, VGint numSegments) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return -1.0f;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return -1.0f;
  lvPath* path = PathOf(handle);
  if (lvRaiseIf(ctx, !HasCapability(path, VG_PATH_CAPABILITY_PATH_LENGTH),
                VG_PATH_CAPABILITY_ERROR))
    return -1.0f;
  if (lvRaiseIf(ctx, !IsSegmentRange(path, startSegment, numSegments), VG_ILLEGAL_ARGUMENT_ERROR))
    return -1.0f;
  const lvNumber length = path->Length(startSegment, numSegments);
  if (FlatteningLost(ctx, path))
    return -1.0f;
  return length.ToFloat();
}

void lvPointAlongPathInternal(VGPath handle, int firstSegment, int count, lvNumber distance,
                              float* x, float* y, float* tangentX, float* tangentY,
                              bool pointersAligned) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  // The caller has tested its own pointers and passes just the outcome. It is judged before the
  // handle, so a misaligned pointer is the error reported when both are wrong.
  if (lvRaiseIf(ctx, !pointersAligned, VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  if (lvRaiseIf(ctx, !ctx->IsValidPath(handle), VG_BAD_HANDLE_ERROR))
    return;
  lvPath* path = PathOf(handle);
  // Outputs count in pairs: x without y means that no point is wanted, and neither is written.
  const bool wantsPoint = x && y;
  const bool wantsTangent = tangentX && tangentY;
  // A capability is demanded only for a pair that was asked for, so a path lacking the tangent
  // capability can still answer for a point.
  if (lvRaiseIf(ctx,
                (wantsPoint && !HasCapability(path, VG_PATH_CAPABILITY_POINT_ALONG_PATH)) ||
                    (wantsTangent && !HasCapability(path, VG_PATH_CAPABILITY_TANGENT_ALONG_PATH)),
                VG_PATH_CAPABILITY_ERROR))
    return;
  if (lvRaiseIf(ctx, !IsSegmentRange(path, firstSegment, count), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  lvVector2 point, tangent;
  // Both results go to locals, whichever pair is wanted, so a lost flattening leaves the caller's
  // variables untouched.
  path->PointAlongPath(firstSegment, count, distance, &point, &tangent);
  if (FlatteningLost(ctx, path))
    return;
  if (wantsPoint) {
    *x = point.x.ToFloat();
    *y = point.y.ToFloat();
  }
  if (wantsTangent) {
    // The caller is given a direction of unit length: (3, 4) becomes (0.6, 0.8).
    tangent.Normalize();
    *tangentX = tangent.x.ToFloat();
    *tangentY = tangent.y.ToFloat();
  }
}

void vgPointAlongPath(VGPath path, VGint startSegment, VGint numSegments, VGfloat distance,
                      VGfloat* x, VGfloat* y, VGfloat* tangentX, VGfloat* tangentY) {
  // Null pointers go through this test too and have to count as aligned, as they are how a caller
  // declines a pair.
  const bool aligned = lvIsAligned(x, 4) && lvIsAligned(y, 4) && lvIsAligned(tangentX, 4) &&
                       lvIsAligned(tangentY, 4);
  lvPointAlongPathInternal(path, startSegment, numSegments, lvNumber::FromFloatNonZero(distance), x,
                           y, tangentX, tangentY, aligned);
}

void vgPathBounds(VGPath handle, VGfloat* minX, VGfloat* minY, VGfloat* width, VGfloat* height) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  lvPath* path =
      BoundsQueryPath(ctx, handle, VG_PATH_CAPABILITY_PATH_BOUNDS, minX, minY, width, height);
  // BoundsQueryPath has already raised the error, so a null path only needs a return.
  if (!path)
    return;
  lvNumber x0, y0, x1, y1;
  path->Bounds(&x0, &y0, &x1, &y1);
  if (FlatteningLost(ctx, path))
    return;
  WriteBounds(x0, y0, x1, y1, minX, minY, width, height);
}

void vgPathTransformedBounds(VGPath handle, VGfloat* minX, VGfloat* minY, VGfloat* width,
                             VGfloat* height) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  lvPath* path = BoundsQueryPath(ctx, handle, VG_PATH_CAPABILITY_PATH_TRANSFORMED_BOUNDS, minX,
                                 minY, width, height);
  if (!path)
    return;
  lvNumber x0, y0, x1, y1;
  // The corners enclose the path after the matrix is applied. Transforming the result of Bounds
  // instead could give a looser box, for instance under a rotation.
  path->TransformedBounds(ctx->pathUserToSurface, &x0, &y0, &x1, &y1);
  if (FlatteningLost(ctx, path))
    return;
  WriteBounds(x0, y0, x1, y1, minX, minY, width, height);
}
