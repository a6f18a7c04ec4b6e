// Texel fetch with tiling, the three sampling qualities and the mip chain.
//
// Terminology: (x, y) is a surface point, (u, v) the image-space point the
// inverse drawing matrix maps it to, ux = du/dx, vx = dv/dx, uy = du/dy and
// vy = dv/dy the screen derivatives of that mapping. The best quality filters
// over the ellipse ka du^2 + kb du dv + kc dv^2 < 1 (du, dv texel offsets from
// (u, v)) with Gaussian weights, on the mip level whose texels the footprint
// covers about three wide.
#include "lvdebug.h"
#include "lvimage.h"
#include "lvvecmat.h"

namespace {

const int kTileFill = 0x1D00;
const int kTilePad = 0x1D01;
const int kTileRepeat = 0x1D02;
const int kTileReflect = 0x1D03;
const int kQualityFaster = 2;
const int kQualityBetter = 4;

int Reflect(int v, int size) {
  int m = lvPositiveMod(v, 2 * size);
  if (m >= size)
    m = 2 * size - m - 1;
  return m;
}

int ClampIndex(int v, int size) {
  return v < 0 ? 0 : (v >= size ? size - 1 : v);
}

// Squared length of (a, b) as a 64-bit raw value with 16 fraction bits: the
// number products and sum, formed wide so that long derivatives do not wrap.
int64_t SquaredLengthWide(lvNumber a, lvNumber b) {
  return ((a.RawWide() * a.RawWide()) >> 16) + ((b.RawWide() * b.RawWide()) >> 16);
}

// Square root of a 64-bit raw value with 16 fraction bits.
lvNumber SqrtWide(int64_t raw) {
  if (raw <= INT32_MAX)
    return lvSqrt(lvNumber::FromRaw(static_cast<int32_t>(raw < 0 ? 0 : raw)));
  return lvSatFromWide(static_cast<int64_t>(lvIntSqrt64(static_cast<uint64_t>(raw) << 16)));
}

// a / f for a 64-bit raw divisor (16 fraction bits), saturated to the number range.
lvNumber DivideWide(lvNumber a, int64_t f) {
  return lvSatFromWide((a.RawWide() << 16) / f);
}

// The box of previous-level pixels behind pixel i of a level n wide, from a
// level of size: floor(i size / n) to ceil((i + 1) size / n), exclusive. Exact
// integer bounds: quotients rounded to 16.16 first would move an edge that
// falls on a whole pixel onto its neighbour.
int BoxStart(int i, int size, int n) {
  return static_cast<int>(static_cast<int64_t>(i) * size / n);
}
int BoxEnd(int i, int size, int n) {
  return static_cast<int>((static_cast<int64_t>(i + 1) * size + n - 1) / n);
}

lvColor TransparentBlack(int flags) {
  return lvColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, flags);
}

}  // namespace

void lvImage::FetchTexel(const lvImage* img, lvColor& out, int x, int y, int level, int tilingMode,
                         const lvColor& fill) {
  DEBUGCHK(img != NULL);
  const lvImage* source = img;
  if (level >= 1) {
    DEBUGCHK(img->mips.Size() >= level);
    // Never read past the chain: a level it lacks falls back to its deepest.
    const int available = lvMin(level, img->mips.Size());
    source = available >= 1 ? img->mips[available - 1] : img;
  }
  const int w = source->width;
  const int h = source->height;

  switch (tilingMode) {
    case kTileFill:
      if (x < 0 || x >= w || y < 0 || y >= h) {
        out = fill;
        out.Premultiply();
        return;
      }
      break;
    case kTilePad:
      x = ClampIndex(x, w);
      y = ClampIndex(y, h);
      break;
    case kTileRepeat:
      x = lvPositiveMod(x, w);
      y = lvPositiveMod(y, h);
      break;
    case kTileReflect:
      x = Reflect(x, w);
      y = Reflect(y, h);
      break;
    default:
      DEBUGCHK(false);
      x = ClampIndex(x, w);
      y = ClampIndex(y, h);
      break;
  }
  source->ReadPixel(x, y, out);
  out.Premultiply();
}

namespace {

void SampleNearest(const lvImage* img, lvColor& out, lvNumber u, lvNumber v, int tiling,
                   const lvColor& fill) {
  lvImage::FetchTexel(img, out, u.ToInt(), v.ToInt(), 0, tiling, fill);
}

void SampleBilinear(const lvImage* img, lvColor& out, lvNumber u, lvNumber v, int tiling,
                    const lvColor& fill) {
  u -= lvNumber::Half;
  v -= lvNumber::Half;
  const int x0 = u.ToInt();
  const int y0 = v.ToInt();
  const lvNumber fx = u - lvNumber::FromInt(x0);
  const lvNumber fy = v - lvNumber::FromInt(y0);
  lvColor c00, c10, c01, c11;
  lvImage::FetchTexel(img, c00, x0, y0, 0, tiling, fill);
  lvImage::FetchTexel(img, c10, x0 + 1, y0, 0, tiling, fill);
  lvImage::FetchTexel(img, c01, x0, y0 + 1, 0, tiling, fill);
  lvImage::FetchTexel(img, c11, x0 + 1, y0 + 1, 0, tiling, fill);
  const lvColor top = c00 * (lvNumber::One - fx) + c10 * fx;
  const lvColor bottom = c01 * (lvNumber::One - fx) + c11 * fx;
  out = top * (lvNumber::One - fy) + bottom * fy;
}

}  // namespace

void lvImage::Sample(lvImage* img, lvColor& out, lvNumber x, lvNumber y, const lvMatrix3& m,
                     int quality, int tilingMode, const lvColor& fill) {
  DEBUGCHK(img->refCount >= 1);
  const int effective = img->allowedQuality & quality;

  const lvVector3 p = m.Transform(lvVector3(x, y, lvNumber::One));
  lvNumber u = p.x;
  lvNumber v = p.y;
  lvNumber invW = lvNumber::One;
  if (p.z != lvNumber::One) {
    invW = lvNumber::One / p.z;
    u *= invW;
    v *= invW;
  }

  if ((effective & kQualityBetter) == 0) {
    if (effective & kQualityFaster)
      SampleBilinear(img, out, u, v, tilingMode, fill);
    else
      SampleNearest(img, out, u, v, tilingMode, fill);
    return;
  }

  // Best quality: elliptical weighted average over a mip level.
  const int working = img->format.flags | LV_COLOR_PREMULTIPLIED;
  BuildMipmaps(img);

  const lvNumber spread = lvNumber::FromFloat(1.25f);
  lvNumber ux = ((m[0][0] - u * m[2][0]) * invW) * spread;
  lvNumber vx = ((m[1][0] - v * m[2][0]) * invW) * spread;
  lvNumber uy = ((m[0][1] - u * m[2][1]) * invW) * spread;
  lvNumber vy = ((m[1][1] - v * m[2][1]) * invW) * spread;

  // Level choice: one level down per halving of the shorter footprint axis,
  // while that axis spans more than three texels and the chain goes on.
  const int64_t alongX = SquaredLengthWide(ux, vx);
  const int64_t alongY = SquaredLengthWide(uy, vy);
  int64_t s = alongX < alongY ? alongX : alongY;
  const int64_t nine = lvNumber::Nine.RawWide();
  int level = 0;
  while (s > nine && level < img->mips.Size()) {
    ++level;
    s >>= 2;
  }
  if (level >= 1) {
    const lvImage* chosen = img->mips[level - 1];
    const lvNumber sx = lvNumber::FromInt(chosen->width) / lvNumber::FromInt(img->width);
    const lvNumber sy = lvNumber::FromInt(chosen->height) / lvNumber::FromInt(img->height);
    // u and its derivatives scale with the widths, v and its with the heights.
    ux *= sx;
    uy *= sx;
    u *= sx;
    vx *= sy;
    vy *= sy;
    v *= sy;
  }

  // Bound the footprint: each derivative pair at most 100 texels long.
  const lvNumber limit = lvNumber::Hundred;
  const int64_t limitSquared = static_cast<int64_t>(100 * 100) << 16;
  const int64_t lenX = SquaredLengthWide(ux, vx);
  if (lenX > limitSquared) {
    const lvNumber k = limit / SqrtWide(lenX);
    ux *= k;
    vx *= k;
  }
  const int64_t lenY = SquaredLengthWide(uy, vy);
  if (lenY > limitSquared) {
    const lvNumber k = limit / SqrtWide(lenY);
    uy *= k;
    vy *= k;
  }

  lvNumber ka = (vx * vx + vy * vy + lvNumber::One) * spread;
  lvNumber kb = (ux * vx + uy * vy) * lvNumber::FromInt(-2) * spread;
  lvNumber kc = (ux * ux + uy * uy + lvNumber::One) * spread;

  const int uLo = (u - lvSqrt(kc) + lvNumber::Half).ToInt();
  const int uHi = (u + lvSqrt(kc) + lvNumber::Half).ToInt();
  const int vLo = (v - lvSqrt(ka) + lvNumber::Half).ToInt();
  const int vHi = (v + lvSqrt(ka) + lvNumber::Half).ToInt();
  if (uLo == uHi || vLo == vHi) {
    out = TransparentBlack(working);
    return;
  }

  // f = ka kc - kb^2 / 4, formed wide: for a long, thin footprint the product
  // leaves the number range although every coefficient is inside it.
  const lvNumber quarterKb = lvNumber::Quarter * kb;
  const int64_t f =
      ((ka.RawWide() * kc.RawWide()) >> 16) - ((quarterKb.RawWide() * kb.RawWide()) >> 16);
  if (f <= 0) {
    out = TransparentBlack(working);
    return;
  }
  if (f <= INT32_MAX) {
    const lvNumber invF = lvNumber::One / lvNumber::FromRaw(static_cast<int32_t>(f));
    ka *= invF;
    kb *= invF;
    kc *= invF;
  } else {
    ka = DivideWide(ka, f);
    kb = DivideWide(kb, f);
    kc = DivideWide(kc, f);
  }

  lvColor sum = TransparentBlack(working);
  lvNumber total = lvNumber::Zero;
  const lvNumber minusFive = lvNumber::FromFloat(-0.5f) * lvNumber::FromFloat(10.0f);
  const lvNumber twoKa = ka * lvNumber::Two;
  lvColor texel;
  for (int t = vLo; t < vHi; ++t) {
    const lvNumber dv = lvNumber::FromInt(t) - v + lvNumber::Half;
    const lvNumber du = lvNumber::FromInt(uLo) - u + lvNumber::Half;
    lvNumber q = ka * (du * du) + (kc * dv + kb * du) * dv;
    lvNumber dq = ka * (du * lvNumber::Two + lvNumber::One) + kb * dv;
    for (int col = uLo; col < uHi; ++col) {
      if (q >= lvNumber::Zero && q < lvNumber::One) {
        const lvNumber k = lvExp(minusFive * q);
        FetchTexel(img, texel, col, t, level, tilingMode, fill);
        sum += k * texel;
        total += k;
      }
      q += dq;
      dq += twoKa;
    }
  }
  if (total == lvNumber::Zero) {
    out = TransparentBlack(working);
    return;
  }
  DEBUGCHK(total > lvNumber::Zero);
  out = sum * (lvNumber::One / total);
}

bool lvImage::BuildMipmaps(lvImage* img) {
  DEBUGCHK(img->data != NULL);
  DEBUGCHK(img->refCount >= 1);
  if (img->MipmapsValid())
    return true;
  img->ReleaseMipmaps();
  if (img->data == NULL)
    return false;

  const int working = img->format.flags | LV_COLOR_PREMULTIPLIED;
  const lvImage* prev = img;
  lvColor c, sum;
  while (prev->width >= 2 || prev->height >= 2) {
    const int pw = prev->width;
    const int ph = prev->height;
    const int nw = (pw + 1) / 2;
    const int nh = (ph + 1) / 2;
    DEBUGCHK(nw >= 1 && nh >= 1 && (nw < pw || nh < ph));

    lvImage* level = Create(img->format, nw, nh, img->allowedQuality);
    DEBUGCHK(level != NULL);
    if (level == NULL || img->mips.Append(level) == NULL) {
      if (level != NULL)
        delete level;
      img->ReleaseMipmaps();
      return false;
    }
    level->AddRef();

    for (int y = 0; y < nh; ++y) {
      const int y0 = BoxStart(y, ph, nh);
      const int y1 = BoxEnd(y, ph, nh);
      for (int x = 0; x < nw; ++x) {
        const int x0 = BoxStart(x, pw, nw);
        const int x1 = BoxEnd(x, pw, nw);
        sum = TransparentBlack(working);
        int count = 0;
        for (int py = y0; py < y1; ++py) {
          for (int px = x0; px < x1; ++px) {
            prev->ReadPixel(px, py, c);
            c.Convert(working);
            sum += c;
            ++count;
          }
        }
        if (count > 0)
          sum *= lvNumber::One / lvNumber::FromInt(count);
        sum.Convert(img->format.flags);
        level->WritePixel(x, y, sum);
      }
    }
    prev = level;
  }
  DEBUGCHK(prev->width == 1 && prev->height == 1);
  img->mipmapsValid = 1;
  img->mipGeneration = img->storageRoot->storageGeneration;
  return true;
}
