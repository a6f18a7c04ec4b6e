// The bulk mask paths against their per-pixel twins, bit for bit:
// - one-sample 8-bit alpha combines (byte rows through a table) against the
//   same combine from a source whose coverage goes through the per-pixel
//   pixel access (an RGBA source with the same alpha bytes);
// - the sparse combine (work only where the source was written) against the
//   whole-region combine, over sequences of calls with writes in between;
// - the coverage writer of rendering into the mask against the pixel pipe it
//   stands in for, for fills and strokes.
// Inputs are seeded random shapes and values.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvdrawpath.h"
#include "lvimage.h"
#include "lvmaskcoverage.h"
#include "lvpath.h"
#include "lvpixelformat.h"
#include "lvpixelpipe.h"
#include "lvrasterizer.h"
#include "lvsamplebuffer.h"
#include "lvtestsupport.h"

namespace {

// VG_CLEAR_MASK and VG_FILL_MASK are left out because their result does not depend on the source.
const int kCombiningOps[] = {VG_SET_MASK, VG_UNION_MASK, VG_INTERSECT_MASK, VG_SUBTRACT_MASK};

// A referenced buffer, deleted at scope end.
struct Buffer {
  Buffer(int format, int w, int h, int samples = 1)
      : b(lvSampleBuffer::Create(lvPixelFormat::FromImageFormat(format), w, h, samples)) {
    b->AddRef();
  }
  // Release returns the count that remains, and the caller deletes at zero. The constructor's
  // AddRef is the reference given back here.
  ~Buffer() {
    if (b->Release() == 0)
      delete b;
  }
  lvImage* Image() const { return b->GetImage(); }
  // Every pixel word of the image, row by row.
  std::vector<uint32_t> Words() const {
    // The image width counts samples, not pixels: a 29-pixel row with 4 samples takes 116 words.
    std::vector<uint32_t> out(static_cast<size_t>(Image()->GetWidth()) * Image()->GetHeight());
    for (int y = 0; y < Image()->GetHeight(); ++y)
      Image()->ReadBitsRow(0, y, Image()->GetWidth(),
                           &out[static_cast<size_t>(y) * Image()->GetWidth()]);
    return out;
  }
  // The vector must hold image width times height words in the order Words() returns them, as its
  // size is not checked.
  void SetWords(const std::vector<uint32_t>& words) {
    for (int y = 0; y < Image()->GetHeight(); ++y)
      Image()->WriteBitsRow(0, y, Image()->GetWidth(),
                            &words[static_cast<size_t>(y) * Image()->GetWidth()]);
  }
  lvSampleBuffer* b;
};

// The same alpha bytes as VG_A_8 pixels and as VG_sRGBA_8888 pixels (with
// random colour channels the mask never reads).
void AlphaPair(Buffer& a8, Buffer& rgba, const std::vector<uint8_t>& alpha, std::mt19937& rng) {
  std::vector<uint32_t> bytes(alpha.begin(), alpha.end()), pixels(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i)
    pixels[i] = (rng() & 0xFFFFFF00u) | alpha[i];
  // Alpha is the low byte of a VG_sRGBA_8888 word, so the random bits fill only the upper 24.
  a8.SetWords(bytes);
  rgba.SetWords(pixels);
}

TEST(MaskByteRows, EveryPairOfBytesUnderEveryOperation) {
  // Mask row y holds y and source column x holds x: all 65536 pairs at once.
  const int n = 256;
  std::mt19937 rng(5);
  std::vector<uint8_t> rows(n * n), cols(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      rows[y * n + x] = static_cast<uint8_t>(y);
      cols[y * n + x] = static_cast<uint8_t>(x);
    }
  for (int op : kCombiningOps) {
    // rgbaMask only takes the RGBA half that AlphaPair also writes; both masks under test are A_8
    // and start with equal bytes.
    Buffer fast(VG_A_8, n, n), slow(VG_A_8, n, n), rgbaMask(VG_sRGBA_8888, n, n);
    AlphaPair(fast, rgbaMask, rows, rng);
    AlphaPair(slow, rgbaMask, rows, rng);
    Buffer sourceA8(VG_A_8, n, n), sourceRGBA(VG_sRGBA_8888, n, n);
    AlphaPair(sourceA8, sourceRGBA, cols, rng);
    // Pixel (3, 200) combines mask byte 200 with source byte 3. Only the source format differs
    // between the two calls, which is what selects the byte rows or the per-pixel access.
    fast.b->MaskFromLayer(sourceA8.b, op, 0, 0, n, n);
    slow.b->MaskFromLayer(sourceRGBA.b, op, 0, 0, n, n);
    EXPECT_EQ(fast.Words(), slow.Words()) << "operation " << std::hex << op;
  }
}

TEST(MaskByteRows, ClippedPlacementsOfLayersAndImages) {
  struct Case {
    int sw, sh, x, y, w, h;
  };
  // The placements cover a region inside the mask, regions over its edges, and one wholly outside:
  // x = -50 with width 40 ends at -10. Others ask for more than the source holds, such as 200 rows
  // from a source of 9. At (31, 21) only column 31 and rows 21 to 23 of the mask remain.
  const Case cases[] = {
      {13, 9, 0, 0, 13, 9},  {13, 9, 5, 3, 13, 9}, {40, 30, -7, -4, 40, 30},
      {13, 9, 30, 20, 4, 4}, {5, 5, 31, 21, 9, 9}, {40, 30, -50, 0, 40, 30},
      {13, 9, 2, 1, 3, 200},
  };
  std::mt19937 rng(11);
  const int w = 32, h = 24;
  for (const Case& c : cases) {
    for (int op : kCombiningOps) {
      std::vector<uint8_t> mask(w * h), source(c.sw * c.sh);
      for (uint8_t& v : mask)
        v = static_cast<uint8_t>(rng());
      // About a third of the source bytes are forced to 0 or 255, since plain random bytes would
      // rarely hit the two ends of the range.
      for (uint8_t& v : source)
        v = static_cast<uint8_t>(rng() % 3 == 0 ? (rng() % 2) * 255 : rng());
      Buffer fast(VG_A_8, w, h), slow(VG_A_8, w, h), unused(VG_sRGBA_8888, w, h);
      AlphaPair(fast, unused, mask, rng);
      AlphaPair(slow, unused, mask, rng);
      Buffer srcA8(VG_A_8, c.sw, c.sh), srcRGBA(VG_sRGBA_8888, c.sw, c.sh);
      AlphaPair(srcA8, srcRGBA, source, rng);
      fast.b->MaskFromLayer(srcA8.b, op, c.x, c.y, c.w, c.h);
      slow.b->MaskFromLayer(srcRGBA.b, op, c.x, c.y, c.w, c.h);
      EXPECT_EQ(fast.Words(), slow.Words()) << "layer at " << c.x << "," << c.y;
      // The same placements with image sources.
      AlphaPair(fast, unused, mask, rng);
      // The layer combine has changed both masks, so they are reloaded with the same starting
      // bytes before the image combine.
      AlphaPair(slow, unused, mask, rng);
      fast.b->MaskFromImage(srcA8.Image(), op, c.x, c.y, c.w, c.h);
      slow.b->MaskFromImage(srcRGBA.Image(), op, c.x, c.y, c.w, c.h);
      EXPECT_EQ(fast.Words(), slow.Words()) << "image at " << c.x << "," << c.y;
    }
  }
}

// A source buffer that reads coverage 0 outside `written`, random inside.
void SparseSource(Buffer& src, const lvRect& written, std::mt19937& rng) {
  std::vector<uint32_t> words(src.Words().size(), 0);
  const int iw = src.Image()->GetWidth();
  const int samples = src.b->GetSamples();
  // The rect may reach past the buffer; testing each pixel against it clips it without further
  // work. Zeros also occur inside the rect, so a written pixel need not have coverage.
  for (int y = 0; y < src.b->GetHeight(); ++y)
    for (int x = 0; x < src.b->GetWidth(); ++x)
      if (x >= written.x && x < written.x + written.width && y >= written.y &&
          y < written.y + written.height)
        for (int s = 0; s < samples; ++s)
          words[static_cast<size_t>(y) * iw + x * samples + s] =
              rng() % 4 == 0 ? 0u : (rng() % 4 == 0 ? 255u : rng() & 255u);
  src.SetWords(words);
}

TEST(MaskSparseLayer, SequencesMatchTheWholeCombine) {
  struct Case {
    int maskFormat, samples;
  };
  const Case cases[] = {{VG_A_8, 1}, {VG_A_4, 1}, {VG_A_1, 1}, {VG_A_8, 4}};
  const int w = 29, h = 17;
  for (const Case& c : cases) {
    // The seed depends on the case, so each case has its own sequence and a failing step can be
    // repeated.
    std::mt19937 rng(static_cast<unsigned>(c.maskFormat * 10 + c.samples));
    Buffer sparse(c.maskFormat, w, h, c.samples), whole(c.maskFormat, w, h, c.samples);
    for (int step = 0; step < 120; ++step) {
      // This relies on the six operations having consecutive values from VG_CLEAR_MASK to
      // VG_SUBTRACT_MASK. Clear and fill are included here.
      const int op = VG_CLEAR_MASK + static_cast<int>(rng() % 6);
      // With w = 29, x runs from -3 to 31 and the width from 0 to 13, so the rect can be empty,
      // cross an edge or miss the mask entirely.
      lvRect written(static_cast<int>(rng() % (w + 6)) - 3, static_cast<int>(rng() % (h + 6)) - 3,
                     static_cast<int>(rng() % 14), static_cast<int>(rng() % 10));
      Buffer src(VG_A_8, w, h, c.samples);
      SparseSource(src, written, rng);
      // Mostly the whole mask, as rendering into the mask does; sometimes a
      // part of it, sometimes a write from elsewhere in between.
      lvRect region(0, 0, w, h);
      if (rng() % 5 == 0)
        region = lvRect(static_cast<int>(rng() % 9) - 4, static_cast<int>(rng() % 7) - 3,
                        static_cast<int>(rng() % 30) + 1, static_cast<int>(rng() % 20) + 1);
      // The same write goes to both masks. Anything the sparse combine assumes about the mask from
      // an earlier call must still hold after such a write.
      if (rng() % 7 == 0) {
        const int px = static_cast<int>(rng() % w), py = static_cast<int>(rng() % h);
        const lvNumber v = lvNumber::FromRaw(static_cast<int32_t>(rng() % 65537));
        for (Buffer* b : {&sparse, &whole}) {
          if (c.samples == 1)
            b->b->WriteCoverage(px, py, v);
          else
            b->b->WriteCoverageBits(px, py, 0x5u);
        }
      }
      // Source coverage is 0 outside the written rect. There union and subtract leave the mask
      // alone, but set and intersect must still zero the rest of the region, so skipping unwritten
      // pixels is not enough for those two.
      sparse.b->MaskFromSparseLayer(src.b, op, region.x, region.y, region.width, region.height,
                                    written);
      whole.b->MaskFromLayer(src.b, op, region.x, region.y, region.width, region.height);
      // The masks carry over from step to step, so the test stops at the first difference instead
      // of repeating it in the later steps.
      ASSERT_EQ(sparse.Words(), whole.Words())
          << "format " << c.maskFormat << " samples " << c.samples << " step " << step;
    }
  }
}

// --- The coverage writer of rendering into the mask against the pipe.

class CoverageWriterTest : public lvtest::SoftwareContextTest {};

// The pipe of rendering into the mask, targeting a drawable.
void LoadMaskPipe(lvPixelPipe& pipe, lvDrawable* target) {
  // Both pipes of a comparison are loaded here, so their state differs only in the target
  // drawable.
  pipe.SetDrawable(target);
  pipe.SetMasking(false);
  pipe.SetPaint(NULL);
  pipe.SetBlendMode(VG_BLEND_SRC);
}

// A fresh A_8 drawable in memory, held for the scope.
struct CoverageTarget {
  CoverageTarget(int w, int h, int samples)
      : d(lvDrawable::Create(lvPixelFormat::FromImageFormat(VG_A_8), w, h, samples, 0)) {
    d->AddRef();
    // The software pipe and the row reads work on the image in memory, so its storage is put there
    // before the first use.
    d->GetColorBuffer()->GetImage()->SyncStorage(LV_IMAGE_IN_MEMORY, false);
  }
  ~CoverageTarget() {
    if (d->Release() == 0)
      delete d;
  }
  lvDrawable* d;
};

std::vector<uint32_t> ImageWords(lvImage* image) {
  std::vector<uint32_t> out(static_cast<size_t>(image->GetWidth()) * image->GetHeight());
  for (int y = 0; y < image->GetHeight(); ++y)
    image->ReadBitsRow(0, y, image->GetWidth(), &out[static_cast<size_t>(y) * image->GetWidth()]);
  return out;
}

void ExpectZeroOutside(lvImage* image, const lvRect& r, int samples) {
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // The image has one column per sample while the rect is in pixels: with 4 samples, columns 8
      // to 11 all belong to pixel 2.
      const int px = x / samples;
      const bool inside = px >= r.x && px < r.x + r.width && y >= r.y && y < r.y + r.height;
      if (!inside) {
        lvColor c;
        image->ReadPixel(x, y, c);
        ASSERT_EQ(c.a, lvNumber::Zero) << "pixel " << px << "," << y << " outside the written rect";
      }
    }
}

const int kQualities[] = {VG_RENDERING_QUALITY_NONANTIALIASED, VG_RENDERING_QUALITY_FASTER,
                          VG_RENDERING_QUALITY_BETTER};

TEST_F(CoverageWriterTest, FillsMatchThePipeAndStayInsideTheWrittenRect) {
  const int w = 48, h = 40;
  std::mt19937 rng(23);
  for (int samples : {1, 4}) {
    lvMaskCoverage* coverage = lvMaskCoverage::Create(w, h, samples);
    ASSERT_NE(coverage, nullptr);
    for (int shape = 0; shape < 60; ++shape) {
      // Quality repeats after three shapes and the fill rule after two, so six shapes in a row
      // cover each pairing.
      const int quality = kQualities[shape % 3];
      const int rule = shape % 2 ? VG_EVEN_ODD : VG_NON_ZERO;
      const int n = 3 + static_cast<int>(rng() % 38);
      // The raw values are 16.16 fixed point: x lies from -6 to just under 54 for a width of 48,
      // and y from -5 to just under 45 for a height of 40. Polygons can therefore cross all four
      // edges.
      std::vector<lvVector2> points;
      for (int i = 0; i < n; ++i)
        points.push_back(
            lvVector2(lvNumber::FromRaw(static_cast<int32_t>(rng() % (60 << 16)) - (6 << 16)),
                      lvNumber::FromRaw(static_cast<int32_t>(rng() % (50 << 16)) - (5 << 16))));
      // The rects overlap in columns 15 to 22 and rows 10 to 18, and the second runs past the
      // right edge at 48. Pixels in the overlap must not be covered twice.
      lvArray2<lvRect> scissor;
      scissor.Append(lvRect(3, 2, 20, 30));
      scissor.Append(lvRect(15, 10, 40, 9));
      // Shapes 3, 7, 11 and so on are scissored. They are odd, so they use the even-odd rule,
      // while their quality still takes all three values.
      const bool scissoring = shape % 4 == 3;

      lvPixelPipe fastPipe, slowPipe;
      LoadMaskPipe(fastPipe, coverage->GetDrawable());
      // The reference is new for each shape and must start at zero, because whole images are
      // compared, including the pixels no span touches.
      CoverageTarget reference(w, h, samples);
      LoadMaskPipe(slowPipe, reference.d);
      lvRasterizer fast, slow;
      for (lvRasterizer* r : {&fast, &slow}) {
        if (scissoring)
          r->SetScissor(scissor);
        r->SetupSamples(quality, samples);
        // The modulo closes the polygon: the last edge runs from point n - 1 back to point 0.
        for (int i = 0; i < n; ++i)
          r->AddEdge(points[i], points[(i + 1) % n]);
      }
      // One coverage object serves all 60 shapes. Without this call the previous shape would
      // remain in the buffer and differ from the fresh reference.
      coverage->Clear();
      fast.Setup(0, 0, w, h, rule, &fastPipe, NULL);
      // The writer takes the spans in place of the pipe; it is given the pipe that targets its own
      // drawable.
      fast.CoverSpans(coverage->Writer(&fastPipe));
      slow.Setup(0, 0, w, h, rule, &slowPipe, NULL);
      slow.Fill();
      ASSERT_EQ(ImageWords(coverage->GetBuffer()->GetImage()),
                ImageWords(reference.d->GetColorBuffer()->GetImage()))
          << "shape " << shape << " samples " << samples;
      // Equal images do not show that Written() is large enough. A rect that missed a covered
      // pixel would make a sparse combine lose it; one that is too large only costs work.
      ExpectZeroOutside(coverage->GetBuffer()->GetImage(), coverage->Written(), samples);
    }
    // This last clear must leave zero in the whole buffer, not just where the reference comparison
    // would look.
    coverage->Clear();
    const std::vector<uint32_t> cleared = ImageWords(coverage->GetBuffer()->GetImage());
    EXPECT_EQ(cleared, std::vector<uint32_t>(cleared.size(), 0u));
    delete coverage;
  }
}

TEST_F(CoverageWriterTest, StrokesMatchThePipe) {
  const int w = 64, h = 48;
  std::mt19937 rng(29);
  lvMaskCoverage* coverage = lvMaskCoverage::Create(w, h, 1);
  ASSERT_NE(coverage, nullptr);
  for (int shape = 0; shape < 24; ++shape) {
    // Scale one and bias zero keep the float coordinates as given.
    lvPath* path = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One,
                              lvNumber::Zero, 0, 0, VG_PATH_CAPABILITY_ALL);
    path->AddRef();
    std::vector<unsigned char> segments;
    std::vector<float> coords;
    const int n = 2 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
      segments.push_back(i == 0 ? VG_MOVE_TO_ABS : VG_LINE_TO_ABS);
      coords.push_back(static_cast<float>(rng() % 70) - 3.0f);
      coords.push_back(static_cast<float>(rng() % 52) - 2.0f);
    }
    path->AppendData(segments.data(), static_cast<int>(segments.size()), coords.data());
    // The raw width starts at 0x4000, a quarter of a pixel, and stays below 9.25, so it is never
    // zero.
    context->lineWidth = lvNumber::FromRaw(static_cast<int32_t>(rng() % (9 << 16)) + 0x4000);
    // Join style changes with each shape and cap style after every third, so nine shapes cover
    // each pair of the two. Quality moves in step with the join style. Both sums need the enum
    // values to be consecutive.
    context->joinStyle = VG_JOIN_MITER + shape % 3;
    context->capStyle = VG_CAP_BUTT + (shape / 3) % 3;
    const int quality = kQualities[shape % 3];

    lvPixelPipe fastPipe, slowPipe;
    LoadMaskPipe(fastPipe, coverage->GetDrawable());
    CoverageTarget reference(w, h, 1);
    LoadMaskPipe(slowPipe, reference.d);
    lvRasterizer fast, slow;
    // Both rasterizers are set up with equal arguments, so the sample count returned by the first
    // serves both strokes.
    const int samples = fast.SetupSamples(quality, 1);
    slow.SetupSamples(quality, 1);
    coverage->Clear();
    // The two stroke calls differ only in the rasterizer and in what receives the spans: the
    // coverage writer here, the pipe itself below.
    lvDrawStrokeSoftware(context, w, h, samples, path, &fast, coverage->Writer(&fastPipe),
                         lvMatrix3());
    lvDrawStrokeSoftware(context, w, h, samples, path, &slow, &slowPipe, lvMatrix3());
    ASSERT_EQ(ImageWords(coverage->GetBuffer()->GetImage()),
              ImageWords(reference.d->GetColorBuffer()->GetImage()))
        << "stroke " << shape;
    ExpectZeroOutside(coverage->GetBuffer()->GetImage(), coverage->Written(), 1);
    if (path->Release() == 0)
      delete path;
  }
  // The coverage object is owned by the test and deleted directly, unlike the reference-counted
  // path.
  delete coverage;
}

}  // namespace
