// The vgu utilities: path builders for common shapes, written on top of the
// public path API, and the projective warps between quadrilaterals, which
// never touch the context. The square-to-quad warp computes in fixed point
// with wide intermediates; inverting and chaining warps is done in double.
#include "lvvgu.h"

#include <string.h>

#include "lvapiframe.h"
#include "lvvecmat.h"

namespace {

const int kMaxCoordinates = 26;

lvNumber Num(VGfloat f) {
  return lvNumber::FromFloatNonZero(f);
}

// Writes one coordinate into the caller-side buffer in the path's datatype.
// The integer forms round halves upward and keep only the low 8 or 16 bits.
bool EncodeCoordinate(unsigned char* data, int index, int datatype, lvNumber q) {
  const int32_t rounded = (q + lvNumber::Half).Floor().Raw() >> 16;
  switch (datatype) {
    case VG_PATH_DATATYPE_S_8:
      data[index] = static_cast<unsigned char>(rounded & 0xFF);
      return true;
    case VG_PATH_DATATYPE_S_16: {
      const uint16_t v = static_cast<uint16_t>(rounded & 0xFFFF);
      memcpy(data + 2 * index, &v, 2);
      return true;
    }
    case VG_PATH_DATATYPE_S_32: {
      memcpy(data + 4 * index, &rounded, 4);
      return true;
    }
    case VG_PATH_DATATYPE_F: {
      const float v = q.ToFloat();
      memcpy(data + 4 * index, &v, 4);
      return true;
    }
    default:
      return false;
  }
}

void AppendOne(lvVguResult& result, VGPath path, VGubyte segment, int coordinateCount,
               const lvNumber* coordinates) {
  lvVguAppend(result, path, 1, &segment, coordinateCount, coordinates);
}

// The point at angle t on the ellipse of radii rx, ry centred at (x, y).
void EllipsePoint(lvNumber x, lvNumber y, lvNumber rx, lvNumber ry, lvNumber t, lvNumber* out) {
  out[0] = x + rx * lvCos(t);
  out[1] = y + ry * lvSin(t);
}

// A half-turn or shorter arc piece of the ellipse ending at angle t.
void AppendArcPiece(lvVguResult& result, VGPath path, VGubyte segment, lvNumber x, lvNumber y,
                    lvNumber rx, lvNumber ry, lvNumber t) {
  lvNumber c[5] = {rx, ry, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero};
  EllipsePoint(x, y, rx, ry, t, c + 3);
  AppendOne(result, path, segment, 5, c);
}

bool IsUsableMatrix(const VGfloat* matrix) {
  return matrix && lvIsAligned(matrix, 4);
}

// The corner coordinate taken through float and back, minus the origin's;
// raw, 16 fraction bits, formed wide.
int64_t lvFloatMinusNumber(lvNumber corner, lvNumber origin) {
  return lvNumber::FromFloat(corner.ToFloat()).RawWide() - origin.RawWide();
}

// The warp's intermediate values are kept raw in 64 bits with 16 fraction
// bits: for quads more than about 181 units across, the products of corner
// differences leave the number range.
int64_t Difference(lvNumber a, lvNumber b) {
  return a.RawWide() - b.RawWide();
}

// a b for raw values below 2^34 in magnitude, exact: b is split into its
// high part and its low 16 bits so that no partial product leaves 64 bits.
int64_t WideProduct(int64_t a, int64_t b) {
  const int64_t high = b >> 16;
  const int64_t low = b & 0xFFFF;
  return a * high + ((a * low) >> 16);
}

// a / b with 16 fraction bits, saturated into the number range. A numerator
// too large to take 16 more bits is brought down with the divisor first.
lvNumber WideQuotient(int64_t a, int64_t b) {
  const int64_t limit = int64_t{1} << 46;
  while (a >= limit || a <= -limit) {
    a >>= 1;
    b >>= 1;
  }
  if (b == 0)
    return (a < 0) == (b < 0) ? lvNumber::Max : lvNumber::Min;
  return lvSatFromWide(a * 65536 / b);
}

// A warp, row-major, in double precision. The inverse and the product of
// warps work on these: a quad of a few hundred units maps back to the unit
// square through entries near 1/256 and projective terms far smaller, which
// 16.16 would keep to a few bits.
struct Warp {
  double m[3][3];
};

// The raw 16.16 words of a warp in the API's column-major order.
Warp WarpFromRaw(const int64_t raw[9]) {
  Warp w;
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row)
      w.m[row][column] = static_cast<double>(raw[3 * column + row]) / 65536.0;
  return w;
}

// The caller's nine floats are column-major: sx, shy, w0, shx, sy, w1, tx, ty, w2.
void WriteColumnMajor(const Warp& w, VGfloat* out) {
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row)
      out[3 * column + row] = static_cast<VGfloat>(w.m[row][column]);
}

// The inverse through the adjugate; false when the warp is singular or an
// entry of the inverse leaves the number range.
bool InvertWarp(const Warp& a, Warp* inverse) {
  auto m = [&a](int r, int c) { return a.m[r % 3][c % 3]; };
  double cofactor[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      cofactor[r][c] = m(r + 1, c + 1) * m(r + 2, c + 2) - m(r + 1, c + 2) * m(r + 2, c + 1);
  const double det =
      a.m[0][0] * cofactor[0][0] + a.m[0][1] * cofactor[0][1] + a.m[0][2] * cofactor[0][2];
  if (det == 0)
    return false;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const double v = cofactor[c][r] / det;
      if (!(v > -32768.0 && v < 32768.0))
        return false;
      inverse->m[r][c] = v;
    }
  }
  return true;
}

// a b: b is applied first.
Warp MultiplyWarps(const Warp& a, const Warp& b) {
  Warp product;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      product.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
  return product;
}

// The warp taking the unit square's corners (0, 0), (1, 0), (0, 1), (1, 1) to
// the points 0 to 3 as raw 16.16 words, column-major.
VGUErrorCode SquareToQuad(const lvNumber* x, const lvNumber* y, int64_t m[9]) {
  const int64_t dx1 = Difference(x[1], x[3]), dy1 = Difference(y[1], y[3]);
  const int64_t dx2 = Difference(x[2], x[3]), dy2 = Difference(y[2], y[3]);
  const int64_t det = WideProduct(dx1, dy2) - WideProduct(dx2, dy1);
  if (det == 0)
    return VGU_BAD_WARP_ERROR;
  const int64_t px = Difference(x[0], x[1]) + Difference(x[3], x[2]);
  const int64_t py = Difference(y[0], y[1]) + Difference(y[3], y[2]);
  if (px == 0 && py == 0) {
    m[0] = lvFloatMinusNumber(x[1], x[0]);
    m[1] = lvFloatMinusNumber(y[1], y[0]);
    m[2] = 0;
    m[3] = Difference(x[3], x[1]);
    m[4] = Difference(y[3], y[1]);
    m[5] = 0;
  } else {
    // One quotient each: through a 16.16 reciprocal of a large determinant
    // the projective terms would keep only a few bits.
    const lvNumber g = WideQuotient(WideProduct(px, dy2) - WideProduct(dx2, py), det);
    const lvNumber h = WideQuotient(WideProduct(dx1, py) - WideProduct(px, dy1), det);
    m[0] = lvFloatMinusNumber(x[1], x[0]) + WideProduct(g.RawWide(), x[1].RawWide());
    m[1] = lvFloatMinusNumber(y[1], y[0]) + WideProduct(g.RawWide(), y[1].RawWide());
    m[2] = g.RawWide();
    m[3] = lvFloatMinusNumber(x[2], x[0]) + WideProduct(h.RawWide(), x[2].RawWide());
    m[4] = lvFloatMinusNumber(y[2], y[0]) + WideProduct(h.RawWide(), y[2].RawWide());
    m[5] = h.RawWide();
  }
  m[6] = x[0].RawWide();
  m[7] = y[0].RawWide();
  m[8] = lvNumber::One.RawWide();
  // What the number range holds, as the warp's own entries are numbers.
  for (int i = 0; i < 9; ++i)
    m[i] = lvSatFromWide(m[i]).RawWide();
  return VGU_NO_ERROR;
}

// The eight corner floats converted, x and y apart.
void ReadQuad(const VGfloat* corners, lvNumber* x, lvNumber* y) {
  for (int i = 0; i < 4; ++i) {
    x[i] = Num(corners[2 * i]);
    y[i] = Num(corners[2 * i + 1]);
  }
}

VGUErrorCode QuadToSquare(const VGfloat* corners, Warp* out) {
  lvNumber x[4], y[4];
  ReadQuad(corners, x, y);
  int64_t forward[9];
  if (SquareToQuad(x, y, forward) != VGU_NO_ERROR)
    return VGU_BAD_WARP_ERROR;
  if (!InvertWarp(WarpFromRaw(forward), out))
    return VGU_BAD_WARP_ERROR;
  return VGU_NO_ERROR;
}

}  // namespace

void lvVguResult::Note(VGErrorCode error) {
  if (code != VGU_NO_ERROR)
    return;
  if (error == VG_BAD_HANDLE_ERROR)
    code = VGU_BAD_HANDLE_ERROR;
  else if (error == VG_PATH_CAPABILITY_ERROR)
    code = VGU_PATH_CAPABILITY_ERROR;
}

VGUErrorCode lvVguResult::Finish() {
  Note(vgGetError());
  return code;
}

void lvVguAppend(lvVguResult& result, VGPath path, int segmentCount, const VGubyte* segments,
                 int coordinateCount, const lvNumber* coordinates) {
  DEBUGCHK_LINE(coordinateCount <= kMaxCoordinates, 47);
  if (coordinateCount > kMaxCoordinates)
    return;
  const int datatype = vgGetParameteri(path, VG_PATH_DATATYPE);
  const lvNumber scale = Num(vgGetParameterf(path, VG_PATH_SCALE));
  const lvNumber bias = Num(vgGetParameterf(path, VG_PATH_BIAS));
  // A handle of another kind of object answers the path parameters with an
  // illegal-argument error, which would otherwise hide the bad-handle error
  // that appending records for it. What is pending here is taken note of and
  // cleared, so that the append's own verdict is what the context holds next.
  result.Note(vgGetError());

  alignas(4) unsigned char data[4 * kMaxCoordinates];
  for (int i = 0; i < coordinateCount; ++i) {
    const lvNumber q = (coordinates[i] - bias) / scale;
    if (!EncodeCoordinate(data, i, datatype, q)) {
      DEBUGCHK_LINE(false, 95);
      return;
    }
  }
  vgAppendPathData(path, segmentCount, segments, data);
}

VGUErrorCode vguLine(VGPath path, VGfloat x0, VGfloat y0, VGfloat x1, VGfloat y1) {
  const lvNumber c[4] = {Num(x0), Num(y0), Num(x1), Num(y1)};
  vgGetError();
  static const VGubyte segments[2] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS};
  lvVguResult result;
  lvVguAppend(result, path, 2, segments, 4, c);
  return result.Finish();
}

VGUErrorCode vguPolygon(VGPath path, const VGfloat* points, VGint count, VGboolean closed) {
  vgGetError();
  if (!points || !lvIsAligned(points, 4) || count <= 0)
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  lvVguResult result;
  for (VGint i = 0; i < count; ++i) {
    const size_t at = 2 * static_cast<size_t>(i);
    const lvNumber c[2] = {Num(points[at]), Num(points[at + 1])};
    AppendOne(result, path, i == 0 ? VG_MOVE_TO_ABS : VG_LINE_TO_ABS, 2, c);
  }
  if (closed)
    AppendOne(result, path, VG_CLOSE_PATH, 0, nullptr);
  return result.Finish();
}

VGUErrorCode vguRect(VGPath path, VGfloat x, VGfloat y, VGfloat width, VGfloat height) {
  const lvNumber nx = Num(x), ny = Num(y), w = Num(width), h = Num(height);
  vgGetError();
  if (w <= lvNumber::Zero || h <= lvNumber::Zero)
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  static const VGubyte segments[5] = {VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_VLINE_TO_ABS,
                                      VG_HLINE_TO_ABS, VG_CLOSE_PATH};
  const lvNumber c[5] = {nx, ny, nx + w, ny + h, nx};
  lvVguResult result;
  lvVguAppend(result, path, 5, segments, 5, c);
  return result.Finish();
}

VGUErrorCode vguRoundRect(VGPath path, VGfloat x, VGfloat y, VGfloat width, VGfloat height,
                          VGfloat arcWidth, VGfloat arcHeight) {
  const lvNumber nx = Num(x), ny = Num(y), w = Num(width), h = Num(height);
  const lvNumber arcW = Num(arcWidth), arcH = Num(arcHeight);
  vgGetError();
  if (w <= lvNumber::Zero || h <= lvNumber::Zero)
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  const lvNumber a = lvClamp(arcW, lvNumber::Zero, w) / lvNumber::Two;
  const lvNumber b = lvClamp(arcH, lvNumber::Zero, h) / lvNumber::Two;
  const lvNumber right = nx + w, top = ny + h, zero = lvNumber::Zero;
  static const VGubyte segments[10] = {
      VG_MOVE_TO_ABS,  VG_HLINE_TO_ABS,   VG_SCCWARC_TO_ABS, VG_VLINE_TO_ABS,   VG_SCCWARC_TO_ABS,
      VG_HLINE_TO_ABS, VG_SCCWARC_TO_ABS, VG_VLINE_TO_ABS,   VG_SCCWARC_TO_ABS, VG_CLOSE_PATH};
  const lvNumber c[26] = {nx + a,    ny,                            //
                          right - a,                                //
                          a,         b,  zero, right,     ny + b,   //
                          top - b,                                  //
                          a,         b,  zero, right - a, top,      //
                          nx + a,                                   //
                          a,         b,  zero, nx,        top - b,  //
                          ny + b,                                   //
                          a,         b,  zero, nx + a,    ny};
  lvVguResult result;
  lvVguAppend(result, path, 10, segments, 26, c);
  return result.Finish();
}

VGUErrorCode vguEllipse(VGPath path, VGfloat cx, VGfloat cy, VGfloat width, VGfloat height) {
  const lvNumber x = Num(cx), y = Num(cy), w = Num(width), h = Num(height);
  vgGetError();
  if (w <= lvNumber::Zero || h <= lvNumber::Zero)
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  const lvNumber a = w / lvNumber::Two, b = h / lvNumber::Two, zero = lvNumber::Zero;
  static const VGubyte segments[4] = {VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS, VG_SCCWARC_TO_ABS,
                                      VG_CLOSE_PATH};
  const lvNumber c[12] = {x + a, y, a, b, zero, x - a, y, a, b, zero, x + a, y};
  lvVguResult result;
  lvVguAppend(result, path, 4, segments, 12, c);
  return result.Finish();
}

VGUErrorCode vguArc(VGPath path, VGfloat x, VGfloat y, VGfloat width, VGfloat height,
                    VGfloat startAngle, VGfloat angleExtent, VGUArcType arcType) {
  const lvNumber cx = Num(x), cy = Num(y), w = Num(width), h = Num(height);
  const lvNumber start = Num(startAngle), extent = Num(angleExtent);
  vgGetError();
  if (arcType < VGU_ARC_OPEN || arcType > VGU_ARC_PIE || w <= lvNumber::Zero || h <= lvNumber::Zero)
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  const lvNumber s = lvDegToRad(start), e = lvDegToRad(extent);
  const lvNumber rx = w / lvNumber::Two, ry = h / lvNumber::Two;
  lvVguResult result;

  lvNumber p[2];
  EllipsePoint(cx, cy, rx, ry, s, p);
  AppendOne(result, path, VG_MOVE_TO_ABS, 2, p);

  // Whole half-turn pieces, then the rest up to the end angle.
  const lvNumber end = s + e;
  const VGubyte segment = e >= lvNumber::Zero ? VG_SCCWARC_TO_ABS : VG_SCWARC_TO_ABS;
  if (e >= lvNumber::Zero) {
    for (lvNumber t = s + lvNumber::Pi; t < end; t += lvNumber::Pi)
      AppendArcPiece(result, path, segment, cx, cy, rx, ry, t);
  } else {
    for (lvNumber t = s - lvNumber::Pi; t > end; t -= lvNumber::Pi)
      AppendArcPiece(result, path, segment, cx, cy, rx, ry, t);
  }
  AppendArcPiece(result, path, segment, cx, cy, rx, ry, end);

  if (arcType == VGU_ARC_PIE) {
    const lvNumber centre[2] = {cx, cy};
    AppendOne(result, path, VG_LINE_TO_ABS, 2, centre);
  }
  if (arcType != VGU_ARC_OPEN)
    AppendOne(result, path, VG_CLOSE_PATH, 0, nullptr);
  return result.Finish();
}

VGUErrorCode vguComputeWarpSquareToQuad(VGfloat dx0, VGfloat dy0, VGfloat dx1, VGfloat dy1,
                                        VGfloat dx2, VGfloat dy2, VGfloat dx3, VGfloat dy3,
                                        VGfloat* matrix) {
  const VGfloat corners[8] = {dx0, dy0, dx1, dy1, dx2, dy2, dx3, dy3};
  lvNumber x[4], y[4];
  ReadQuad(corners, x, y);
  if (!IsUsableMatrix(matrix))
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  int64_t result[9];
  if (SquareToQuad(x, y, result) != VGU_NO_ERROR)
    return VGU_BAD_WARP_ERROR;
  for (int i = 0; i < 9; ++i)
    matrix[i] = lvNumber::FromRaw(static_cast<int32_t>(result[i])).ToFloat();
  return VGU_NO_ERROR;
}

VGUErrorCode vguComputeWarpQuadToSquare(VGfloat sx0, VGfloat sy0, VGfloat sx1, VGfloat sy1,
                                        VGfloat sx2, VGfloat sy2, VGfloat sx3, VGfloat sy3,
                                        VGfloat* matrix) {
  if (!IsUsableMatrix(matrix))
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  const VGfloat corners[8] = {sx0, sy0, sx1, sy1, sx2, sy2, sx3, sy3};
  Warp result;
  if (QuadToSquare(corners, &result) != VGU_NO_ERROR)
    return VGU_BAD_WARP_ERROR;
  WriteColumnMajor(result, matrix);
  return VGU_NO_ERROR;
}

VGUErrorCode vguComputeWarpQuadToQuad(VGfloat dx0, VGfloat dy0, VGfloat dx1, VGfloat dy1,
                                      VGfloat dx2, VGfloat dy2, VGfloat dx3, VGfloat dy3,
                                      VGfloat sx0, VGfloat sy0, VGfloat sx1, VGfloat sy1,
                                      VGfloat sx2, VGfloat sy2, VGfloat sx3, VGfloat sy3,
                                      VGfloat* matrix) {
  if (!IsUsableMatrix(matrix))
    return VGU_ILLEGAL_ARGUMENT_ERROR;
  const VGfloat source[8] = {sx0, sy0, sx1, sy1, sx2, sy2, sx3, sy3};
  const VGfloat destination[8] = {dx0, dy0, dx1, dy1, dx2, dy2, dx3, dy3};
  Warp toSquare;
  if (QuadToSquare(source, &toSquare) != VGU_NO_ERROR)
    return VGU_BAD_WARP_ERROR;
  lvNumber x[4], y[4];
  ReadQuad(destination, x, y);
  int64_t fromSquare[9];
  if (SquareToQuad(x, y, fromSquare) != VGU_NO_ERROR)
    return VGU_BAD_WARP_ERROR;
  // The source quad goes to the square first, then the square to the destination.
  WriteColumnMajor(MultiplyWarps(WarpFromRaw(fromSquare), toSquare), matrix);
  return VGU_NO_ERROR;
}
