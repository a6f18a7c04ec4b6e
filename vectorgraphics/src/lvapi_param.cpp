// The object parameter family: vgSetParameter*, vgGetParameter* and
// vgGetParameterVectorSize for images, paths, paints and fonts. The kind of object is
// found by membership in the context's object sets; paints are the only
// objects with writable parameters.
#include <string.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvfont.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpath.h"
#include "lvpixelformat.h"

namespace {

// The kinds Classify can answer. Setter, getters and size query all switch on this value, so a new
// kind needs a case in SetObjectParameter, GetParameterOf and VectorSizeOf.
enum lvObjectKind {
  LV_OBJECT_NONE,
  LV_OBJECT_IMAGE,
  LV_OBJECT_PATH,
  LV_OBJECT_PAINT,
  LV_OBJECT_FONT
};

// Lines under which the classification reports a handle found in two sets.
struct lvClassifyLines {
  int image;
  int path;
  int paint;
};
const lvClassifyLines kSetterLines = {1137, 1143, 1149};
// Shared by the value getters and vgGetParameterVectorSize, so both report a doubly registered
// handle under the same lines.
const lvClassifyLines kGetterLines = {1402, 1407, 1412};

// Upper limit on the stops one call can store. Stops beyond it are dropped without an error: a
// count of 1300 describes 260 stops, of which the first 256 are kept.
const int kMaxRampStops = 256;

// Asks all four sets before deciding, so that the debug checks can compare the answers. Should a
// handle be in two sets, the order image, path, paint, font settles which kind wins. The casts
// from handle to object elsewhere rely on this answer and must not be made before it.
lvObjectKind Classify(const VGContext* ctx, VGHandle handle, const lvClassifyLines& lines) {
  const bool image = ctx->IsValidImage(handle);
  const bool path = ctx->IsValidPath(handle);
  const bool paint = ctx->IsValidPaint(handle);
  const bool font = ctx->IsValidFont(handle);
  if (image) {
    DEBUGCHK_LINE(!path && !paint && !font, lines.image);
    return LV_OBJECT_IMAGE;
  }
  if (path) {
    DEBUGCHK_LINE(!paint && !font, lines.path);
    return LV_OBJECT_PATH;
  }
  if (paint) {
    DEBUGCHK_LINE(!font, lines.paint);
    return LV_OBJECT_PAINT;
  }
  return font ? LV_OBJECT_FONT : LV_OBJECT_NONE;
}

// Word i of the caller's array exactly as given.
VGuint WordAt(const void* values, int i) {
  // Copied byte by byte because the array may hold floats: reading those through a VGuint pointer
  // would break the aliasing rules. Word 3 is bytes 12 to 15.
  VGuint word;
  memcpy(&word, static_cast<const unsigned char*>(values) + 4 * static_cast<size_t>(i), 4);
  return word;
}

// The counterpart of WordAt: puts the bits down unconverted, whether the destination holds ints or
// floats.
void StoreWord(void* values, int i, VGuint word) {
  memcpy(static_cast<unsigned char*>(values) + 4 * static_cast<size_t>(i), &word, 4);
}

// The first count raw words, as they were set.
void WriteRawWords(void* values, int count, const lvRawValue* raw) {
  for (int i = 0; i < count; ++i)
    StoreWord(values, i, static_cast<VGuint>(raw[i]));
}

// A null array passes only with a count of 0, which is how a caller empties the color ramp. A
// negative count fails, and a non-null pointer must be 4-byte aligned even when no element will be
// read.
bool IsUsableArray(const void* values, int count) {
  return count >= 0 && (values || count < 1) && lvIsAligned(values, 4);
}

// ---------------------------------------------------------------------------
// Paint setter.

// The arguments of one parameter write.
struct lvParamValues {
  int count;
  const void* values;
  // Says whether the words behind values are ints or floats. Int and Number convert according to
  // it, while WordAt ignores it.
  lvValueType type;

  VGint Int(int i) const { return lvReadValueInt(values, type, count, i); }
  lvNumber Number(int i) const { return lvReadValueNumber(values, type, count, i); }
  // Takes four consecutive elements as red, green, blue and alpha, starting at first. The color is
  // left unclamped; callers that need it in range clamp their own copy.
  lvColor Color(int first) const {
    return lvColor(Number(first), Number(first + 1), Number(first + 2), Number(first + 3),
                   LV_COLOR_NONLINEAR);
  }
};

// Stores an enumerated or boolean field, dropping the texture when it changes.
void StoreIntField(lvPaint* paint, int& field, int value) {
  // The comparison has to come before the store. Writing the value the paint already has keeps the
  // texture, so repeated identical sets cost no rebuild.
  if (field != value)
    paint->ReleaseTexture();
  field = value;
}

bool IsVectorDifferent(const lvVector2& a, const lvVector2& b) {
  return a.x != b.x || a.y != b.y;
}

lvVector2 VectorAt(const lvParamValues& v, int first) {
  return lvVector2(v.Number(first), v.Number(first + 1));
}

// Keeps three forms of one color: the raw words for the float getter, the unclamped color for the
// int getter, and drawColor, clamped and premultiplied. The texture is not touched.
void SetPaintColor(lvPaint* paint, const lvParamValues& v) {
  for (int i = 0; i < 4; ++i)
    paint->rawColor[i] = WordAt(v.values, i);
  paint->color = v.Color(0);
  paint->drawColor = paint->color;
  // Clamping must precede premultiplying. With red 0.5 and alpha 2, clamping first gives 0.5 * 1 =
  // 0.5, whereas multiplying first would give 1.
  paint->drawColor.Clamp();
  paint->drawColor.Premultiply();
}

void SetLinearGradient(lvPaint* paint, const lvParamValues& v) {
  for (int i = 0; i < 4; ++i)
    paint->rawLinear[i] = WordAt(v.values, i);
  const lvVector2 start = VectorAt(v, 0), end = VectorAt(v, 2);
  // Compared as converted numbers, not as raw words, and before the old points are overwritten.
  // Words that differ but convert to the same numbers therefore keep the texture, although the raw
  // words are still replaced.
  if (IsVectorDifferent(start, paint->linearStart) || IsVectorDifferent(end, paint->linearEnd))
    paint->ReleaseTexture();
  paint->linearStart = start;
  paint->linearEnd = end;
}

// Element order is center x, center y, focus x, focus y, radius. As with the linear gradient, the
// raw words are stored in any case and the texture goes only when a converted value changes.
void SetRadialGradient(lvPaint* paint, const lvParamValues& v) {
  for (int i = 0; i < 5; ++i)
    paint->rawRadial[i] = WordAt(v.values, i);
  const lvVector2 center = VectorAt(v, 0), focus = VectorAt(v, 2);
  const lvNumber radius = v.Number(4);
  if (IsVectorDifferent(center, paint->radialCenter) ||
      IsVectorDifferent(focus, paint->radialFocus) || radius != paint->radialRadius)
    paint->ReleaseTexture();
  paint->radialCenter = center;
  paint->radialFocus = focus;
  paint->radialRadius = radius;
}

// Appends one element; false when the array could not grow.
template <class T>
bool Push(lvArray2<T>& array, const T& element) {
  // Growth is judged by the size before and after, so a failed Append shows up as an unchanged
  // size.
  const int size = array.Size();
  array.Append(element);
  return array.Size() == size + 1;
}

// Keeps the stops as given and builds the effective ramp from those inside
// [0, 1], padded to start at 0 and end at 1; stops out of order give the
// default ramp. Everything is built aside first: false, with the paint as it
// was, when the memory for it cannot be had.
bool SetColorRampStops(lvPaint* paint, const lvParamValues& v) {
  // The caller has checked that the count is a multiple of 5. A count of 0 gives no stops, so the
  // loops do nothing, the stored stops become empty and the default ramp is used.
  const int taken = lvMin(v.count / 5, kMaxRampStops);
  lvArray2<lvRawValue> raw;
  lvArray2<lvGradientStop> given;
  lvArray2<lvGradientStop> effective;
  bool room = true;
  for (int i = 0; room && i < 5 * taken; ++i)
    room = Push(raw, static_cast<lvRawValue>(WordAt(v.values, i)));
  // Starts below every usable offset so that the first stop can never count as out of order. Equal
  // neighboring offsets are in order too, since only a strictly smaller one clears the flag; that
  // allows a sharp color edge.
  lvNumber prev = -lvNumber::Huge;
  bool ordered = true;
  for (int i = 0; room && i < taken; ++i) {
    // Stop i occupies five elements, the offset first and then the color. Stop 2 has its offset in
    // element 10 and its color in elements 11 to 14.
    lvGradientStop stop(v.Number(5 * i), v.Color(5 * i + 1));
    room = Push(given, stop);
    if (stop.offset < prev)
      ordered = false;
    // Stops outside [0, 1] stay in given, and so can be read back, but add nothing to the ramp.
    // They still take part in the order check through prev.
    if (stop.offset >= lvNumber::Zero && stop.offset <= lvNumber::One) {
      // Clamped only after the stop has gone into given, which is to hold the color as the caller
      // set it.
      stop.color.Clamp();
      // Pads the front with the first usable color. Offsets 0.25 and 0.75 become 0, 0.25, 0.75
      // and, after the loop, 1: four ramp entries from two given stops.
      if (effective.Size() == 0 && stop.offset > lvNumber::Zero)
        room = room && Push(effective, lvGradientStop(lvNumber::Zero, stop.color));
      // The test of room keeps an earlier failure: without it a successful push here would hide
      // that the padding stop was lost.
      room = room && Push(effective, stop);
    }
    prev = stop.offset;
  }
  if (room && ordered && effective.Size() > 0 &&
      effective[effective.Size() - 1].offset < lvNumber::One)
    room = Push(effective, lvGradientStop(lvNumber::One, effective[effective.Size() - 1].color));
  // Reached with stops out of order, with none given, or with all of them outside [0, 1], such as
  // offsets -1 and 2. Whatever effective has gathered so far is handed to MakeDefaultRamp.
  if (room && (!ordered || effective.Size() == 0))
    room = lvPaint::MakeDefaultRamp(effective);
  if (!room)
    return false;
  // 255 or 256 stops strictly inside (0, 1) pad to 257 or 258; the ramp is
  // kept as built.
  DEBUGCHK_LINE(effective.Size() >= 2 && effective.Size() <= kMaxRampStops + 2, 1060);

  // Must run before the swaps, while the paint still holds the old lists. Adding a stop at 1.5
  // after one at 1 changes given but not the ramp, so the texture is kept.
  if (!lvStopsEqual(effective, paint->ramp) && !lvStopsEqual(given, paint->stops))
    paint->ReleaseTexture();
  // From here nothing can fail, so the three lists change together. The old contents move into the
  // locals and are released when the function returns.
  paint->rawStops.Swap(raw);
  paint->ramp.Swap(effective);
  paint->stops.Swap(given);
  return true;
}

bool InRange(int value, int lo, int hi) {
  return value >= lo && value <= hi;
}

// VG_ILLEGAL_ARGUMENT_ERROR when the type is unknown or a rule fails,
// VG_OUT_OF_MEMORY_ERROR when the new value cannot be held; the paint is
// then unchanged.
VGErrorCode SetPaintParameter(VGContext* ctx, lvPaint* paint, VGint type, const lvParamValues& v) {
  DEBUGCHK_LINE(ctx != NULL, 964);
  DEBUGCHK_LINE(paint != NULL, 965);
  const VGint iv = v.Int(0);
  const VGErrorCode illegal = VG_ILLEGAL_ARGUMENT_ERROR;
  switch (type) {
    case VG_PAINT_TYPE:
      if (v.count != 1 || !InRange(iv, VG_PAINT_TYPE_COLOR, VG_PAINT_TYPE_PATTERN))
        return illegal;
      StoreIntField(paint, paint->type, iv);
      return VG_NO_ERROR;
    case VG_PAINT_COLOR:
      if (v.count != 4 || !v.values)
        return illegal;
      SetPaintColor(paint, v);
      return VG_NO_ERROR;
    case VG_PAINT_COLOR_RAMP_SPREAD_MODE:
      if (v.count != 1 || !InRange(iv, VG_COLOR_RAMP_SPREAD_PAD, VG_COLOR_RAMP_SPREAD_REFLECT))
        return illegal;
      StoreIntField(paint, paint->spreadMode, iv);
      return VG_NO_ERROR;
    case VG_PAINT_COLOR_RAMP_STOPS:
      // Partial stops are refused, so 7 elements are an error. Zero passes this test and resets
      // the ramp to the default.
      if (v.count % 5 != 0)
        return illegal;
      return SetColorRampStops(paint, v) ? VG_NO_ERROR : VG_OUT_OF_MEMORY_ERROR;
    case VG_PAINT_LINEAR_GRADIENT:
      // The count is all there is to test: IsUsableArray has already refused a null array for any
      // count above 0.
      if (v.count != 4)
        return illegal;
      SetLinearGradient(paint, v);
      return VG_NO_ERROR;
    case VG_PAINT_RADIAL_GRADIENT:
      if (v.count != 5)
        return illegal;
      SetRadialGradient(paint, v);
      return VG_NO_ERROR;
    case VG_PAINT_PATTERN_TILING_MODE:
      if (v.count != 1 || !InRange(iv, VG_TILE_FILL, VG_TILE_REFLECT))
        return illegal;
      StoreIntField(paint, paint->tilingMode, iv);
      return VG_NO_ERROR;
    case VG_PAINT_COLOR_RAMP_PREMULTIPLIED:
      if (v.count != 1)
        return illegal;
      // Reduced to 0 or 1 before the comparison in StoreIntField, so changing from 1 to 5 is no
      // change and keeps the texture.
      StoreIntField(paint, paint->rampPremultiplied, iv != 0 ? 1 : 0);
      return VG_NO_ERROR;
    default:
      return illegal;
  }
}

void SetObjectParameter(VGHandle handle, VGint type, VGint count, const void* values,
                        lvValueType elementType) {
  lvApiFrame frame;
  // The frame supplies the context and stays alive until the function returns. Without a context
  // there is nowhere to record an error, so the call ends silently.
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  // Checked before the handle, so a call with both a bad array and a bad handle reports the
  // illegal argument.
  if (lvRaiseIf(ctx, !IsUsableArray(values, count), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  switch (Classify(ctx, handle, kSetterLines)) {
    case LV_OBJECT_IMAGE:
      // The image parameters are read-only: accepted, nothing stored.
      lvRaiseIf(ctx, !InRange(type, VG_IMAGE_FORMAT, VG_IMAGE_HEIGHT), VG_ILLEGAL_ARGUMENT_ERROR);
      return;
    // As for images, only the type is judged; neither the count nor the values matter.
    case LV_OBJECT_PATH:
      lvRaiseIf(ctx, !InRange(type, VG_PATH_FORMAT, VG_PATH_NUM_COORDS), VG_ILLEGAL_ARGUMENT_ERROR);
      return;
    case LV_OBJECT_PAINT: {
      const lvParamValues v = {count, values, elementType};
      const VGErrorCode error = SetPaintParameter(ctx, reinterpret_cast<lvPaint*>(handle), type, v);
      lvRaiseIf(ctx, error != VG_NO_ERROR, error);
      return;
    }
    case LV_OBJECT_FONT:
      lvRaiseIf(ctx, type != VG_FONT_NUM_GLYPHS, VG_ILLEGAL_ARGUMENT_ERROR);
      return;
    case LV_OBJECT_NONE:
      lvSetError(ctx, VG_BAD_HANDLE_ERROR);
      return;
  }
}

// ---------------------------------------------------------------------------
// Getters. Each answers false for an unknown type or a count it cannot fill.

// The destination of one parameter read.
struct lvParamOut {
  // At least 1 whenever a getter sees it: GetObjectParameter refuses smaller counts and the scalar
  // path passes exactly 1.
  int count;
  void* values;
  lvValueType type;

  // A scalar parameter fills one element.
  bool Int(VGint value) const {
    if (count > 1)
      return false;
    lvWriteValueInt(values, type, count, 0, value);
    return true;
  }
  bool Number(lvNumber value) const {
    if (count > 1)
      return false;
    lvWriteValueNumber(values, type, count, 0, value);
    return true;
  }
};

bool GetImageParameter(const lvImage* image, VGint type, const lvParamOut& out) {
  switch (type) {
    case VG_IMAGE_FORMAT: {
      const int format = image->GetFormat().format;
      DEBUGCHK_LINE(lvIsValidImageFormat(format), 1348);
      return out.Int(format);
    }
    case VG_IMAGE_WIDTH:
      return out.Int(image->GetWidth());
    case VG_IMAGE_HEIGHT:
      return out.Int(image->GetHeight());
    default:
      return false;
  }
}

bool GetPathParameter(const lvPath* path, VGint type, const lvParamOut& out) {
  switch (type) {
    case VG_PATH_FORMAT:
      return out.Int(path->GetFormat());
    case VG_PATH_DATATYPE:
      return out.Int(path->GetDatatype());
    case VG_PATH_SCALE:
      return out.Number(path->GetScale());
    case VG_PATH_BIAS:
      return out.Number(path->GetBias());
    case VG_PATH_NUM_SEGMENTS:
      return out.Int(path->GetNumSegments());
    case VG_PATH_NUM_COORDS:
      return out.Int(path->GetNumCoords());
    default:
      return false;
  }
}

// The float form returns the words as set; the int form the floor of each
// unclamped channel.
bool GetPaintColor(const lvPaint* paint, const lvParamOut& out) {
  // Fewer than four elements may be asked for; a count of 2 yields red and green only.
  if (out.count > 4)
    return false;
  if (out.type == LV_VALUE_FLOAT) {
    WriteRawWords(out.values, out.count, paint->rawColor);
    return true;
  }
  const lvColor& c = paint->color;
  const lvNumber channels[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < out.count; ++i)
    lvWriteValueNumber(out.values, out.type, out.count, i, channels[i]);
  return true;
}

bool GetPaintStops(const lvPaint* paint, const lvParamOut& out) {
  const lvArray2<lvGradientStop>& stops = paint->stops;
  if (out.count > 5 * stops.Size())
    return false;
  if (out.type == LV_VALUE_FLOAT) {
    // The words are copied only as far as they were kept.
    if (out.count > paint->rawStops.Size())
      return false;
    WriteRawWords(out.values, out.count, paint->rawStops.Data());
    return true;
  }
  for (int i = 0; i < out.count; ++i) {
    // Element i belongs to stop i / 5 and is its field i % 5. Element 7 is field 2 of stop 1, its
    // green channel.
    const lvGradientStop& stop = stops[i / 5];
    const lvNumber fields[5] = {stop.offset, stop.color.r, stop.color.g, stop.color.b,
                                stop.color.a};
    lvWriteValueNumber(out.values, out.type, out.count, i, fields[i % 5]);
  }
  return true;
}

// For parameters kept as a fixed number of raw words. A smaller count returns the leading words, a
// larger one fails before anything is written.
bool GetRawVector(const lvRawValue* raw, int size, const lvParamOut& out) {
  if (out.count > size)
    return false;
  WriteRawWords(out.values, out.count, raw);
  return true;
}

bool GetPaintParameter(const lvPaint* paint, VGint type, const lvParamOut& out) {
  switch (type) {
    case VG_PAINT_TYPE:
      return out.Int(paint->type);
    case VG_PAINT_COLOR:
      return GetPaintColor(paint, out);
    case VG_PAINT_COLOR_RAMP_SPREAD_MODE:
      return out.Int(paint->spreadMode);
    case VG_PAINT_COLOR_RAMP_STOPS:
      return GetPaintStops(paint, out);
    case VG_PAINT_LINEAR_GRADIENT:
      return GetRawVector(paint->rawLinear, 4, out);
    case VG_PAINT_RADIAL_GRADIENT:
      return GetRawVector(paint->rawRadial, 5, out);
    case VG_PAINT_PATTERN_TILING_MODE:
      return out.Int(paint->tilingMode);
    case VG_PAINT_COLOR_RAMP_PREMULTIPLIED:
      return out.Int(paint->rampPremultiplied);
    default:
      return false;
  }
}

// Raises the error itself and answers whether a value was written, so callers must not raise a
// second one.
bool GetParameterOf(VGContext* ctx, VGHandle handle, VGint type, const lvParamOut& out) {
  bool known = false;
  switch (Classify(ctx, handle, kGetterLines)) {
    case LV_OBJECT_IMAGE:
      known = GetImageParameter(reinterpret_cast<const lvImage*>(handle), type, out);
      break;
    case LV_OBJECT_PATH:
      known = GetPathParameter(reinterpret_cast<const lvPath*>(handle), type, out);
      break;
    case LV_OBJECT_PAINT:
      known = GetPaintParameter(reinterpret_cast<const lvPaint*>(handle), type, out);
      break;
    case LV_OBJECT_FONT:
      // The type is tested first, so an unknown type writes nothing.
      known = type == VG_FONT_NUM_GLYPHS &&
              out.Int(reinterpret_cast<const lvFont*>(handle)->GetNumGlyphs());
      break;
    case LV_OBJECT_NONE:
      lvSetError(ctx, VG_BAD_HANDLE_ERROR);
      // Returns at once so that a bad handle is not reported as an illegal argument as well.
      return false;
  }
  return !lvRaiseIf(ctx, !known, VG_ILLEGAL_ARGUMENT_ERROR);
}

void GetObjectParameter(VGHandle handle, VGint type, VGint count, void* values,
                        lvValueType elementType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return;
  if (lvRaiseIf(ctx, count < 1 || !values || !lvIsAligned(values, 4), VG_ILLEGAL_ARGUMENT_ERROR))
    return;
  GetParameterOf(ctx, handle, type, lvParamOut{count, values, elementType});
}

// The paint's vector parameters have no scalar form.
bool IsVectorOnly(VGint type) {
  return type == VG_PAINT_COLOR || type == VG_PAINT_COLOR_RAMP_STOPS ||
         type == VG_PAINT_LINEAR_GRADIENT || type == VG_PAINT_RADIAL_GRADIENT;
}

// The one word of a scalar parameter, or 0 when the call failed.
VGuint GetObjectParameterScalar(VGHandle handle, VGint type, lvValueType elementType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return 0;
  // Tested before the handle is looked up and whatever its kind. It also protects word: the vector
  // getters would accept a count of 1 and return just the first element.
  if (lvRaiseIf(ctx, IsVectorOnly(type), VG_ILLEGAL_ARGUMENT_ERROR))
    return 0;
  // Holds either an int or the bits of a float, depending on elementType. A result of 0 may be a
  // real value, so only the error state tells it from a failure.
  VGuint word = 0;
  if (!GetParameterOf(ctx, handle, type, lvParamOut{1, &word, elementType}))
    return 0;
  return word;
}

VGint PaintVectorSize(const lvPaint* paint, VGint type) {
  switch (type) {
    case VG_PAINT_TYPE:
    case VG_PAINT_COLOR_RAMP_SPREAD_MODE:
    case VG_PAINT_PATTERN_TILING_MODE:
    case VG_PAINT_COLOR_RAMP_PREMULTIPLIED:
      return 1;
    case VG_PAINT_COLOR:
    case VG_PAINT_LINEAR_GRADIENT:
      return 4;
    case VG_PAINT_RADIAL_GRADIENT:
      return 5;
    case VG_PAINT_COLOR_RAMP_STOPS:
      // Counts the stops as given, not the padded ramp, and so matches the largest count
      // GetPaintStops will fill. With two stops it is 10.
      return 5 * paint->stops.Size();
    default:
      return 0;
  }
}

// 0 for an unknown type (a known parameter always has a size of at least 1,
// the stops aside, which are known whatever their count).
bool VectorSizeOf(VGHandle handle, VGint type, lvObjectKind kind, VGint* size) {
  switch (kind) {
    case LV_OBJECT_IMAGE:
      *size = 1;
      return InRange(type, VG_IMAGE_FORMAT, VG_IMAGE_HEIGHT);
    case LV_OBJECT_PATH:
      *size = 1;
      return InRange(type, VG_PATH_FORMAT, VG_PATH_NUM_COORDS);
    case LV_OBJECT_PAINT:
      *size = PaintVectorSize(reinterpret_cast<const lvPaint*>(handle), type);
      // Validity comes from the type range and not from the size, because an empty stop list has
      // size 0 and is still a known parameter. The test relies on the paint parameter values being
      // consecutive.
      return InRange(type, VG_PAINT_TYPE, VG_PAINT_COLOR_RAMP_PREMULTIPLIED);
    case LV_OBJECT_FONT:
      *size = 1;
      return type == VG_FONT_NUM_GLYPHS;
    case LV_OBJECT_NONE:
      break;
  }
  return false;
}

}  // namespace

void vgSetParameteri(VGHandle object, VGint paramType, VGint value) {
  // The value is passed as an array of one. Vector parameters need no separate test here, since a
  // count of 1 fails their count rules in SetPaintParameter.
  SetObjectParameter(object, paramType, 1, &value, LV_VALUE_INT);
}

void vgSetParameterf(VGHandle object, VGint paramType, VGfloat value) {
  SetObjectParameter(object, paramType, 1, &value, LV_VALUE_FLOAT);
}

void vgSetParameteriv(VGHandle object, VGint paramType, VGint count, const VGint* values) {
  SetObjectParameter(object, paramType, count, values, LV_VALUE_INT);
}

void vgSetParameterfv(VGHandle object, VGint paramType, VGint count, const VGfloat* values) {
  SetObjectParameter(object, paramType, count, values, LV_VALUE_FLOAT);
}

VGint vgGetParameteri(VGHandle object, VGint paramType) {
  return static_cast<VGint>(GetObjectParameterScalar(object, paramType, LV_VALUE_INT));
}

VGfloat vgGetParameterf(VGHandle object, VGint paramType) {
  const VGuint word = GetObjectParameterScalar(object, paramType, LV_VALUE_FLOAT);
  VGfloat value;
  // The word already holds float bits, so it is copied; a cast would convert it as an integer. The
  // failure word 0 becomes 0.0f.
  memcpy(&value, &word, 4);
  return value;
}

void vgGetParameteriv(VGHandle object, VGint paramType, VGint count, VGint* values) {
  GetObjectParameter(object, paramType, count, values, LV_VALUE_INT);
}

void vgGetParameterfv(VGHandle object, VGint paramType, VGint count, VGfloat* values) {
  GetObjectParameter(object, paramType, count, values, LV_VALUE_FLOAT);
}

VGint vgGetParameterVectorSize(VGHandle object, VGint paramType) {
  lvApiFrame frame;
  VGContext* ctx = frame.Context();
  if (!ctx)
    return 0;
  // Classified here rather than in VectorSizeOf so that a bad handle and an unknown type give
  // different errors.
  const lvObjectKind kind = Classify(ctx, object, kGetterLines);
  if (lvRaiseIf(ctx, kind == LV_OBJECT_NONE, VG_BAD_HANDLE_ERROR))
    return 0;
  VGint size = 0;
  if (lvRaiseIf(ctx, !VectorSizeOf(object, paramType, kind, &size), VG_ILLEGAL_ARGUMENT_ERROR))
    return 0;
  return size;
}
