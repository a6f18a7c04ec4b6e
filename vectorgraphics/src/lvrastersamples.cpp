// The sample patterns of the rasterizer: one centre sample, the 8-sample
// pattern of the faster quality, the 32 Gaussian-weighted samples of the
// better quality, and the grid patterns of multisampled drawables.
//
// The faster and better tables are computed once per context, with number
// arithmetic in a fixed order so that every context gets the same table.
#include <VG/openvg.h>
#include <string.h>

#include "lvapiframe.h"
#include "lvdebug.h"
#include "lvrasterizer.h"

namespace {

const int kFasterSamples = 8;
const int kBetterSamples = 32;

// Column of sample i in the n x n grid patterns (one sample per row).
const int kSlots4[4] = {1, 3, 0, 2};
const int kSlots8[8] = {3, 7, 0, 2, 5, 1, 6, 4};

// (slot + 0.5) / n - 0.5: the offset of a grid cell's centre from the pixel centre.
lvNumber GridOffset(int slot, int n) {
  return (lvNumber::FromInt(slot) + lvNumber::Half) / lvNumber::FromInt(n) - lvNumber::Half;
}

void FillFasterTable(lvRasterSample* table) {
  for (int i = 0; i < kFasterSamples; ++i) {
    table[i].x = GridOffset(kSlots8[i], kFasterSamples);
    table[i].y = GridOffset(i, kFasterSamples);
    table[i].weight = lvNumber::Eighth;
  }
}

// Samples on a disc of radius 0.75, spread by the radical inverse in the
// radius and evenly in the angle, weighted by a Gaussian of the distance.
void FillBetterTable(lvRasterSample* table) {
  const lvNumber radius = lvNumber::ThreeQuarters;
  for (int i = 0; i < kBetterSamples; ++i) {
    const lvNumber u = lvRadicalInverse(i);
    const lvNumber v = (lvNumber::FromInt(i) + lvNumber::Half) / lvNumber::FromInt(kBetterSamples);
    DEBUGCHK_LINE(u >= lvNumber::Zero && u < lvNumber::One, 2868);
    DEBUGCHK_LINE(v >= lvNumber::Zero && v < lvNumber::One, 2869);
    const lvNumber r = lvSqrt(u) * radius;
    const lvNumber angle = v * lvNumber::TwoPi;
    const lvNumber x = r * lvSin(angle);
    const lvNumber y = r * lvCos(angle);
    const lvNumber s = r / radius;
    const lvNumber weight = lvExp(-lvNumber::Half * s * s);
    DEBUGCHK_LINE(x >= -lvNumber::OneAndHalf && x <= lvNumber::OneAndHalf &&
                      y >= -lvNumber::OneAndHalf && y <= lvNumber::OneAndHalf,
                  2877);
    table[i].x = x;
    table[i].y = y;
    table[i].weight = weight;
  }
}

}  // namespace

lvNumber lvRadicalInverse(int i) {
  lvNumber sum = lvNumber::Zero;
  lvNumber f = lvNumber::Half;
  const uint32_t bits = static_cast<uint32_t>(i);
  for (int b = 0; b < 32; ++b) {
    if (bits & (1u << b))
      sum += f;
    f = f * lvNumber::Half;
  }
  return sum;
}

void lvRasterizer::SetPattern(const lvRasterSample* table, int count, lvNumber radius) {
  sampleCount = count;
  sampleRadius = radius;
  for (int i = 0; i < count; ++i) {
    samples[i] = table[i];
    weightSum += table[i].weight;
  }
}

void lvRasterizer::SetGridPattern(int n) {
  DEBUGCHK_LINE(n >= 1 && n <= 8, 2898);
  const int* slots = n == 4 ? kSlots4 : (n == 8 ? kSlots8 : NULL);
  DEBUGCHK_LINE(slots != NULL, 2919);
  if (n > LV_MAX_RASTER_SAMPLES)
    n = LV_MAX_RASTER_SAMPLES;
  sampleCount = n;
  for (int i = 0; i < n; ++i) {
    // Other counts get one sample per row on the diagonal of the grid.
    const int slot = slots ? slots[i] : i;
    samples[i].x = GridOffset(slot, n);
    samples[i].y = GridOffset(i, n);
    samples[i].weight = lvNumber::One;
  }
  weightSum = lvNumber::FromInt(n);
  sampleRadius = lvNumber::Half;
}

void lvRasterizer::KeepWeightTables(int32_t (*kept)[256], bool fillNow) {
  // The tables follow from the pattern alone: filled with the context's
  // pattern and copied from then on.
  if (fillNow) {
    FillWeightTables();
    memcpy(kept, maskWeights, sizeof maskWeights);
  } else {
    memcpy(maskWeights, kept, sizeof maskWeights);
  }
  maskWeightsReady = true;
}

int lvRasterizer::SetupSamples(int quality, int n) {
  DEBUGCHK_LINE(quality == VG_RENDERING_QUALITY_NONANTIALIASED ||
                    quality == VG_RENDERING_QUALITY_FASTER ||
                    quality == VG_RENDERING_QUALITY_BETTER,
                2801);
  DEBUGCHK_LINE(n >= 1 && n <= 32, 2802);
  weightSum = lvNumber::Zero;
  sampleRadius = lvNumber::Zero;
  drawableSamples = n;
  maskWeightsReady = false;
  if (n > 1) {
    SetGridPattern(n);
    return sampleCount;
  }
  // Without a current context (no caller does this) the tables are computed
  // for this rasterizer alone.
  VGContext* ctx = lvGetCurrentContext();
  lvRasterSample local[LV_MAX_RASTER_SAMPLES];
  if (quality == VG_RENDERING_QUALITY_NONANTIALIASED) {
    local[0].weight = lvNumber::One;
    SetPattern(local, 1, lvNumber::Zero);
  } else if (quality == VG_RENDERING_QUALITY_FASTER) {
    lvRasterSample* table = ctx ? ctx->fasterSamples : local;
    const bool fill = !ctx || !ctx->fasterSamplesFilled;
    if (fill) {
      FillFasterTable(table);
      if (ctx)
        ctx->fasterSamplesFilled = true;
    }
    SetPattern(table, kFasterSamples, lvNumber::Half);
    if (ctx)
      KeepWeightTables(ctx->fasterMaskWeights, fill);
  } else {
    DEBUGCHK_LINE(quality == VG_RENDERING_QUALITY_BETTER, 2858);
    lvRasterSample* table = ctx ? ctx->betterSamples : local;
    const bool fill = !ctx || !ctx->betterSamplesFilled;
    if (fill) {
      FillBetterTable(table);
      if (ctx)
        ctx->betterSamplesFilled = true;
    }
    SetPattern(table, kBetterSamples, lvNumber::ThreeQuarters);
    if (ctx)
      KeepWeightTables(ctx->betterMaskWeights, fill);
  }
  return sampleCount;
}
