// Path objects: construction, the coordinate encoding and the editing workers.
#include "lvpath.h"

#include <string.h>

namespace {

// Segment and coordinate storage are capped at this many entries by the hints.
const int kMaxCapacityHint = 65536;

// Coordinate counts indexed by command >> 1.
const int kCoordinatesPerCommand[13] = {0, 2, 2, 1, 1, 4, 6, 2, 4, 5, 5, 5, 5};

// Joining the bytes by shifts, low byte first, gives the same result on any host byte order and
// needs no alignment of p: the bytes 00 00 01 00 give 0x00010000.
int32_t ReadWordLE(const unsigned char* p) {
  uint32_t w = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return lvfixed::ToSigned(w);
}

// The exact inverse of ReadWordLE: it works on the unsigned form, so the shifts of a negative word
// are well defined.
void WriteWordLE(unsigned char* p, int32_t word) {
  uint32_t w = lvfixed::ToUnsigned(word);
  p[0] = static_cast<unsigned char>(w);
  p[1] = static_cast<unsigned char>(w >> 8);
  p[2] = static_cast<unsigned char>(w >> 16);
  p[3] = static_cast<unsigned char>(w >> 24);
}

// The low 8 and 16 bits of the integer part, as the integer datatypes keep them.
int8_t lvFixedToS8(lvNumber n) {
  // Values out of range wrap instead of clamping: 200.0 has integer part 200, kept as 0xC8, which
  // reads back as -56.
  return static_cast<int8_t>(static_cast<uint8_t>(lvfixed::ToUnsigned(n.Raw() >> 16)));
}
int16_t lvFixedToS16(lvNumber n) {
  return static_cast<int16_t>(static_cast<uint16_t>(lvfixed::ToUnsigned(n.Raw() >> 16)));
}

// Grows an array by count elements; false (size unchanged) when it cannot.
template <class T>
bool GrowBy(lvArray2<T>& array, int64_t count) {
  // The sum is taken in 64 bits, so a huge count is refused below instead of wrapping to a small
  // or negative size.
  int64_t wanted = static_cast<int64_t>(array.Size()) + count;
  if (count < 0 || wanted > INT32_MAX)
    return false;
  array.resize(static_cast<int>(wanted));
  // The size is the only sign of a failed allocation, so it must be compared after the resize.
  return array.Size() == wanted;
}

}  // namespace

// A new path has no references. Its holder must take one before editing, since AppendData,
// AppendPath and ModifyCoords check for a count of at least 1.
lvPath::lvPath(int pathFormat, int pathDatatype, lvNumber pathScale, lvNumber pathBias,
               int segmentCapacityHint, int coordCapacityHint, int pathCapabilities)
    : geometryInSurfaceSpace(1),
      fillCacheValid(0),
      fillCacheData(NULL),
      fillCacheCount(0),
      fillCacheFillRule(VG_EVEN_ODD),
      fillCacheScale(lvNumber::One),
      strokeCacheValid(0),
      strokeCacheData(NULL),
      strokeCacheCount(0),
      strokeCacheLineWidth(lvNumber::One),
      strokeCacheCapStyle(VG_CAP_BUTT),
      strokeCacheJoinStyle(VG_JOIN_MITER),
      strokeCacheMiterLimit(lvNumber::Four),
      strokeCacheDashPhase(lvNumber::Zero),
      strokeCacheDashPhaseReset(0),
      strokeCacheScale(lvNumber::One),
      strokeCacheRoundStep(lvNumber::Zero),
      format(pathFormat),
      datatype(pathDatatype),
      scale(pathScale),
      bias(pathBias),
      capabilities(pathCapabilities & VG_PATH_CAPABILITY_ALL),
      refCount(0),
      subpathVertexCount(0),
      curveFirstPiece(0),
      curveDepth(0),
      flattenWidth(lvNumber::Zero),
      flattenRouteGL(0),
      flatteningReleased(0),
      flatteningFailed(0) {
  DEBUGCHK_LINE(format == VG_PATH_FORMAT_STANDARD, 236);
  DEBUGCHK_LINE(datatype >= VG_PATH_DATATYPE_S_8 && datatype <= VG_PATH_DATATYPE_F, 237);
  // The hints only reserve storage; the sizes stay 0. A hint below 1 reserves nothing, and a
  // larger path can still grow past the cap.
  if (segmentCapacityHint >= 1)
    segments.Reallocate(lvMin(segmentCapacityHint, kMaxCapacityHint), false);
  // This hint counts coordinates while the array holds bytes. Capping before multiplying keeps the
  // product small: at most 65536 * 4 = 262144.
  if (coordCapacityHint >= 1)
    coords.Reallocate(lvMin(coordCapacityHint, kMaxCapacityHint) * DatatypeSize(datatype), false);
}

lvPath::~lvPath() {
  DEBUGCHK_LINE(refCount == 0, 255);
  FreeFillCache();
  FreeStrokeCache();
}

// Only counts: whoever gets 0 back has to delete the path, as lvObjectSet does.
int lvPath::Release() {
  --refCount;
  DEBUGCHK_LINE(refCount >= 0, 68);
  return refCount;
}

int lvPath::GetNumCoords() const {
  return coords.Size() / DatatypeSize(datatype);
}

int lvPath::DatatypeSize(int type) {
  switch (type) {
    case VG_PATH_DATATYPE_S_8:
      return 1;
    case VG_PATH_DATATYPE_S_16:
      return 2;
    case VG_PATH_DATATYPE_S_32:
    case VG_PATH_DATATYPE_F:
      return 4;
    default:
      DEBUGCHK_LINE(false, 351);
      // Never 0: callers divide by it.
      return 1;
  }
}

// Bit 0 of a command tells absolute from relative and does not change the count, so both forms
// share a table entry: commands 2 and 3 (move-to) both read entry 1, giving 2 coordinates.
int lvPath::CoordinatesPerCommand(int command) {
  DEBUGCHK_LINE(command >= 0 && command < 26, 365);
  if (command < 0 || command >= 26)
    return 0;
  return kCoordinatesPerCommand[command >> 1];
}

// The total is 64-bit because a segment can need 6 coordinates, so a large int count could
// overflow an int total.
int64_t lvPath::CountCoordinates(const unsigned char* segmentBytes, int count) {
  DEBUGCHK_LINE(segmentBytes != NULL, 379);
  DEBUGCHK_LINE(count >= 0, 380);
  if (!segmentBytes)
    return 0;
  int64_t total = 0;
  for (int i = 0; i < count; ++i)
    total += CoordinatesPerCommand(SegmentCommand(segmentBytes[i]));
  return total;
}

lvNumber lvPath::GetCoordinate(int index) const {
  DEBUGCHK_LINE(index >= 0 && index < GetNumCoords(), 266);
  DEBUGCHK_LINE(scale != lvNumber::Zero, 267);
  if (index < 0 || index >= GetNumCoords())
    return lvNumber::Zero;
  const unsigned char* p = coords.Data() + static_cast<size_t>(index) * DatatypeSize(datatype);
  lvNumber value;
  switch (datatype) {
    case VG_PATH_DATATYPE_S_8:
      value = lvNumber::FromInt(static_cast<int8_t>(p[0]));
      break;
    case VG_PATH_DATATYPE_S_16:
      // The narrowing cast restores the sign: bytes FF FF join to 65535, which becomes -1.
      value = lvNumber::FromShort(static_cast<int16_t>(p[0] | (p[1] << 8)));
      break;
    case VG_PATH_DATATYPE_S_32:
      value = lvNumber::FromInt(ReadWordLE(p));
      break;
    case VG_PATH_DATATYPE_F:
      // The float datatype is not stored as IEEE floats: StoreCallerCoords and SetCoordinate have
      // already put the raw fixed-point word here.
      value = lvNumber::FromRaw(ReadWordLE(p));
      break;
    default:
      DEBUGCHK_LINE(false, 287);
      break;
  }
  return value * scale + bias;
}

// Inverse of GetCoordinate, on a byte array that need not be the path's own, which lets AppendPath
// fill a copy. With scale 2 and bias 10, the value 17 gives t = 3.5; an integer datatype stores 4,
// which reads back as 18.
void lvPath::SetCoordinate(lvArray2<unsigned char>& raw, int type, lvNumber coordScale,
                           lvNumber coordBias, int index, lvNumber value) {
  const int size = DatatypeSize(type);
  const int count = raw.Size() / size;
  DEBUGCHK_LINE(index >= 0 && index < count, 302);
  DEBUGCHK_LINE(coordScale != lvNumber::Zero, 303);
  if (index < 0 || index >= count)
    return;
  unsigned char* p = raw.Data() + static_cast<size_t>(index) * size;
  const lvNumber t = (value - coordBias) / coordScale;
  // Halves round upwards for either sign: 2.5 becomes 3 and -2.5 becomes -2. The float datatype
  // below stores the unrounded t.
  const lvNumber rounded = (t + lvNumber::Half).Floor();
  switch (type) {
    case VG_PATH_DATATYPE_S_8:
      p[0] = static_cast<unsigned char>(lvFixedToS8(rounded));
      break;
    case VG_PATH_DATATYPE_S_16: {
      const uint16_t v = static_cast<uint16_t>(lvFixedToS16(rounded));
      p[0] = static_cast<unsigned char>(v);
      p[1] = static_cast<unsigned char>(v >> 8);
      break;
    }
    case VG_PATH_DATATYPE_S_32:
      WriteWordLE(p, rounded.ToInt());
      break;
    case VG_PATH_DATATYPE_F:
      WriteWordLE(p, t.Raw());
      break;
    default:
      DEBUGCHK_LINE(false, 330);
      break;
  }
}

void lvPath::WriteCoordinate(int index, lvNumber value) {
  SetCoordinate(coords, datatype, scale, bias, index, value);
}

// offset is in bytes but count is in coordinates. The caller must already have made room for them,
// as nothing is checked or grown here.
void lvPath::StoreCallerCoords(int64_t offset, int64_t count, const void* data) {
  unsigned char* destination = coords.Data() + offset;
  if (datatype != VG_PATH_DATATYPE_F) {
    // Integer coordinates are kept exactly as given.
    lvMemCopy(destination, data, static_cast<size_t>(count) * DatatypeSize(datatype));
    return;
  }
  const unsigned char* source = static_cast<const unsigned char*>(data);
  for (int64_t k = 0; k < count; ++k) {
    float f;
    // memcpy is used because the caller's data arrives as plain bytes, with no alignment for float
    // established.
    memcpy(&f, source + 4 * k, 4);
    WriteWordLE(destination + 4 * k, lvNumber::FromFloatNonZero(f).Raw());
  }
}

bool lvPath::AppendData(const unsigned char* segmentBytes, int count, const void* data) {
  DEBUGCHK_LINE(count >= 1, 414);
  DEBUGCHK_LINE(segmentBytes != NULL && data != NULL, 415);
  DEBUGCHK_LINE(refCount >= 1, 416);
  // Bad arguments change nothing yet return true, since false is kept for storage that could not
  // grow.
  if (count < 1 || !segmentBytes || !data)
    return true;
  const int oldSegments = segments.Size();
  const int oldCoordBytes = coords.Size();
  // Counted before anything grows, as this sets both how many bytes to add and how many
  // coordinates are read from data.
  const int64_t newCoords = CountCoordinates(segmentBytes, count);
  // Either array failing to grow leaves the path as it was.
  if (!GrowBy(segments, count))
    return false;
  if (!GrowBy(coords, newCoords * DatatypeSize(datatype))) {
    // The segments have already grown, so they are cut back; otherwise they would call for
    // coordinates that are not there.
    segments.resize(oldSegments);
    return false;
  }
  lvMemCopy(segments.Data() + oldSegments, segmentBytes, static_cast<size_t>(count));
  if (newCoords != 0)
    StoreCallerCoords(oldCoordBytes, newCoords, data);

  // What was stored before held the invariant, so checking the part just
  // added keeps the whole checked without walking it again on every append.
  DEBUGCHK_LINE(coords.Size() - oldCoordBytes ==
                    CountCoordinates(segments.Data() + oldSegments, count) * DatatypeSize(datatype),
                470);
  for (int i = oldSegments; i < segments.Size(); ++i)
    CoordinatesPerCommand(SegmentCommand(segments[i]));
  FreeFillCache();
  FreeStrokeCache();
  return true;
}

// Appends through coordinate values, not bytes, so the paths may differ in datatype, scale and
// bias. The result is built in copies and swapped in at the end, so a failed allocation leaves
// this path unchanged.
bool lvPath::AppendPath(const lvPath* source) {
  DEBUGCHK_LINE(source != NULL, 497);
  if (!source)
    return true;
  DEBUGCHK_LINE(refCount >= 1 && source->refCount >= 1, 498);
  if (source->segments.Size() != 0) {
    const int sourceCoords = source->GetNumCoords();
    const int ownCoords = GetNumCoords();
    lvArray2<unsigned char> newSegments(segments);
    lvArray2<unsigned char> newCoords(coords);
    // Everything is read from the source before the swap, which may be this path.
    if (newSegments.Size() != segments.Size() || newCoords.Size() != coords.Size() ||
        !GrowBy(newSegments, source->segments.Size()) ||
        !GrowBy(newCoords, static_cast<int64_t>(sourceCoords) * DatatypeSize(datatype)))
      return false;
    lvMemCopy(newSegments.Data() + segments.Size(), source->segments.Data(),
              static_cast<size_t>(source->segments.Size()));
    // Each value is decoded with the source's scale and bias and encoded with this path's: a
    // stored 5 at scale 1 becomes 10 at scale 0.5, both with bias 0. Integer datatypes may round.
    for (int j = 0; j < sourceCoords; ++j)
      SetCoordinate(newCoords, datatype, scale, bias, ownCoords + j, source->GetCoordinate(j));
    DEBUGCHK_LINE(newCoords.Size() == CountCoordinates(newSegments.Data(), newSegments.Size()) *
                                          DatatypeSize(datatype),
                  524);
    segments.Swap(newSegments);
    coords.Swap(newCoords);
  }
  FreeFillCache();
  FreeStrokeCache();
  return true;
}

// Overwrites coordinates in place; the commands and both array sizes stay. data holds the
// coordinates of the chosen segments only, starting with those of firstSegment.
void lvPath::ModifyCoords(int firstSegment, int count, const void* data) {
  DEBUGCHK_LINE(count >= 1, 589);
  DEBUGCHK_LINE(firstSegment >= 0 && lvSatAdd(firstSegment, count) <= segments.Size(), 590);
  DEBUGCHK_LINE(data != NULL, 591);
  DEBUGCHK_LINE(refCount >= 1, 592);
  if (count < 1 || firstSegment < 0 || lvSatAdd(firstSegment, count) > segments.Size() || !data)
    return;
  // Segments differ in length, so the start is found by counting from the beginning. For move,
  // cubic, line and firstSegment 2, first is 2 + 6 = 8, or byte 16 with 16-bit coordinates.
  const int64_t first = CountCoordinates(segments.Data(), firstSegment);
  const int64_t changed = CountCoordinates(segments.Data() + firstSegment, count);
  if (changed == 0)
    return;
  StoreCallerCoords(first * DatatypeSize(datatype), changed, data);
  FreeFillCache();
  FreeStrokeCache();
}

// Empties the path but keeps its format, datatype, scale and bias, so later appends are encoded as
// before.
void lvPath::Clear(int newCapabilities) {
  segments.Clear();
  coords.Clear();
  capabilities = newCapabilities;
  FreeFillCache();
  FreeStrokeCache();
}

void lvPath::FreeFillCache() {
  if (!fillCacheValid)
    return;
  lvDeleteArray(fillCacheData);
  fillCacheData = NULL;
  fillCacheValid = 0;
}

// Drops the flattened data while leaving the fill and stroke caches alone. The flag is set only if
// there was something to drop, and stays set until FreeStrokeCache clears it.
void lvPath::ReleaseFlattening() {
  if (vertices.Size() == 0 && spans.Size() == 0)
    return;
  vertices.Clear();
  spans.Clear();
  flatteningReleased = 1;
}

void lvPath::FreeStrokeCache() {
  if (strokeCacheValid) {
    // The pointer keeps its stale value: nothing reads it while the flag is clear.
    lvDeleteArray(strokeCacheData);
    strokeCacheValid = 0;
  }
  // Done even when no stroke is cached: the flattened data depends on the coordinates too, so
  // every edit must call this function and not just FreeFillCache.
  vertices.Clear();
  spans.Clear();
  flatteningReleased = 0;
}
