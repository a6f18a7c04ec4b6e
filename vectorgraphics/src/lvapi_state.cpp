// The state family: vgSet*, vgGet* and vgGetVectorSize over the context's
// parameters.
#include <string.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdebug.h"
#include "lvnumber.h"

namespace {

// Limits reported by the read-only parameters.
const VGint kMaxImageSide = 16384;
// The product of the two side limits: 16384 * 16384 = 0x10000000.
const VGint kMaxImagePixels = 0x10000000;
// Four bytes for each of kMaxImagePixels: 4 * 0x10000000 = 0x40000000.
const VGint kMaxImageBytes = 0x40000000;
const VGuint kMaxFloatWord = 0x7CF0BDC2;  // 1.0e37 in single precision
// Values read into a new scissor list at most (256 rectangles).
const int kMaxScissorValues = 4 * LV_MAX_SCISSOR_RECTS;

// The four parameters that only the vector forms may set or read.
bool IsVectorOnly(VGParamType type) {
  // SetScalar and GetScalar turn these types away before the shared dispatch, so the list and
  // colour code is reached only from the vector forms.
  return type == VG_SCISSOR_RECTS || type == VG_STROKE_DASH_PATTERN || type == VG_TILE_FILL_COLOR ||
         type == VG_CLEAR_COLOR;
}

bool IsReadOnlyLimit(VGint type) {
  // The range test relies on the VG_MAX_ values being consecutive in the OpenVG header, with the
  // scissor limit first and the Gaussian limit last.
  return type == VG_SCREEN_LAYOUT ||
         (type >= VG_MAX_SCISSOR_RECTS && type <= VG_MAX_GAUSSIAN_STD_DEVIATION);
}

// An int parameter that accepts one value from a closed range.
struct lvRangedParameter {
  VGint type;
  // Both ends are inclusive, so a row works only for an enum whose accepted values have no gaps.
  VGint low;
  VGint high;
  // A member pointer, so that one row serves the setter and the getter alike through ctx->*field.
  int VGContext::*field;
};

// A row added here makes its parameter settable, readable and one element long for
// vgGetVectorSize, since all three look it up in this table.
const lvRangedParameter kRangedParameters[] = {
    {VG_MATRIX_MODE, VG_MATRIX_PATH_USER_TO_SURFACE, VG_MATRIX_GLYPH_USER_TO_SURFACE,
     &VGContext::matrixMode},
    {VG_FILL_RULE, VG_EVEN_ODD, VG_NON_ZERO, &VGContext::fillRule},
    {VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED, VG_IMAGE_QUALITY_BETTER,
     &VGContext::imageQuality},
    {VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED, VG_RENDERING_QUALITY_BETTER,
     &VGContext::renderingQuality},
    {VG_BLEND_MODE, VG_BLEND_SRC, VG_BLEND_ADDITIVE, &VGContext::blendMode},
    {VG_IMAGE_MODE, VG_DRAW_IMAGE_NORMAL, VG_DRAW_IMAGE_STENCIL, &VGContext::imageMode},
    {VG_STROKE_CAP_STYLE, VG_CAP_BUTT, VG_CAP_SQUARE, &VGContext::capStyle},
    {VG_STROKE_JOIN_STYLE, VG_JOIN_MITER, VG_JOIN_BEVEL, &VGContext::joinStyle},
    {VG_PIXEL_LAYOUT, VG_PIXEL_LAYOUT_UNKNOWN, VG_PIXEL_LAYOUT_BGR_HORIZONTAL,
     &VGContext::pixelLayout},
};

// Int parameters stored as 0 or 1, and the channel mask, which takes any int.
struct lvFlagParameter {
  VGint type;
  int VGContext::*field;
};

// Any non-zero value is stored as 1, so VG_MASKING set to 5 reads back as 1. The channel mask has
// no row, because it must keep its bits; the switches in the setter and getter handle it.
const lvFlagParameter kFlagParameters[] = {
    {VG_STROKE_DASH_PHASE_RESET, &VGContext::dashPhaseReset},
    {VG_MASKING, &VGContext::masking},
    {VG_SCISSORING, &VGContext::scissoring},
    {VG_FILTER_FORMAT_LINEAR, &VGContext::filterFormatLinear},
    {VG_FILTER_FORMAT_PREMULTIPLIED, &VGContext::filterFormatPremultiplied},
    {VG_COLOR_TRANSFORM, &VGContext::colorTransformEnabled},
};

// Number parameters, stored without a range check.
struct lvNumberParameter {
  VGint type;
  lvNumber VGContext::*field;
};

// The int forms reach these too: lvReadValueNumber scales the int, so a line width of 3 is stored
// as the 16.16 word 196608.
const lvNumberParameter kNumberParameters[] = {
    {VG_STROKE_LINE_WIDTH, &VGContext::lineWidth},
    {VG_STROKE_MITER_LIMIT, &VGContext::miterLimit},
    {VG_STROKE_DASH_PHASE, &VGContext::dashPhase},
};

// N is deduced from the array reference, so a table can grow without a separate count. NULL tells
// the caller to try the next table or the switch.
template <class T, size_t N>
const T* FindParameter(const T (&table)[N], VGint type) {
  for (size_t i = 0; i < N; ++i) {
    if (table[i].type == type)
      return &table[i];
  }
  return NULL;
}

// The outcome of a dispatcher: success, a rejected argument, or storage that
// could not be allocated (the parameter then keeps its old value).
enum lvSetResult { LV_SET_OK, LV_SET_ILLEGAL, LV_SET_NO_MEMORY };

// Builds the new list aside and swaps it in last, so a failed allocation leaves the old rectangles
// in force. A count of 0 passes and replaces the list with an empty one.
lvSetResult SetScissorRects(VGContext* ctx, int n, const void* a, lvValueType type) {
  // The full count is tested before the cap is applied: 10 values are refused because 10 % 4 = 2
  // would leave half a rectangle.
  if (n % 4 != 0)
    return LV_SET_ILLEGAL;
  // Rectangles past the limit are dropped without an error: with 256 allowed, 1028 values are cut
  // to 1024.
  int values = n < kMaxScissorValues ? n : kMaxScissorValues;
  lvArray2<lvRect> rects;
  rects.Resize(values / 4);
  // A size other than the one asked for is how a failed allocation shows.
  if (rects.Size() != values / 4)
    return LV_SET_NO_MEMORY;
  for (int r = 0; r < values / 4; ++r) {
    rects[r].x = lvReadValueInt(a, type, n, 4 * r);
    rects[r].y = lvReadValueInt(a, type, n, 4 * r + 1);
    rects[r].width = lvReadValueInt(a, type, n, 4 * r + 2);
    rects[r].height = lvReadValueInt(a, type, n, 4 * r + 3);
  }
  ctx->scissorRects.Swap(rects);
  return LV_SET_OK;
}

// Works like SetScissorRects, with a swap at the end and a silent cap at LV_MAX_DASH_COUNT, but
// accepts odd counts and stores them as given.
lvSetResult SetDashPattern(VGContext* ctx, int n, const void* a, lvValueType type) {
  int count = n < LV_MAX_DASH_COUNT ? n : LV_MAX_DASH_COUNT;
  lvArray2<lvNumber> dashes;
  dashes.Resize(count);
  if (dashes.Size() != count)
    return LV_SET_NO_MEMORY;
  for (int i = 0; i < count; ++i)
    dashes[i] = lvReadValueNumber(a, type, n, i);
  ctx->dashPattern.Swap(dashes);
  return LV_SET_OK;
}

// Keeps the caller's four words for vgGet and the colour they make for drawing.
lvSetResult SetColor(lvColor& color, VGuint (&raw)[4], int n, const void* a, lvValueType type) {
  if (n != 4 || !a)
    return LV_SET_ILLEGAL;
  // The words are kept bit for bit because the drawing colour cannot give them back: 0.1 has no
  // exact 16.16 value, since 0.1 * 65536 = 6553.6.
  memcpy(raw, a, sizeof(raw));
  // Components are not clamped here, so the stored colour may lie outside 0 to 1. Its flags mark
  // it as non-linear and not premultiplied.
  color.Set(lvReadValueNumber(a, type, n, 0), lvReadValueNumber(a, type, n, 1),
            lvReadValueNumber(a, type, n, 2), lvReadValueNumber(a, type, n, 3), LV_COLOR_NONLINEAR);
  return LV_SET_OK;
}

// Looks the type up in the three tables, then among the read-only limits, then in the switch. Each
// branch checks its count before it writes, so a rejected call leaves the context unchanged.
lvSetResult SetParameterValues(VGContext* ctx, VGint type, int n, const void* a,
                               lvValueType elementType) {
  DEBUGCHK_LINE(ctx != NULL, 283);
  DEBUGCHK_LINE(n == 0 || a != NULL, 284);
  // Element 0 is read before the count is known to be valid. That works for n == 0 as well,
  // because both readers then return zero without touching the array.
  VGint iv = lvReadValueInt(a, elementType, n, 0);
  lvNumber nv = lvReadValueNumber(a, elementType, n, 0);

  if (const lvRangedParameter* p = FindParameter(kRangedParameters, type)) {
    if (n != 1 || iv < p->low || iv > p->high)
      return LV_SET_ILLEGAL;
    ctx->*(p->field) = iv;
    return LV_SET_OK;
  }
  if (const lvFlagParameter* p = FindParameter(kFlagParameters, type)) {
    if (n != 1)
      return LV_SET_ILLEGAL;
    ctx->*(p->field) = iv != 0 ? 1 : 0;
    return LV_SET_OK;
  }
  if (const lvNumberParameter* p = FindParameter(kNumberParameters, type)) {
    if (n != 1)
      return LV_SET_ILLEGAL;
    ctx->*(p->field) = nv;
    return LV_SET_OK;
  }
  // Setting a limit with one value succeeds and changes nothing; the value itself is not looked
  // at.
  if (IsReadOnlyLimit(type))
    return n == 1 ? LV_SET_OK : LV_SET_ILLEGAL;

  switch (type) {
    case VG_FILTER_CHANNEL_MASK:
      if (n != 1)
        return LV_SET_ILLEGAL;
      ctx->filterChannelMask = iv;
      return LV_SET_OK;
    case VG_SCISSOR_RECTS:
      return SetScissorRects(ctx, n, a, elementType);
    case VG_STROKE_DASH_PATTERN:
      return SetDashPattern(ctx, n, a, elementType);
    case VG_TILE_FILL_COLOR:
      return SetColor(ctx->tileFillColor, ctx->tileFillColorRaw, n, a, elementType);
    case VG_CLEAR_COLOR:
      return SetColor(ctx->clearColor, ctx->clearColorRaw, n, a, elementType);
    case VG_GLYPH_ORIGIN:
      if (n != 2 || !a)
        return LV_SET_ILLEGAL;
      // The first coordinate is nv, already read above as element 0.
      ctx->glyphOrigin.Set(nv, lvReadValueNumber(a, elementType, n, 1));
      return LV_SET_OK;
    case VG_COLOR_TRANSFORM_VALUES:
      if (n != 8 || !a)
        return LV_SET_ILLEGAL;
      for (int i = 0; i < 8; ++i)
        ctx->colorTransformValues[i] = lvReadValueNumber(a, elementType, n, i);
      return LV_SET_OK;
    default:
      return LV_SET_ILLEGAL;
  }
}

// LV_SET_OK records nothing and leaves a pending error in place.
void RecordSetResult(VGContext* ctx, lvSetResult result) {
  if (result == LV_SET_ILLEGAL)
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
  else if (result == LV_SET_NO_MEMORY)
    lvSetError(ctx, VG_OUT_OF_MEMORY_ERROR);
}

// The value of a read-only limit as an int; VG_MAX_FLOAT and the Gaussian
// limit are written by their own rules.
VGint LimitValue(VGint type) {
  // The caller has already passed the type through IsReadOnlyLimit, so the default case cannot
  // give an unknown type a value.
  switch (type) {
    case VG_SCREEN_LAYOUT:
      return VG_PIXEL_LAYOUT_UNKNOWN;
    case VG_MAX_IMAGE_WIDTH:
    case VG_MAX_IMAGE_HEIGHT:
      return kMaxImageSide;
    case VG_MAX_IMAGE_PIXELS:
      return kMaxImagePixels;
    case VG_MAX_IMAGE_BYTES:
      return kMaxImageBytes;
    default:
      return 256;  // scissor rectangles, dashes, kernel sizes, ramp stops
  }
}

// Writes up to n leading values of a list of `size` numbers; a count beyond the
// list fails.
bool GetNumbers(const lvNumber* values, int size, int n, void* a, lvValueType type) {
  // Tested before the first write, so a refused call leaves the caller's array as it was. It also
  // covers an empty list, whose values pointer may be NULL.
  if (n > size)
    return false;
  for (int i = 0; i < n; ++i)
    lvWriteValueNumber(a, type, n, i, values[i]);
  return true;
}

// Copies the words as SetColor kept them, with no conversion by element type. Fewer than four may
// be asked for: a count of 2 gives red and green.
bool GetRawColor(const VGuint (&raw)[4], int n, void* a) {
  if (n > 4)
    return false;
  memcpy(a, raw, 4 * static_cast<size_t>(n));
  return true;
}

// Follows the setter's dispatch order. Both callers pass n >= 1 and a non-null array. False means
// an unknown type or more elements than the parameter has, and nothing has been written then.
bool GetParameterValues(VGContext* ctx, VGint type, int n, void* a, lvValueType elementType) {
  DEBUGCHK(ctx != NULL);
  if (const lvRangedParameter* p = FindParameter(kRangedParameters, type)) {
    if (n > 1)
      return false;
    lvWriteValueInt(a, elementType, n, 0, ctx->*(p->field));
    return true;
  }
  if (const lvFlagParameter* p = FindParameter(kFlagParameters, type)) {
    if (n > 1)
      return false;
    lvWriteValueInt(a, elementType, n, 0, ctx->*(p->field));
    return true;
  }
  if (const lvNumberParameter* p = FindParameter(kNumberParameters, type)) {
    if (n > 1)
      return false;
    lvNumber value = ctx->*(p->field);
    // The width reads back as the single-precision value it stands for.
    if (type == VG_STROKE_LINE_WIDTH)
      value = lvNumber::FromFloat(value.ToFloat());
    lvWriteValueNumber(a, elementType, n, 0, value);
    return true;
  }
  if (IsReadOnlyLimit(type)) {
    if (n > 1)
      return false;
    if (type == VG_MAX_FLOAT) {
      // The word itself, whatever the element type.
      if (n == 1)
        memcpy(a, &kMaxFloatWord, 4);
    } else if (type == VG_MAX_GAUSSIAN_STD_DEVIATION) {
      lvWriteValueNumber(a, elementType, n, 0, lvNumber::OneTwentyEight);
    } else {
      lvWriteValueInt(a, elementType, n, 0, LimitValue(type));
    }
    return true;
  }

  switch (type) {
    case VG_FILTER_CHANNEL_MASK:
      if (n > 1)
        return false;
      lvWriteValueInt(a, elementType, n, 0, ctx->filterChannelMask);
      return true;
    case VG_SCISSOR_RECTS: {
      int rects = ctx->scissorRects.Size();
      if (n > 4 * rects)
        return false;
      // The count need not be a multiple of four: n = 6 gives the first rectangle and the x and y
      // of the second, as element 5 is rectangle 5 / 4 = 1, field 5 % 4 = 1.
      for (int i = 0; i < n; ++i) {
        const lvRect& r = ctx->scissorRects[i / 4];
        // Must keep the order in which SetScissorRects reads the fields.
        const VGint fields[4] = {r.x, r.y, r.width, r.height};
        lvWriteValueInt(a, elementType, n, i, fields[i % 4]);
      }
      return true;
    }
    case VG_STROKE_DASH_PATTERN: {
      int size = ctx->dashPattern.Size();
      // Element 0 is not addressed when the pattern is empty; GetNumbers then refuses the call
      // before it uses the NULL.
      return GetNumbers(size ? &ctx->dashPattern[0] : NULL, size, n, a, elementType);
    }
    case VG_TILE_FILL_COLOR:
      return GetRawColor(ctx->tileFillColorRaw, n, a);
    case VG_CLEAR_COLOR:
      return GetRawColor(ctx->clearColorRaw, n, a);
    case VG_GLYPH_ORIGIN: {
      // Copied into an array because GetNumbers walks consecutive numbers.
      const lvNumber origin[2] = {ctx->glyphOrigin.x, ctx->glyphOrigin.y};
      return GetNumbers(origin, 2, n, a, elementType);
    }
    case VG_COLOR_TRANSFORM_VALUES:
      return GetNumbers(ctx->colorTransformValues, 8, n, a, elementType);
    default:
      return false;
  }
}

// The number of elements of the parameter, or -1 for an unknown type.
VGint VectorSize(const VGContext* ctx, VGint type) {
  switch (type) {
    case VG_SCISSOR_RECTS:
      // Counts values, not rectangles, to match the count vgSetiv and vgGetiv take: two rectangles
      // give 8.
      return 4 * ctx->scissorRects.Size();
    case VG_STROKE_DASH_PATTERN:
      return ctx->dashPattern.Size();
    case VG_TILE_FILL_COLOR:
    case VG_CLEAR_COLOR:
      return 4;
    case VG_GLYPH_ORIGIN:
      return 2;
    case VG_COLOR_TRANSFORM_VALUES:
      return 8;
    default:
      break;
  }
  // Every table row holds a single value, so a new row needs no change here.
  if (FindParameter(kRangedParameters, type) || FindParameter(kFlagParameters, type) ||
      FindParameter(kNumberParameters, type) || IsReadOnlyLimit(type) ||
      type == VG_FILTER_CHANNEL_MASK)
    return 1;
  return -1;  // not a context parameter
}

void SetScalar(VGParamType type, const void* value, lvValueType elementType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, IsVectorOnly(type), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  // The scalar goes in as an array of one element, so parameters that need 2 or 8 values are
  // refused by their own count checks.
  RecordSetResult(ctx, SetParameterValues(ctx, type, 1, value, elementType));
}

void SetVector(VGParamType type, VGint count, const void* values, lvValueType elementType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  // A count of 0 with NULL passes, as lvIsAligned accepts NULL. This is how a caller empties the
  // scissor or dash list; parameters with a fixed count refuse 0 later.
  if (lvRaiseIf(ctx, count < 0 || (count > 0 && !values) || !lvIsAligned(values, 4),
                VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  RecordSetResult(ctx, SetParameterValues(ctx, type, count, values, elementType));
}

// Fills the one-word result (left 0 on failure) of vgGeti/vgGetf.
void GetScalar(VGParamType type, void* result, lvValueType elementType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, IsVectorOnly(type), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  // On failure nothing was written, so the result keeps the 0 its caller put there.
  if (!GetParameterValues(ctx, type, 1, result, elementType))
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
}

void GetVector(VGParamType type, VGint count, void* values, lvValueType elementType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  // Unlike in SetVector a count of 0 is an error here, which gives GetParameterValues its n >= 1.
  if (lvRaiseIf(ctx, count <= 0 || !values || !lvIsAligned(values, 4), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  if (!GetParameterValues(ctx, type, count, values, elementType))
    lvSetError(ctx, VG_ILLEGAL_ARGUMENT_ERROR);
}

}  // namespace

void vgSeti(VGParamType type, VGint value) {
  SetScalar(type, &value, LV_VALUE_INT);
}

// Int parameters can be set through this form too: the float is truncated toward zero before the
// range or flag test, so 0.5 given to VG_MASKING stores 0.
void vgSetf(VGParamType type, VGfloat value) {
  SetScalar(type, &value, LV_VALUE_FLOAT);
}

void vgSetiv(VGParamType type, VGint count, const VGint* values) {
  SetVector(type, count, values, LV_VALUE_INT);
}

void vgSetfv(VGParamType type, VGint count, const VGfloat* values) {
  SetVector(type, count, values, LV_VALUE_FLOAT);
}

VGint vgGeti(VGParamType type) {
  // Stays 0 when there is no context or the type is refused.
  VGint result = 0;
  GetScalar(type, &result, LV_VALUE_INT);
  return result;
}

VGfloat vgGetf(VGParamType type) {
  VGfloat result = 0.0f;
  GetScalar(type, &result, LV_VALUE_FLOAT);
  return result;
}

void vgGetiv(VGParamType type, VGint count, VGint* values) {
  GetVector(type, count, values, LV_VALUE_INT);
}

void vgGetfv(VGParamType type, VGint count, VGfloat* values) {
  GetVector(type, count, values, LV_VALUE_FLOAT);
}

VGint vgGetVectorSize(VGParamType type) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return 0;
  // Needs the context because the scissor and dash sizes follow the lists now set.
  VGint size = VectorSize(ctx, type);
  // The -1 for an unknown type never reaches the caller; it becomes an error and a 0. Vector-only
  // types are accepted here.
  if (lvRaiseIf(ctx, size < 0, VG_ILLEGAL_ARGUMENT_ERROR))
    return 0;
  return size;
}
