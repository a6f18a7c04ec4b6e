// ProcessSpan against ProcessPixel, its per-pixel twin: the same span of a
// target (seeded random pixels, masks and coverages) shaded both ways must
// leave the same bits, for every blend mode, target formats of each kind,
// one and four samples, masking, colour transforms, and paints that take the
// span path (flat colours) and that do not (gradients, images).
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpaint.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace {

const int kW = 23, kH = 3;

// A drawable of random pixels (and a random mask), the same for one seed.
struct Target {
  Target(int format, int samples, unsigned seed)
      : d(lvDrawable::Create(lvPixelFormat::FromImageFormat(format), kW, kH, samples, 8)) {
    d->AddRef();
    lvImage* image = d->GetColorBuffer()->GetImage();
    image->SyncStorage(LV_IMAGE_IN_MEMORY, false);
    std::mt19937 rng(seed);
    Fill(image, rng);
    Fill(d->GetMaskBuffer()->GetImage(), rng);
  }
  ~Target() {
    if (d->Release() == 0)
      delete d;
  }
  static void Fill(lvImage* image, std::mt19937& rng) {
    std::vector<uint32_t> row(image->GetWidth());
    for (int y = 0; y < image->GetHeight(); ++y) {
      for (uint32_t& v : row)
        v = rng() % 5 == 0 ? 0u : (rng() % 5 == 0 ? ~0u : rng());
      image->WriteBitsRow(0, y, image->GetWidth(), row.data());
    }
  }
  std::vector<uint32_t> Words() const {
    lvImage* image = d->GetColorBuffer()->GetImage();
    std::vector<uint32_t> out(static_cast<size_t>(image->GetWidth()) * kH);
    for (int y = 0; y < kH; ++y)
      image->ReadBitsRow(0, y, image->GetWidth(), &out[static_cast<size_t>(y) * image->GetWidth()]);
    return out;
  }
  lvDrawable* d;
};

// A non-linear premultiplied colour of random alpha and channels.
lvColor RandomPremultipliedColor(std::mt19937& rng) {
  const lvNumber a = lvNumber::FromRaw(static_cast<int32_t>(rng() % 65537));
  return lvColor(lvNumber::FromRaw(static_cast<int32_t>(rng() % 65537)) * a,
                 lvNumber::FromRaw(static_cast<int32_t>(rng() % 65537)) * a,
                 lvNumber::FromRaw(static_cast<int32_t>(rng() % 65537)) * a, a,
                 LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED);
}

// The settings a span and its per-pixel twin are shaded with.
void SetUpPipe(lvPixelPipe& pipe, lvDrawable* target, int mode, bool masking, bool transform,
               const lvNumber values[8], lvPaint* paint) {
  pipe.SetDrawable(target);
  pipe.SetMasking(masking);
  pipe.SetBlendMode(mode);
  pipe.SetColorTransform(transform, values);
  pipe.SetPaint(paint);
}

class PixelPipeSpanTest : public lvtest::SoftwareContextTest {};

TEST_F(PixelPipeSpanTest, SpansMatchPixelByPixel) {
  const int formats[] = {VG_sRGBA_8888, VG_lRGBA_8888_PRE, VG_sRGB_565, VG_sL_8,
                         VG_A_8,        VG_sRGBA_4444};
  const int paints[] = {VG_PAINT_TYPE_COLOR, VG_PAINT_TYPE_LINEAR_GRADIENT};
  std::mt19937 rng(83);
  for (int format : formats) {
    for (int samples : {1, 4}) {
      for (int mode = VG_BLEND_SRC; mode <= VG_BLEND_ADDITIVE; ++mode) {
        for (int type : paints) {
          lvPaint paint;
          paint.type = type;
          paint.drawColor = RandomPremultipliedColor(rng);
          paint.linearEnd = lvVector2(lvNumber::FromInt(17), lvNumber::FromInt(2));
          const bool masking = rng() % 2 == 0;
          const bool transform = rng() % 3 == 0;
          const lvNumber values[8] = {lvNumber::FromRaw(0x14000), lvNumber::One,
                                      lvNumber::FromRaw(0x8000),  lvNumber::One,
                                      lvNumber::FromRaw(-0x1000), lvNumber::Zero,
                                      lvNumber::FromRaw(0x2000),  lvNumber::Zero};
          const unsigned seed = rng();
          Target span(format, samples, seed), pixels(format, samples, seed);
          for (Target* t : {&span, &pixels}) {
            std::mt19937 spans(seed);  // the same spans for both targets
            lvPixelPipe pipe;
            SetUpPipe(pipe, t->d, mode, masking, transform, values, &paint);
            for (int y = 0; y < kH; ++y) {
              const int x0 = static_cast<int>(spans() % 5);
              const int x1 = x0 + static_cast<int>(spans() % 19);
              const lvNumber coverage =
                  y == 0 ? lvNumber::One
                         : lvNumber::FromRaw(1 + static_cast<int32_t>(spans() % 65536));
              const uint32_t mask = samples == 1 ? 1u : 1u + spans() % 15;
              if (t == &span) {
                pipe.ProcessSpan(y, x0, x1, coverage, mask);
              } else {
                for (int x = x0; x < x1; ++x)
                  pipe.ProcessPixel(x, y, coverage, mask);
              }
            }
          }
          ASSERT_EQ(span.Words(), pixels.Words())
              << "format " << format << " samples " << samples << " mode " << std::hex << mode
              << " paint " << type;
        }
      }
    }
  }
}

// Many spans of one fill through one memo against ProcessPixel: targets
// whose pixels repeat a few words (so that the memo answers often) or are
// all different (so that its slots are taken over), coverages from a few
// values or from all of them, masking on and off, every blend mode, every
// kind of format, translucent flat colours with and without a colour
// transform, and the paints and sample counts that pass the memo by.
TEST_F(PixelPipeSpanTest, RememberedSpansMatchPixelByPixel) {
  const int formats[] = {VG_sRGBA_8888, VG_lRGBA_8888_PRE, VG_sRGB_565, VG_sL_8,
                         VG_A_8,        VG_sRGBA_4444,     VG_BW_1};
  const int paints[] = {VG_PAINT_TYPE_COLOR, VG_PAINT_TYPE_RADIAL_GRADIENT};
  const int rows = 6;
  std::mt19937 rng(1931);
  for (int format : formats) {
    for (int samples : {1, 4}) {
      for (int mode = VG_BLEND_SRC; mode <= VG_BLEND_ADDITIVE; ++mode) {
        for (int type : paints) {
          if (samples == 4 && type != VG_PAINT_TYPE_COLOR)
            continue;
          lvPaint paint;
          paint.type = type;
          paint.drawColor = RandomPremultipliedColor(rng);
          paint.radialCenter = lvVector2(lvNumber::FromInt(9), lvNumber::FromInt(1));
          paint.radialFocus = paint.radialCenter;
          paint.radialRadius = lvNumber::FromInt(11);
          const bool masking = rng() % 2 == 0;
          const bool transform = rng() % 3 == 0;
          const bool fewWords = rng() % 2 == 0;
          const bool fewCoverages = rng() % 2 == 0;
          const lvNumber values[8] = {lvNumber::FromRaw(0xC000),  lvNumber::One,
                                      lvNumber::FromRaw(0x18000), lvNumber::FromRaw(0x9000),
                                      lvNumber::FromRaw(0x1000),  lvNumber::Zero,
                                      lvNumber::FromRaw(-0x3000), lvNumber::FromRaw(0x800)};
          const unsigned seed = rng();
          Target remembered(format, samples, seed), pixels(format, samples, seed);
          if (fewWords) {
            // Every pixel one of three words.
            for (Target* t : {&remembered, &pixels}) {
              std::mt19937 words(seed);
              const uint32_t palette[3] = {static_cast<uint32_t>(words()),
                                           static_cast<uint32_t>(words()), 0};
              lvImage* image = t->d->GetColorBuffer()->GetImage();
              std::vector<uint32_t> row(image->GetWidth());
              for (int y = 0; y < kH; ++y) {
                for (uint32_t& v : row)
                  v = palette[words() % 3];
                image->WriteBitsRow(0, y, image->GetWidth(), row.data());
              }
            }
          }
          for (Target* t : {&remembered, &pixels}) {
            std::mt19937 spans(seed);  // the same spans for both targets
            lvPixelPipe pipe;
            SetUpPipe(pipe, t->d, mode, masking, transform, values, &paint);
            lvShadeMemo memo;
            for (int span = 0; span < rows * 4; ++span) {
              const int y = span % kH;
              const int x0 = static_cast<int>(spans() % kW);
              const int x1 = x0 + static_cast<int>(spans() % (kW - x0 + 1));
              const lvNumber coverage =
                  fewCoverages ? lvNumber::FromRaw(0x2000 * (1 + static_cast<int32_t>(spans() % 8)))
                               : lvNumber::FromRaw(1 + static_cast<int32_t>(spans() % 65536));
              const uint32_t mask = samples == 1 ? 1u : 1u + spans() % 15;
              if (t == &remembered) {
                pipe.ProcessSpan(y, x0, x1, coverage, mask, memo);
              } else {
                for (int x = x0; x < x1; ++x)
                  pipe.ProcessPixel(x, y, coverage, mask);
              }
            }
          }
          ASSERT_EQ(remembered.Words(), pixels.Words())
              << "format " << format << " samples " << samples << " mode " << std::hex << mode
              << " paint " << type << " masking " << masking << " few words " << fewWords
              << " few coverages " << fewCoverages;
        }
      }
    }
  }
}

}  // namespace
