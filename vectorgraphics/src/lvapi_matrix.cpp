// The matrix family: load, read and multiply the matrix that the matrix mode
// selects.
#include "lvapiframe.h"
#include "lvapimatrix.h"
#include "lvcontext.h"
#include "lvvecmat.h"

namespace {

// Every matrix but the image matrix is affine: its last row is forced after
// each change. The image matrix keeps whatever projective row results.
void ApplyAffineRule(VGContext* ctx, lvMatrix3& m) {
  if (ctx->matrixMode != VG_MATRIX_IMAGE_USER_TO_SURFACE)
    m[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);
}

// The caller's nine floats are column-major.
lvMatrix3 MatrixFromFloats(const VGfloat* m) {
  return lvMatrix3(lvNumber::FromFloatNonZero(m[0]), lvNumber::FromFloatNonZero(m[3]),
                   lvNumber::FromFloatNonZero(m[6]), lvNumber::FromFloatNonZero(m[1]),
                   lvNumber::FromFloatNonZero(m[4]), lvNumber::FromFloatNonZero(m[7]),
                   lvNumber::FromFloatNonZero(m[2]), lvNumber::FromFloatNonZero(m[5]),
                   lvNumber::FromFloatNonZero(m[8]));
}

bool IsUsableMatrixArray(const void* m) {
  return m && lvIsAligned(m, 4);
}

// current := current x right, then the affine rule.
void MultiplyCurrent(const lvMatrix3& right) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  lvMatrix3& current = lvCurrentMatrix(ctx);
  current *= right;
  ApplyAffineRule(ctx, current);
}

}  // namespace

void vgLoadIdentity(void) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  lvCurrentMatrix(ctx).SetIdentity();
}

void vgLoadMatrix(const VGfloat* m) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !IsUsableMatrixArray(m), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  lvMatrix3& current = lvCurrentMatrix(ctx);
  current = MatrixFromFloats(m);
  ApplyAffineRule(ctx, current);
}

void vgGetMatrix(VGfloat* m) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !IsUsableMatrixArray(m), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  const lvMatrix3& current = lvCurrentMatrix(ctx);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r)
      m[3 * c + r] = current[r][c].ToFloat();
  }
}

void vgMultMatrix(const VGfloat* m) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, !IsUsableMatrixArray(m), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  lvMatrix3 right = MatrixFromFloats(m);
  ApplyAffineRule(ctx, right);
  lvMatrix3& current = lvCurrentMatrix(ctx);
  current *= right;
  ApplyAffineRule(ctx, current);
}

void lvTranslate(lvNumber tx, lvNumber ty) {
  MultiplyCurrent(lvMatrix3(lvNumber::One, lvNumber::Zero, tx, lvNumber::Zero, lvNumber::One, ty,
                            lvNumber::Zero, lvNumber::Zero, lvNumber::One));
}

void lvScale(lvNumber sx, lvNumber sy) {
  MultiplyCurrent(lvMatrix3(sx, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, sy, lvNumber::Zero,
                            lvNumber::Zero, lvNumber::Zero, lvNumber::One));
}

void lvShear(lvNumber shx, lvNumber shy) {
  MultiplyCurrent(lvMatrix3(lvNumber::One, shx, lvNumber::Zero, shy, lvNumber::One, lvNumber::Zero,
                            lvNumber::Zero, lvNumber::Zero, lvNumber::One));
}

void lvRotate(float angle) {
  lvNumber radians = lvDegToRad(lvNumber::FromFloat(angle));
  // The angle crosses to single precision and back between the steps, as the
  // sine and cosine are taken of the float value.
  float radiansFloat = radians.ToFloat();
  lvNumber c = lvCos(lvNumber::FromFloat(radiansFloat));
  lvNumber s = lvSin(lvNumber::FromFloat(radiansFloat));
  MultiplyCurrent(lvMatrix3(c, s.Negate(), lvNumber::Zero, s, c, lvNumber::Zero, lvNumber::Zero,
                            lvNumber::Zero, lvNumber::One));
}

void vgTranslate(VGfloat tx, VGfloat ty) {
  lvTranslate(lvNumber::FromFloatNonZero(tx), lvNumber::FromFloatNonZero(ty));
}

void vgScale(VGfloat sx, VGfloat sy) {
  lvScale(lvNumber::FromFloatNonZero(sx), lvNumber::FromFloatNonZero(sy));
}

void vgShear(VGfloat shx, VGfloat shy) {
  lvShear(lvNumber::FromFloatNonZero(shx), lvNumber::FromFloatNonZero(shy));
}

void vgRotate(VGfloat angle) {
  lvRotate(lvNumber::FromFloatNonZero(angle).ToFloat());
}
