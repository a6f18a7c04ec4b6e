// The kept coverage image of rendering into the mask.
#include "lvmaskcoverage.h"

#include <VG/openvg.h>
#include <string.h>

#include "lvcolor.h"
#include "lvdebug.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvsamplebuffer.h"

lvMaskCoverage* lvMaskCoverage::Create(int width, int height, int samples) {
  lvDrawable* target =
      lvDrawable::Create(lvPixelFormat::FromImageFormat(VG_A_8), width, height, samples, 0);
  if (!target)
    return NULL;
  // A fresh image without storage gets zeroed memory on its first request.
  if (!target->GetColorBuffer()->GetImage()->SyncStorage(LV_IMAGE_IN_MEMORY, false)) {
    // No reference has been taken yet, so the target is deleted directly instead of released.
    delete target;
    return NULL;
  }
  lvMaskCoverage* coverage = new lvMaskCoverage(target);
  if (!coverage)
    delete target;
  return coverage;
}

// Takes the reference that the destructor gives back.
lvMaskCoverage::lvMaskCoverage(lvDrawable* target) : drawable(target), writer(this) {
  drawable->AddRef();
  ForgetWritten();
}

// Inverted bounds stand for nothing written: a minimum or maximum with a real coordinate replaces
// them.
void lvMaskCoverage::ForgetWritten() {
  writtenLeft = INT32_MAX;
  writtenRight = INT32_MIN;
  writtenBottom = INT32_MAX;
  writtenTop = INT32_MIN;
}

lvMaskCoverage::~lvMaskCoverage() {
  if (drawable->Release() == 0)
    delete drawable;
}

// The match is exact; a larger buffer does not fit either.
bool lvMaskCoverage::Fits(int width, int height, int samples) const {
  return drawable->GetWidth() == width && drawable->GetHeight() == height &&
         drawable->GetSamples() == samples;
}

lvSampleBuffer* lvMaskCoverage::GetBuffer() const {
  return drawable->GetColorBuffer();
}

// Clears just the bounds of what was written, so the cost follows the drawing and not the buffer
// size.
void lvMaskCoverage::Clear() {
  const lvRect written = Written();
  if (written.IsEmpty())
    return;
  lvSampleBuffer* buffer = GetBuffer();
  const int samples = buffer->GetSamples();
  const lvColor none(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
                     buffer->GetFormat().flags);
  // Samples of a pixel lie side by side in a row: with 4 samples, x = 10 and width 5 become column
  // 40 and width 20.
  buffer->GetImage()->ClearSoftware(none, written.x * samples, written.y, written.width * samples,
                                    written.height);
  ForgetWritten();
}

// The one writer is reused, so a reference handed out earlier also switches to the new pipe.
lvRasterSpanSink& lvMaskCoverage::Writer(lvPixelPipe* pipe) {
  writer.pipe = pipe;
  return writer;
}

void lvMaskCoverage::SpanWriter::CoverSpan(int y, int x0, int x1, lvNumber value,
                                           uint32_t sampleMask) {
  if (x1 <= x0)
    return;
  // Noted ahead of both paths below; a span left out here would survive the next Clear.
  coverage->NoteWritten(y, x0, x1);
  lvSampleBuffer* buffer = coverage->GetBuffer();
  if (buffer->GetSamples() != 1) {
    for (int px = x0; px < x1; ++px)
      pipe->ProcessPixel(px, y, value, sampleMask);
    return;
  }
  // The pipe's pixel: d = 0, blended colour (0, 0, 0, 1), mixed by the
  // coverage in linear light to (0, 0, 0, coverage), packed as alpha.
  if (value != lastValue) {
    // Successive spans of equal coverage reuse the quantized byte.
    lastValue = value;
    lastLevel = static_cast<uint8_t>(lvQuantizeChannel(value, 255));
  }
  lvImage* image = buffer->GetImage();
  // One sample of 8 bits makes a pixel one byte. The span is not clipped here, and its bytes
  // replace earlier coverage rather than adding to it.
  uint8_t* row = image->MutablePixelAddress(x0, y);
  const int n = x1 - x0;
  if (n <= 8) {
    for (int i = 0; i < n; ++i)
      row[i] = lastLevel;
  } else {
    memset(row, lastLevel, static_cast<size_t>(n));
  }
  image->PixelsChanged();
}
