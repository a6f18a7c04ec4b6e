// Masking, blending and the pixel write of the software route.
//
// The blend runs in the destination's own colour space; the coverage mix of a
// one-sample pixel runs in linear light.
#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelpipe.h"
#include "lvsamplebuffer.h"

namespace {

const lvNumber kOne = lvNumber::One;

bool IsPremultipliedFlags(int flags) {
  return (flags & LV_COLOR_PREMULTIPLIED) != 0;
}

// One colour channel under the blend mode; ac is the source alpha that
// applies to it, sa and da the source and destination alphas.
lvNumber BlendChannel(int mode, lvNumber s, lvNumber d, lvNumber ac, lvNumber da) {
  // Colours are premultiplied here, so s already contains its alpha and is not multiplied by ac
  // again. With SRC_OVER, s = 0.5, ac = 0.5 and d = 1 give 0.5 + 1 * 0.5 = 1.
  switch (mode) {
    case VG_BLEND_SRC_OVER:
      return s + d * (kOne - ac);
    case VG_BLEND_DST_OVER:
      return s * (kOne - da) + d;
    case VG_BLEND_SRC_IN:
      return s * da;
    case VG_BLEND_DST_IN:
      return d * ac;
    // Multiplied out this is s * d plus each colour where the other does not cover. With s = 0.5,
    // ac = 0.5, d = 0.25 and da = 0.5 it gives 0.5 * 0.75 + 0.25 * 0.5 = 0.5.
    case VG_BLEND_MULTIPLY:
      return s * ((kOne - da) + d) + d * (kOne - ac);
    case VG_BLEND_SCREEN:
      return s + d * (kOne - s);
    // Each argument is one colour laid over the other. When both alphas are 1 the second terms
    // vanish and the result is the smaller of s and d.
    case VG_BLEND_DARKEN:
      return lvMinNumber(s + d * (kOne - ac), d + s * (kOne - da));
    case VG_BLEND_LIGHTEN:
      return lvMaxNumber(s + d * (kOne - ac), d + s * (kOne - da));
    // Additive is the only mode left for this case, as Blend returns early for SRC.
    default:
      return lvMinNumber(s + d, kOne);
  }
}

lvNumber BlendAlpha(int mode, lvNumber sa, lvNumber da) {
  switch (mode) {
    case VG_BLEND_DST_OVER:
      return sa * (kOne - da) + da;
    case VG_BLEND_SRC_IN:
      return sa * da;
    case VG_BLEND_DST_IN:
      return da * sa;
    case VG_BLEND_LIGHTEN:
      return lvMaxNumber(sa + da * (kOne - sa), da + sa * (kOne - da));
    // Capping alpha like the colour channels keeps the result premultiplied: s <= sa and d <= da
    // give min(s + d, 1) <= min(sa + da, 1).
    case VG_BLEND_ADDITIVE:
      return lvMinNumber(sa + da, kOne);
    default:
      // SRC_OVER, MULTIPLY, SCREEN and DARKEN share the over form.
      return sa + da * (kOne - sa);
  }
}

// The linear premultiplied space of the coverage mix.
int LinearMixFlags(int destinationFlags) {
  // The non-linear bit is dropped and luminance is kept, so flags 3 become 2 and flags 7 become 6.
  return (destinationFlags & LV_COLOR_LUMINANCE) ? (LV_COLOR_PREMULTIPLIED | LV_COLOR_LUMINANCE)
                                                 : LV_COLOR_PREMULTIPLIED;
}

}  // namespace

// Both colours must already be premultiplied and in the same colour space, since the channels are
// combined as plain numbers and the result takes the destination's flags. Each source channel must
// stay within its own alpha as well as the common one; otherwise s + d * (1 - ac) could exceed 1.
lvColor lvPixelPipe::Blend(const lvColor& source, lvNumber ar, lvNumber ag, lvNumber ab,
                           const lvColor& destination, int mode) {
  const lvNumber zero = lvNumber::Zero;
  const lvNumber sa = source.a;
  const lvNumber da = destination.a;
  DEBUGCHK_LINE(sa >= zero && sa <= kOne, 871);
  DEBUGCHK_LINE(source.r >= zero && source.r <= sa && source.r <= ar, 872);
  DEBUGCHK_LINE(source.g >= zero && source.g <= sa && source.g <= ag, 873);
  DEBUGCHK_LINE(source.b >= zero && source.b <= sa && source.b <= ab, 874);
  DEBUGCHK_LINE(da >= zero && da <= kOne, 875);
  DEBUGCHK_LINE(destination.r >= zero && destination.r <= da, 876);
  DEBUGCHK_LINE(destination.g >= zero && destination.g <= da, 877);
  DEBUGCHK_LINE(destination.b >= zero && destination.b <= da, 878);

  // SRC ignores the destination altogether; partial coverage is still honoured later, by the mix
  // in MixSingleSample.
  if (mode == VG_BLEND_SRC)
    return source;
  DEBUGCHK_LINE(mode > VG_BLEND_SRC && mode <= VG_BLEND_ADDITIVE, 946);
  return lvColor(BlendChannel(mode, source.r, destination.r, ar, da),
                 BlendChannel(mode, source.g, destination.g, ag, da),
                 BlendChannel(mode, source.b, destination.b, ab, da), BlendAlpha(mode, sa, da),
                 destination.GetFlags());
}

void lvPixelPipe::ProcessPixel(int x, int y, lvNumber coverage, uint32_t sampleMask) {
  ShadeRun(y, x, x + 1, coverage, sampleMask);
}

// ShadeRun reuses the colour of its first pixel and lvShadeMemo keeps it for a whole fill, so
// anything that makes the source vary by position has to make this false. The mask does not count,
// as it is applied per pixel after the source is formed.
bool lvPixelPipe::HasFlatSource() const {
  // A flat colour without an image gives every pixel the same source colour.
  return paint != NULL && paint->type == VG_PAINT_TYPE_COLOR && image == NULL;
}

void lvPixelPipe::ProcessSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask) {
  if (!HasFlatSource()) {
    for (int x = x0; x < x1; ++x)
      ShadeRun(y, x, x + 1, coverage, sampleMask);
    return;
  }
  // An empty span is skipped here because ShadeRun forms the source colour before it looks at the
  // range.
  if (x1 > x0)
    ShadeRun(y, x0, x1, coverage, sampleMask);
}

void lvPixelPipe::ProcessSpan(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask,
                              lvShadeMemo& memo) {
  // Varying sources and multisampled drawables take the plain path, because the memo holds one
  // source colour and its entries describe a pixel by a single destination word.
  if (!HasFlatSource() || drawable == NULL || drawable->GetSamples() != 1) {
    ProcessSpan(y, x0, x1, coverage, sampleMask);
    return;
  }
  if (x1 > x0)
    ShadeRunRemembered(y, x0, x1, coverage, memo);
}

void lvPixelPipe::ShadeRunRemembered(int y, int x0, int x1, lvNumber coverage, lvShadeMemo& memo) {
  DEBUGCHK_LINE(coverage > lvNumber::Zero, 1012);
  lvSampleBuffer* color = drawable->GetColorBuffer();
  DEBUGCHK_LINE(color != NULL, 1151);
  lvSampleBuffer* mask = drawable->GetMaskBuffer();
  if (color == NULL)
    return;
  // The source is formed once, at the first pixel of the first span that uses the memo. Blend mode
  // and pixel format are not part of an entry's key either, so a memo must not be carried across a
  // change of pipe state.
  if (!memo.sourceReady) {
    SourceColor(x0, y, drawable->GetFormat().flags | LV_COLOR_PREMULTIPLIED, memo.source, memo.ar,
                memo.ag, memo.ab);
    memo.sourceReady = true;
  }
  lvImage* target = color->GetImage();
  const lvPixelFormat& format = target->GetFormat();
  // The pixels in pieces of a row, read and written as words.
  uint32_t bits[64];
  // The step matches the size of bits: a span of 150 pixels is handled as 64, 64 and 22.
  for (int start = x0; start < x1; start += 64) {
    const int n = x1 - start < 64 ? x1 - start : 64;
    target->ReadBitsRow(start, y, n, bits);
    for (int i = 0; i < n; ++i) {
      lvNumber cov = coverage;
      if (masking && mask != NULL) {
        cov = cov * mask->ReadCoverage(start + i, y);
        // A fully masked pixel keeps the word just read, and the row write puts it back unchanged.
        // Skipping it also keeps coverage 0 out of the table, where it marks a free slot.
        if (cov == lvNumber::Zero)
          continue;
      }
      // The arithmetic is unsigned so that it wraps instead of overflowing. The top six bits pick
      // one of 64 slots, so the shift of 26 has to change together with kEntries.
      const uint32_t hash =
          (bits[i] ^ static_cast<uint32_t>(cov.Raw()) * 0x9E3779B1u) * 0x85EBCA6Bu;
      lvShadeMemo::Entry& e = memo.entries[hash >> 26];
      // The hash only chooses the slot; both keys are compared in full, and a pixel that collides
      // with another replaces its entry. The coverage compared is the one after masking.
      if (e.coverage != cov.Raw() || e.destination != bits[i]) {
        lvColor d;
        d.Unpack(bits[i], format);
        const lvColor r =
            MixSingleSample(d, cov, memo.source, memo.ar, memo.ag, memo.ab, format.flags);
        DEBUGCHK(r.GetFlags() == format.flags);
        e.destination = bits[i];
        e.coverage = cov.Raw();
        e.result = r.Pack(format);
      }
      bits[i] = e.result;
    }
    target->WriteBitsRow(start, y, n, bits);
  }
}

// One source colour, taken at x0, serves the whole run, so callers pass more than one pixel only
// when HasFlatSource holds.
void lvPixelPipe::ShadeRun(int y, int x0, int x1, lvNumber coverage, uint32_t sampleMask) {
  DEBUGCHK_LINE(drawable != NULL, 1010);
  DEBUGCHK_LINE(sampleMask != 0, 1011);
  DEBUGCHK_LINE(coverage > lvNumber::Zero, 1012);
  // Blend needs premultiplied colours, so that flag is added even when the drawable stores its
  // pixels unpremultiplied.
  const int destinationFlags = drawable->GetFormat().flags | LV_COLOR_PREMULTIPLIED;
  lvColor s;
  lvNumber ar;
  lvNumber ag;
  lvNumber ab;
  SourceColor(x0, y, destinationFlags, s, ar, ag, ab);
  const bool multisample = drawable->GetSamples() != 1;
  for (int x = x0; x < x1; ++x) {
    if (multisample)
      WriteMultisample(x, y, sampleMask, s, ar, ag, ab);
    else
      WriteSingleSample(x, y, coverage, s, ar, ag, ab);
  }
}

void lvPixelPipe::WriteMultisample(int x, int y, uint32_t sampleMask, const lvColor& s, lvNumber ar,
                                   lvNumber ag, lvNumber ab) {
  lvSampleBuffer* color = drawable->GetColorBuffer();
  DEBUGCHK_LINE(color != NULL, 1151);
  lvSampleBuffer* mask = drawable->GetMaskBuffer();
  if (color == NULL)
    return;
  if (masking && mask != NULL) {
    // Masking works per sample here: the mask's bits remove samples from the shape's, and the
    // fractional coverage plays no part.
    sampleMask &= mask->ReadCoverageBits(x, y);
    if (sampleMask == 0)
      return;
  }
  const int formatFlags = color->GetFormat().flags;
  const int samples = drawable->GetSamples();
  // The bound of 32 keeps the shift below the width of the sample mask.
  for (int i = 0; i < samples && i < 32; ++i) {
    if (!(sampleMask & (uint32_t(1) << i)))
      continue;
    lvColor d;
    color->ReadSample(x, y, i, d);
    d.Premultiply();
    DEBUGCHK_LINE(IsPremultipliedFlags(d.GetFlags()), 1199);
    lvColor r = Blend(s, ar, ag, ab, d, blendMode);
    r.Convert(formatFlags);
    color->WriteSample(x, y, i, r);
  }
}

void lvPixelPipe::WriteSingleSample(int x, int y, lvNumber coverage, const lvColor& s, lvNumber ar,
                                    lvNumber ag, lvNumber ab) {
  lvSampleBuffer* color = drawable->GetColorBuffer();
  DEBUGCHK_LINE(color != NULL, 1151);
  lvSampleBuffer* mask = drawable->GetMaskBuffer();
  if (color == NULL)
    return;
  lvNumber cov = coverage;
  if (masking && mask != NULL) {
    // Shape and mask coverage multiply: 0.5 under a mask of 0.5 mixes at 0.25.
    cov = cov * mask->ReadCoverage(x, y);
    if (cov == lvNumber::Zero)
      return;
  }
  lvColor d;
  color->ReadSample(x, y, 0, d);
  color->WriteSample(x, y, 0, MixSingleSample(d, cov, s, ar, ag, ab, color->GetFormat().flags));
}

// The destination is passed by value because it is premultiplied and converted in place. The same
// function serves WriteSingleSample and the memo path, so both get the same colour from the same
// inputs.
lvColor lvPixelPipe::MixSingleSample(lvColor d, lvNumber cov, const lvColor& s, lvNumber ar,
                                     lvNumber ag, lvNumber ab, int formatFlags) const {
  d.Premultiply();
  DEBUGCHK_LINE(IsPremultipliedFlags(d.GetFlags()), 1166);
  lvColor r = Blend(s, ar, ag, ab, d, blendMode);
  if (cov == kOne) {
    // The mix would give the blend itself; its trip through the 8-bit sRGB
    // curve and back would only darken and band the dark tones.
    r.Convert(formatFlags);
    return r;
  }
  const int mixFlags = LinearMixFlags(d.GetFlags());
  // Blend result and old colour must be in the same linear space before they are weighted. At
  // coverage 0.25, an old value of 0.8 and a blended 0.4 give 0.8 * 0.75 + 0.4 * 0.25 = 0.7.
  r.Convert(mixFlags);
  d.Convert(mixFlags);
  lvColor result = d * (kOne - cov) + r * cov;
  result.Convert(formatFlags);
  return result;
}
