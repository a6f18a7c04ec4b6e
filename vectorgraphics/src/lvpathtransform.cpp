// Appending a transformed copy of a path, and the blend of two paths.
//
// Both build the destination's new contents in temporaries (its old segments
// and coordinates followed by the new ones) and swap them in at the end, so a
// destination that is also a source is read completely before it changes.
#include "lvpath.h"

namespace {

bool IsArc(int command) {
  return command == VG_SCCWARC_TO || command == VG_SCWARC_TO || command == VG_LCCWARC_TO ||
         command == VG_LCWARC_TO;
}

// The arc command sweeping the other way.
int MirroredArc(int command) {
  switch (command) {
    case VG_SCCWARC_TO:
      return VG_SCWARC_TO;
    case VG_SCWARC_TO:
      return VG_SCCWARC_TO;
    case VG_LCCWARC_TO:
      return VG_LCWARC_TO;
    // Stands for VG_LCWARC_TO. Any command that is not an arc would end up here too, so callers
    // must pass arcs only.
    default:
      return VG_LCCWARC_TO;
  }
}

// Coordinates a command has once transformed: HLINE_TO and VLINE_TO become
// LINE_TO.
int TransformedCount(int command) {
  // A rotation or shear can tilt a horizontal or vertical line, so its image needs both
  // coordinates.
  if (command == VG_HLINE_TO || command == VG_VLINE_TO)
    return 2;
  return lvPath::CoordinatesPerCommand(command);
}

// Coordinates each command takes up in Canonicalize's output, which is sized from this before
// anything is written, so the two must agree. Quadratics count 6 because they are written as
// cubics: HLINE_TO, QUAD_TO and CLOSE_PATH together take 2 + 6 + 0 = 8.
int CanonicalCount(int command) {
  switch (command) {
    case VG_CLOSE_PATH:
      return 0;
    case VG_MOVE_TO:
    case VG_LINE_TO:
    case VG_HLINE_TO:
    case VG_VLINE_TO:
      return 2;
    case VG_QUAD_TO:
    case VG_CUBIC_TO:
    case VG_SQUAD_TO:
    case VG_SCUBIC_TO:
      return 6;
    case VG_SCCWARC_TO:
    case VG_SCWARC_TO:
    case VG_LCCWARC_TO:
    case VG_LCWARC_TO:
      return 5;
    default:
      DEBUGCHK_LINE(false, 1071);
      return 0;
  }
}

int64_t WideProduct(int64_t a, int64_t b) {
  // Both factors have 16 fraction bits, and the shift brings the product back to 16: 1.5 * 2 is
  // 98304 * 131072 >> 16 = 196608, or 3.0. Multiplying as unsigned makes an overflow wrap instead
  // of being undefined.
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> 16;
}

struct WideVector {
  int64_t x;
  int64_t y;
};

int64_t WideSquaredLength(const WideVector& v) {
  return WideProduct(v.x, v.x) + WideProduct(v.y, v.y);
}

// Length of a vector with 16 fraction bits: the root of a 16-fraction-bit sum
// has 8, brought back to 16.
int64_t WideLength(const WideVector& v) {
  const int64_t sq = WideSquaredLength(v);
  // For a length of 3 the squared sum is 9 * 65536 = 589824, its root 768, and 768 << 8 = 196608,
  // which is 3.0 again. A sum that wrapped to a negative value counts as zero.
  return static_cast<int64_t>(lvIntSqrt64(static_cast<uint64_t>(sq < 0 ? 0 : sq)) << 8);
}

// |v|, held below 2^63 so that it stays a positive divisor.
int64_t Magnitude64(int64_t v) {
  // The negation is done unsigned because the magnitude of INT64_MIN does not fit in int64_t; that
  // one value is then capped at INT64_MAX.
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return m > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(m);
}

// The ellipse of an arc (radii rh, rv, rotation in degrees) mapped through m:
// its semi-axes, major first, and the rotation of the major axis.
void TransformEllipse(const lvMatrix3& m, lvNumber rh, lvNumber rv, lvNumber rotation,
                      lvNumber* rhOut, lvNumber* rvOut, lvNumber* rotationOut) {
  const lvNumber theta = lvDegToRad(rotation);
  const lvNumber c = lvCos(theta), s = lvSin(theta);
  // Scales the unit circle by the radii, then rotates it. Multiplying by m on the left gives the
  // matrix from the unit circle to the transformed ellipse; only its four linear entries are read
  // below, so the translation in m has no effect.
  const lvMatrix3 unitToEllipse(c * rh, (s * rv).Negate(), lvNumber::Zero, s * rh, c * rv,
                                lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  lvMatrix3 n = m * unitToEllipse;
  n[2].Set(lvNumber::Zero, lvNumber::Zero, lvNumber::One);

  // The image of the unit circle: a = first column, b = second column turned
  // by -90 degrees; the semi-axes are |e| + |f| and |e| - |f|.
  WideVector a = {n[0][0].RawWide(), n[1][0].RawWide()};
  WideVector b = {n[1][1].RawWide(), n[0][1].Negate().RawWide()};
  // Putting the longer column first keeps e and f within 90 degrees of each other, since |a|^2 -
  // |b|^2 is four times their dot product. Their bisector, taken below, is then well defined.
  const bool exchanged = WideSquaredLength(a) < WideSquaredLength(b);
  if (exchanged)
    lvSwap(a, b);
  // Radii 4 and 2 under the identity give a = (4,0) and b = (2,0), so e = (3,0) and f = (1,0), and
  // the semi-axes come out as 3 + 1 = 4 and 3 - 1 = 2.
  const WideVector e = {(a.x + b.x) >> 1, (a.y + b.y) >> 1};
  const WideVector f = {(a.x - b.x) >> 1, (a.y - b.y) >> 1};
  const int64_t le = WideLength(e), lf = WideLength(f);
  *rhOut = lvNumber::FromRaw(lvfixed::Low32(le + lf));
  *rvOut = lvNumber::FromRaw(lvfixed::Low32(le - lf));

  // Weighting each vector by the other's length makes both terms equally long, so their sum points
  // along the bisector of e and f, which is the major axis. For a circle f is zero, d vanishes and
  // the angle stays zero.
  const WideVector d = {WideProduct(lf, e.x) + WideProduct(le, f.x),
                        WideProduct(lf, e.y) + WideProduct(le, f.y)};
  lvNumber angle = lvNumber::Zero;
  if (d.x != 0 || d.y != 0) {
    // Dividing by the larger component brings both to at most 1 in magnitude, so the 64-bit values
    // fit lvNumber before they are normalized. The enclosing test keeps the divisor from being
    // zero.
    const int64_t largest = lvMax64(Magnitude64(d.x), Magnitude64(d.y));
    lvVector2 direction(lvNumber::FromRaw(lvfixed::Low32(lvfixed::WrapShl64(d.x, 16) / largest)),
                        lvNumber::FromRaw(lvfixed::Low32(lvfixed::WrapShl64(d.y, 16) / largest)));
    direction.Normalize();
    // The arc cosine covers only the upper half turn; a negative y picks the other half. Direction
    // (0,-1) gives 90 degrees first and then 360 - 90 = 270.
    angle = lvAcos(direction.x);
    if (direction.y < lvNumber::Zero)
      angle = lvNumber::TwoPi - angle;
  }
  // After the swap the angle is measured from the second column, a quarter turn from the first.
  // Radii 2 and 4 under the identity thus come out as 4 and 2 with rotation 90.
  if (exchanged)
    angle += lvNumber::Pi * lvNumber::Half;
  *rotationOut = lvRadToDeg(angle);
}

// Temporaries holding a path's segments and coordinates followed by room for
// more; false when the room cannot be had.
bool MakeRoom(const lvPath& path, int newSegments, int64_t newCoords,
              lvArray2<unsigned char>* segmentsOut, lvArray2<unsigned char>* coordsOut) {
  *segmentsOut = path.segments;
  *coordsOut = path.coords;
  // A copy that came out short is treated as lack of memory; the path itself is not touched here.
  if (segmentsOut->Size() != path.segments.Size() || coordsOut->Size() != path.coords.Size())
    return false;
  // The totals are formed in 64 bits so that a sum beyond the int range is caught before resize
  // gets it. The room for coordinates is in bytes: three new coordinates of a two-byte datatype
  // add 6.
  const int64_t segmentTotal = static_cast<int64_t>(path.segments.Size()) + newSegments;
  const int64_t coordTotal =
      path.coords.Size() + newCoords * lvPath::DatatypeSize(path.GetDatatype());
  if (segmentTotal > INT32_MAX || coordTotal > INT32_MAX)
    return false;
  segmentsOut->resize(static_cast<int>(segmentTotal));
  coordsOut->resize(static_cast<int>(coordTotal));
  return segmentsOut->Size() == segmentTotal && coordsOut->Size() == coordTotal;
}

}  // namespace

// One pass over the source counts the output and a second writes it. False means that the room
// could not be had and leaves this path unchanged; a null or empty source counts as success with
// nothing to append.
bool lvPath::AppendTransformed(const lvPath* source, const lvMatrix3& m) {
  DEBUGCHK_LINE(source != NULL, 638);
  if (!source)
    return true;
  DEBUGCHK_LINE(refCount >= 1 && source->refCount >= 1, 639);
  DEBUGCHK_LINE(m.IsAffine(), 640);
  const int count = source->segments.Size();
  if (count == 0)
    return true;

  int64_t outCount = 0;
  for (int i = 0; i < count; ++i)
    outCount += TransformedCount(SegmentCommand(source->segments[i]));
  lvArray2<unsigned char> newSegments, newCoords;
  if (!MakeRoom(*this, count, outCount, &newSegments, &newCoords))
    return false;

  const int firstOut = GetNumCoords();
  int out = firstOut;
  int in = 0;
  // Values are stored after the existing coordinates in the destination's own datatype, scale and
  // bias, which may differ from the source's.
  auto write = [&](lvNumber v) { SetCoordinate(newCoords, datatype, scale, bias, out++, v); };
  auto writePoint = [&](const lvVector2& p) {
    write(p.x);
    write(p.y);
  };
  // Both are kept as absolute points in the source's space, before m is applied, because later
  // source coordinates refer to them there.
  lvVector2 current, start;
  // A negative determinant means that m mirrors the plane, which turns clockwise sweeps into
  // counter-clockwise ones.
  const bool flips = lvMatrixDeterminant(m) < lvNumber::Zero;
  for (int i = 0; i < count; ++i) {
    const unsigned char segment = source->segments[i];
    const bool relative = SegmentIsRelative(segment);
    int command = SegmentCommand(segment);
    // Reads a point: writes its image and returns it as an absolute point.
    auto readPoint = [&](lvVector2 p) {
      // A relative point is a difference, from which a translation cancels out. Moving by (10,0)
      // turns an absolute (1,2) into (11,2) but leaves a relative (1,2) as it is.
      writePoint(relative ? lvTransformVector(m, p) : lvTransformPoint(m, p));
      return relative ? p + current : p;
    };
    auto next = [&]() { return source->GetCoordinate(in++); };
    switch (command) {
      case VG_CLOSE_PATH:
        current = start;
        break;
      case VG_MOVE_TO: {
        // x is read in a statement of its own because the evaluation order of constructor
        // arguments is unspecified; two next() calls there could exchange x and y.
        const lvNumber x = next();
        start = current = readPoint(lvVector2(x, next()));
        break;
      }
      case VG_LINE_TO: {
        const lvNumber x = next();
        current = readPoint(lvVector2(x, next()));
        break;
      }
      case VG_HLINE_TO:
      case VG_VLINE_TO: {
        const lvNumber v = next();
        lvVector2 p;
        // The coordinate that the command leaves out comes from the current point, or is zero when
        // relative. From (3,5), HLINE_TO 8 becomes (8,5) if absolute and (8,0) if relative.
        if (command == VG_HLINE_TO)
          p = relative ? lvVector2(v, lvNumber::Zero) : lvVector2(v, current.y);
        else
          p = relative ? lvVector2(lvNumber::Zero, v) : lvVector2(current.x, v);
        current = readPoint(p);
        command = VG_LINE_TO;
        break;
      }
      case VG_QUAD_TO:
      case VG_CUBIC_TO:
      case VG_SQUAD_TO:
      case VG_SCUBIC_TO: {
        const int points = CoordinatesPerCommand(command) / 2;
        lvVector2 last;
        for (int k = 0; k < points; ++k) {
          const lvNumber x = next();
          last = readPoint(lvVector2(x, next()));
        }
        // The current point moves only after the loop, since all relative points of a curve are
        // offsets from where the segment starts.
        current = last;
        break;
      }
      case VG_SCCWARC_TO:
      case VG_SCWARC_TO:
      case VG_LCCWARC_TO:
      case VG_LCWARC_TO: {
        const lvNumber rh = next(), rv = next(), rotation = next();
        lvNumber rhOut, rvOut, rotationOut;
        TransformEllipse(m, rh, rv, rotation, &rhOut, &rvOut, &rotationOut);
        write(rhOut);
        write(rvOut);
        write(rotationOut);
        const lvNumber x = next();
        current = readPoint(lvVector2(x, next()));
        if (flips)
          command = MirroredArc(command);
        break;
      }
      default:
        DEBUGCHK(false);
        break;
    }
    // Bit 0 is the relative flag and is carried over, so the stored command agrees with the form
    // readPoint wrote: a relative HLINE_TO becomes a relative LINE_TO.
    newSegments[segments.Size() + i] = static_cast<unsigned char>(command | (segment & 1));
  }
  DEBUGCHK_LINE(in == source->GetNumCoords(), 1016);
  DEBUGCHK_LINE(out == firstOut + outCount, 1017);
  DEBUGCHK_LINE(newCoords.Size() == CountCoordinates(newSegments.Data(), newSegments.Size()) *
                                        DatatypeSize(datatype),
                1019);
  segments.Swap(newSegments);
  coords.Swap(newCoords);
  // Both caches were derived from the contents just replaced, so they must go with them.
  FreeFillCache();
  FreeStrokeCache();
  return true;
}

// Rewrites this path as the source in absolute moves, lines, cubics, arcs and closes. The sizes
// assume four bytes per coordinate, which the float paths built by Interpolate meet. When false is
// returned, this path is left empty.
bool lvPath::Canonicalize(const lvPath* source) {
  DEBUGCHK_LINE(source != NULL, 1038);
  DEBUGCHK_LINE(source != this, 1039);
  if (!source || source == this)
    return true;
  DEBUGCHK_LINE(source->refCount >= 1, 1040);
  const int count = source->segments.Size();
  int64_t total = 0;
  for (int i = 0; i < count; ++i)
    total += CanonicalCount(SegmentCommand(source->segments[i]));
  segments.Clear();
  coords.Clear();
  if (total * 4 > INT32_MAX)
    return false;
  segments.resize(count);
  coords.resize(static_cast<int>(total * 4));
  if (segments.Size() != count || coords.Size() != total * 4) {
    segments.Clear();
    coords.Clear();
    return false;
  }

  const lvNumber third = lvNumber::One / lvNumber::Three;
  // last is the point that smooth curves reflect: the final control point after a curve, otherwise
  // the current point, so that the reflection falls on the current point itself.
  lvVector2 current, start, last;
  int in = 0, out = 0;
  auto next = [&]() { return source->GetCoordinate(in++); };
  auto write = [&](lvNumber v) { WriteCoordinate(out++, v); };
  auto writePoint = [&](const lvVector2& p) {
    write(p.x);
    write(p.y);
  };
  // A quadratic from the current point as the cubic of the same curve.
  auto writeQuad = [&](const lvVector2& q, const lvVector2& p) {
    // The cubic's control points lie two thirds of the way from each end to q. From (0,0) with q =
    // (3,6) and p = (6,0), t is (2,4) and they are (2,4) and (4,4). This reads current, so it must
    // run before current moves to p.
    const lvVector2 t = (q * third) * lvNumber::Two;
    writePoint(current * third + t);
    writePoint(p * third + t);
    writePoint(p);
  };
  for (int i = 0; i < count; ++i) {
    const unsigned char segment = source->segments[i];
    const int command = SegmentCommand(segment);
    // The offset is a copy taken at the start of the segment, so it holds for every point the
    // segment reads.
    const lvVector2 offset = SegmentIsRelative(segment) ? current : lvVector2();
    auto readPoint = [&]() {
      const lvNumber x = next();
      return lvVector2(x + offset.x, next() + offset.y);
    };
    int outCommand = command;
    switch (command) {
      case VG_CLOSE_PATH:
        current = last = start;
        break;
      case VG_MOVE_TO:
        start = current = last = readPoint();
        writePoint(current);
        break;
      case VG_LINE_TO:
        current = last = readPoint();
        writePoint(current);
        break;
      case VG_HLINE_TO:
      case VG_VLINE_TO: {
        lvVector2 p = current;
        if (command == VG_HLINE_TO)
          p.x = next() + offset.x;
        else
          p.y = next() + offset.y;
        writePoint(p);
        current = last = p;
        outCommand = VG_LINE_TO;
        break;
      }
      case VG_QUAD_TO:
      case VG_SQUAD_TO: {
        // The implied control point mirrors last through current: with current (4,0) and last
        // (3,2) it is (5,-2).
        const lvVector2 q = command == VG_QUAD_TO ? readPoint() : current + current - last;
        const lvVector2 p = readPoint();
        writeQuad(q, p);
        // Keeps the quadratic's own control point, not one of the cubic's just written; a
        // following SQUAD_TO would otherwise reflect the wrong point.
        last = q;
        current = p;
        outCommand = VG_CUBIC_TO;
        break;
      }
      case VG_CUBIC_TO:
      case VG_SCUBIC_TO: {
        const lvVector2 c1 = command == VG_CUBIC_TO ? readPoint() : current + current - last;
        const lvVector2 c2 = readPoint();
        const lvVector2 p = readPoint();
        writePoint(c1);
        writePoint(c2);
        writePoint(p);
        last = c2;
        current = p;
        outCommand = VG_CUBIC_TO;
        break;
      }
      case VG_SCCWARC_TO:
      case VG_SCWARC_TO:
      case VG_LCCWARC_TO:
      case VG_LCWARC_TO: {
        // Radii and rotation do not depend on the current point, so they are copied without the
        // offset, in separate statements that keep their order.
        write(next());
        write(next());
        write(next());
        current = last = readPoint();
        writePoint(current);
        break;
      }
      default:
        DEBUGCHK(false);
        break;
    }
    // The command is stored without the relative bit, because its points are now absolute.
    segments[i] = static_cast<unsigned char>(outCommand);
  }
  DEBUGCHK_LINE(in == source->GetNumCoords(), 1280);
  DEBUGCHK_LINE(out == total, 1281);
  return true;
}

// Appends the blend of two paths to this one, which changes only when kInterpolated is returned.
// Both sources are first copied into canonical form, so either of them may be this path.
lvPath::InterpolateResult lvPath::Interpolate(const lvPath* start, const lvPath* end,
                                              lvNumber amount) {
  DEBUGCHK_LINE(start != NULL && end != NULL, 1293);
  if (!start || !end)
    return kIncompatible;
  DEBUGCHK_LINE(refCount >= 1 && start->refCount >= 1 && end->refCount >= 1, 1294);
  if (start->segments.Size() == 0 || start->segments.Size() != end->segments.Size())
    return kIncompatible;

  lvPath* a = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One, lvNumber::Zero,
                         0, 0, 0);
  lvPath* b = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One, lvNumber::Zero,
                         0, 0, 0);
  // The canonical forms and the room for the blend are the memory it needs.
  bool room = a && b && a->Canonicalize(start) && b->Canonicalize(end);
  bool compatible =
      room && a->segments.Size() == b->segments.Size() && a->GetNumCoords() == b->GetNumCoords();
  lvArray2<unsigned char> newSegments, newCoords;
  if (compatible) {
    room = MakeRoom(*this, a->segments.Size(), a->GetNumCoords(), &newSegments, &newCoords);
    // Failing to get room also clears compatible, which skips the loop and the blend; that is why
    // room is tested first when the result is chosen.
    compatible = room;
  }
  for (int i = 0; compatible && i < a->segments.Size(); ++i) {
    // Canonical commands are compared, so HLINE_TO pairs with LINE_TO and QUAD_TO with CUBIC_TO. A
    // mismatch ends the loop and drops the temporaries.
    const int ca = a->segments[i], cb = b->segments[i];
    unsigned char outSegment = a->segments[i];
    if (IsArc(ca)) {
      // The arc kind may change halfway.
      compatible = IsArc(cb);
      if (!(amount < lvNumber::Half))
        outSegment = b->segments[i];
    } else {
      compatible = ca == cb;
    }
    newSegments[segments.Size() + i] = outSegment;
  }
  if (compatible) {
    const int firstOut = GetNumCoords();
    const lvNumber keep = lvNumber::One - amount;
    for (int j = 0; j < a->GetNumCoords(); ++j) {
      // amount is not clamped, so values outside 0 to 1 extrapolate: between 10 and 20, an amount
      // of 1.5 gives 10 * -0.5 + 20 * 1.5 = 25. Arc radii and rotations are blended as plain
      // numbers like the rest.
      const lvNumber v = a->GetCoordinate(j) * keep + b->GetCoordinate(j) * amount;
      SetCoordinate(newCoords, datatype, scale, bias, firstOut + j, v);
    }
    DEBUGCHK_LINE(newCoords.Size() == CountCoordinates(newSegments.Data(), newSegments.Size()) *
                                          DatatypeSize(datatype),
                  1352);
    segments.Swap(newSegments);
    coords.Swap(newCoords);
    FreeFillCache();
    FreeStrokeCache();
  }
  delete a;
  delete b;
  if (!room)
    return kNoMemory;
  return compatible ? kInterpolated : kIncompatible;
}
