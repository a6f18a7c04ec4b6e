// The paint entry points: creation defaults, flat colours, bindings and their
// references, patterns and the errors of each call.
#include <vector>

#include "painttest.h"

namespace {

using namespace painttest;
using PaintApiTest = ContextTest;

// Fields are read straight from the object, since PaintOf only casts the handle, so this test also
// covers state that no getter in it returns.
TEST_F(PaintApiTest, NewPaintIsOpaqueBlackColourPaintWithDefaultRamp) {
  VGPaint handle = vgCreatePaint();
  ASSERT_NE(handle, VG_INVALID_HANDLE);
  // Alpha sits in the lowest byte, so 0x000000FF is black with alpha 255.
  EXPECT_EQ(vgGetColor(handle), 0x000000FFu);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  const lvPaint* p = PaintOf(handle);
  EXPECT_EQ(p->type, VG_PAINT_TYPE_COLOR);
  // Flags 3 go with channels already multiplied by alpha, as the SetColor test below checks;
  // opaque black has the same numbers either way, so only the flags can show a mix-up here.
  EXPECT_EQ(p->drawColor.GetFlags(), 3);
  EXPECT_RGBA_NEAR(RgbaOf(p->drawColor), (Rgba{0, 0, 0, 1}), 0.0);
  EXPECT_EQ(p->spreadMode, VG_COLOR_RAMP_SPREAD_PAD);
  EXPECT_EQ(p->tilingMode, VG_TILE_FILL);
  EXPECT_EQ(p->rampPremultiplied, 1);
  // The usable ramp has two entries although no stops were set: ramp and stops are separate
  // arrays, and the black-to-white default appears only in ramp. The size is asserted because the
  // next lines index both entries.
  ASSERT_EQ(p->ramp.Size(), 2);
  EXPECT_EQ(p->ramp[0].offset, lvNumber::Zero);
  EXPECT_RGBA_NEAR(RgbaOf(p->ramp[0].color), (Rgba{0, 0, 0, 1}), 0.0);
  EXPECT_EQ(p->ramp[1].offset, lvNumber::One);
  EXPECT_RGBA_NEAR(RgbaOf(p->ramp[1].color), (Rgba{1, 1, 1, 1}), 0.0);
  EXPECT_EQ(p->ramp[1].color.GetFlags(), LV_COLOR_NONLINEAR);
  EXPECT_EQ(p->stops.Size(), 0);
  EXPECT_EQ(p->linearEnd, lvVector2(lvNumber::One, lvNumber::Zero));
  EXPECT_EQ(p->radialRadius, lvNumber::One);
  EXPECT_EQ(p->pattern, nullptr);
  EXPECT_FALSE(p->HasTexture());
  // The set's reference only.
  EXPECT_EQ(p->GetRefCount(), 1);
}

// The getters of a new paint read its defaults in either element type: the
// colour opaque black, the linear gradient from (0, 0) to (1, 0), the radial
// one centred at (0, 0) with its focus there and radius 1.
TEST_F(PaintApiTest, NewPaintParametersReadBackTheirDefaults) {
  // Sizes come from the expected values, so the lengths 4, 4 and 5 and the contents are checked
  // from one table.
  VGPaint handle = vgCreatePaint();
  ASSERT_NE(handle, VG_INVALID_HANDLE);
  struct Case {
    VGPaintParamType type;
    std::vector<VGfloat> values;
  } cases[] = {
      {VG_PAINT_COLOR, {0, 0, 0, 1}},
      {VG_PAINT_LINEAR_GRADIENT, {0, 0, 1, 0}},
      {VG_PAINT_RADIAL_GRADIENT, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    const VGint n = static_cast<VGint>(c.values.size());
    EXPECT_EQ(vgGetParameterVectorSize(handle, c.type), n);
    // The buffer starts at -7, a value no default has, so an element the getter leaves unwritten
    // fails the comparison.
    std::vector<VGfloat> floats(n, -7.0f);
    vgGetParameterfv(handle, c.type, n, floats.data());
    EXPECT_EQ(floats, c.values);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  // Colour alone is read as integers too; its defaults are whole numbers, so the conversion loses
  // nothing.
  VGint ints[4] = {-7, -7, -7, -7};
  vgGetParameteriv(handle, VG_PAINT_COLOR, 4, ints);
  EXPECT_EQ(std::vector<VGint>(ints, ints + 4), (std::vector<VGint>{0, 0, 0, 1}));
  vgDestroyPaint(handle);
}

// A paint that cannot be made returns no handle and says why.
TEST_F(PaintApiTest, FailedCreationReportsOutOfMemory) {
  // Creation is repeated with the allocation failure placed a little later each time, so that
  // different steps of it get to fail.
  int failures = 0;
  for (long n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    // The set's size is taken on each round, because a failed creation must not leave a half-made
    // paint registered.
    const int before = context->paintSet->Size();
    wcFailAllocationsAfter(n);
    VGPaint handle = vgCreatePaint();
    // Passing -1 ends the forced failures before any check runs, so the getters and the clean-up
    // work normally.
    wcFailAllocationsAfter(-1);
    const VGErrorCode error = vgGetError();
    if (handle == VG_INVALID_HANDLE) {
      ++failures;
      EXPECT_EQ(error, VG_OUT_OF_MEMORY_ERROR);
      EXPECT_EQ(context->paintSet->Size(), before);
    } else {
      // Success has to mean a complete paint: a creation that lost its ramp to a failed allocation
      // but still returned a handle is caught by the ramp size.
      EXPECT_EQ(error, VG_NO_ERROR);
      EXPECT_EQ(vgGetColor(handle), 0x000000FFu);
      EXPECT_EQ(PaintOf(handle)->ramp.Size(), 2);
      vgDestroyPaint(handle);
    }
  }
  // Without this the loop would also pass if no allocation had failed at all.
  EXPECT_GT(failures, 0);
}

// The colour is kept twice: color holds the unpacked channels as given, drawColor the same
// channels multiplied by alpha.
TEST_F(PaintApiTest, SetColorUnpacksEightBitChannelsAndPremultipliesTheDrawingColour) {
  VGPaint handle = vgCreatePaint();
  vgSetColor(handle, 0x80402010u);
  // The packed value must survive the round trip although unpacking rounds down: 0x80 is held as
  // 1028/2048, which times 255 is about 127.998, so a read-back that truncated would give 0x7F.
  EXPECT_EQ(vgGetColor(handle), 0x80402010u);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  // An 8-bit field v becomes floor(v * 2048 / 255) / 2048.
  auto unpack = [](int v) { return floor(v * 2048.0 / 255.0) / 2048.0; };
  // For red, 128 * 2048 / 255 is 1028.02, floored to 1028, giving 0.50195; for alpha, 16 gives
  // 128.5, floored to 128, giving exactly 0.0625.
  const Rgba straight = {unpack(0x80), unpack(0x40), unpack(0x20), unpack(0x10)};
  const lvPaint* p = PaintOf(handle);
  EXPECT_EQ(p->color.GetFlags(), LV_COLOR_NONLINEAR);
  EXPECT_RGBA_NEAR(RgbaOf(p->color), straight, 1.0 / 65536);
  EXPECT_EQ(p->drawColor.GetFlags(), 3);
  const double a = straight.a;
  // Red becomes 0.50195 * 0.0625, about 0.03137. The tolerance is two fixed-point units instead of
  // one, leaving room for the rounding of the product.
  EXPECT_RGBA_NEAR(RgbaOf(p->drawColor), (Rgba{straight.r * a, straight.g * a, straight.b * a, a}),
                   2.0 / 65536);
}

TEST_F(PaintApiTest, BindingBothModesHoldsThePaintPastItsDestruction) {
  VGPaint handle = vgCreatePaint();
  vgSetPaint(handle, VG_FILL_PATH | VG_STROKE_PATH);
  // One reference belongs to the context's set and one to each bound mode, so a single call with
  // both bits adds two.
  EXPECT_EQ(PaintOf(handle)->GetRefCount(), 3);
  vgDestroyPaint(handle);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetPaint(VG_FILL_PATH), handle);
  EXPECT_EQ(vgGetPaint(VG_STROKE_PATH), handle);
  // Destroying gave up the set's reference only. Reading through the handle is still valid here
  // because the two bindings keep the object alive.
  EXPECT_EQ(PaintOf(handle)->GetRefCount(), 2);
  // No longer a paint of the set: it cannot be bound again.
  vgSetPaint(handle, VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);

  // Unbinding the fill leaves the stroke binding; unbinding that frees it.
  vgSetPaint(VG_INVALID_HANDLE, VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetPaint(VG_FILL_PATH), VG_INVALID_HANDLE);
  EXPECT_EQ(vgGetPaint(VG_STROKE_PATH), handle);
  EXPECT_EQ(PaintOf(handle)->GetRefCount(), 1);
  // This drops the last reference, so the handle must not go through PaintOf after it; only the
  // binding is queried.
  vgSetPaint(VG_INVALID_HANDLE, VG_STROKE_PATH);
  EXPECT_EQ(vgGetPaint(VG_STROKE_PATH), VG_INVALID_HANDLE);
}

// Each paint ends with two references, the set's and one binding's: taking over the stroke must
// release the first paint once and leave its fill binding alone.
TEST_F(PaintApiTest, RebindingReplacesOnlyTheNamedModes) {
  VGPaint first = vgCreatePaint();
  VGPaint second = vgCreatePaint();
  vgSetPaint(first, VG_FILL_PATH | VG_STROKE_PATH);
  vgSetPaint(second, VG_STROKE_PATH);
  EXPECT_EQ(vgGetPaint(VG_FILL_PATH), first);
  EXPECT_EQ(vgGetPaint(VG_STROKE_PATH), second);
  EXPECT_EQ(PaintOf(first)->GetRefCount(), 2);
  EXPECT_EQ(PaintOf(second)->GetRefCount(), 2);
  // Binding the bound paint again keeps its count.
  vgSetPaint(first, VG_FILL_PATH);
  // A rebind that took the new reference without releasing the old one would show 3 here.
  EXPECT_EQ(PaintOf(first)->GetRefCount(), 2);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(PaintApiTest, BadArgumentsRecordTheirErrorAndChangeNothing) {
  VGPaint paint = vgCreatePaint();
  vgSetPaint(paint, VG_FILL_PATH);
  // The address of a local is non-null but belongs to no paint or image, so the calls must reject
  // it by lookup and not merely by a null test.
  const VGHandle bogus = reinterpret_cast<VGHandle>(&paint);

  // The lambdas capture nothing, so they convert to plain function pointers; the paint and the bad
  // handle therefore come in as arguments.
  struct Case {
    const char* what;
    void (*call)(VGPaint paint, VGHandle bogus);
    VGErrorCode error;
  };
  // Setting accepts the fill and stroke bits in combination but no others: ~0 contains both valid
  // bits and must still fail, so unknown bits may not just be masked off. Reading accepts exactly
  // one mode, which is why 3, valid for vgSetPaint, is an error for vgGetPaint.
  const Case cases[] = {
      {"modes 0", [](VGPaint p, VGHandle) { vgSetPaint(p, 0); }, VG_ILLEGAL_ARGUMENT_ERROR},
      {"modes 4", [](VGPaint p, VGHandle) { vgSetPaint(p, 4); }, VG_ILLEGAL_ARGUMENT_ERROR},
      {"modes ~0", [](VGPaint p, VGHandle) { vgSetPaint(p, ~0u); }, VG_ILLEGAL_ARGUMENT_ERROR},
      {"bind bogus", [](VGPaint, VGHandle b) { vgSetPaint(b, VG_STROKE_PATH); },
       VG_BAD_HANDLE_ERROR},
      {"destroy bogus", [](VGPaint, VGHandle b) { vgDestroyPaint(b); }, VG_BAD_HANDLE_ERROR},
      {"colour of bogus", [](VGPaint, VGHandle b) { vgSetColor(b, 0xFFFFFFFFu); },
       VG_BAD_HANDLE_ERROR},
      {"read colour of bogus", [](VGPaint, VGHandle b) { EXPECT_EQ(vgGetColor(b), 0u); },
       VG_BAD_HANDLE_ERROR},
      {"pattern of bogus", [](VGPaint, VGHandle b) { vgPaintPattern(b, VG_INVALID_HANDLE); },
       VG_BAD_HANDLE_ERROR},
      {"bogus pattern", [](VGPaint p, VGHandle b) { vgPaintPattern(p, b); }, VG_BAD_HANDLE_ERROR},
      {"pattern is a paint", [](VGPaint p, VGHandle) { vgPaintPattern(p, p); },
       VG_BAD_HANDLE_ERROR},
      {"get mode 0",
       [](VGPaint, VGHandle) { EXPECT_EQ(vgGetPaint(VGPaintMode(0)), VG_INVALID_HANDLE); },
       VG_ILLEGAL_ARGUMENT_ERROR},
      {"get mode 3",
       [](VGPaint, VGHandle) { EXPECT_EQ(vgGetPaint(VGPaintMode(3)), VG_INVALID_HANDLE); },
       VG_ILLEGAL_ARGUMENT_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(paint, bogus);
    // Reading the error also clears it, so each case starts without one left from the case before.
    EXPECT_EQ(vgGetError(), c.error);
    EXPECT_EQ(vgGetPaint(VG_FILL_PATH), paint);
    // The bad bind aims at the stroke, which was empty, so a binding made in spite of the error
    // would show here.
    EXPECT_EQ(vgGetPaint(VG_STROKE_PATH), VG_INVALID_HANDLE);
    EXPECT_EQ(vgGetColor(paint), 0x000000FFu);
    EXPECT_EQ(PaintOf(paint)->pattern, nullptr);
    // Two references are the set's and the fill binding's; a failed call that kept or dropped one
    // would change the count.
    EXPECT_EQ(PaintOf(paint)->GetRefCount(), 2);
  }
  // Only the first of two failures is reported.
  vgSetPaint(paint, 0);
  vgDestroyPaint(bogus);
  // The first error stays until it is read; the later bad handle does not replace it, and the read
  // leaves no error behind.
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// The foreign handle points to a live paint, so validity has to be decided by membership in the
// current context and not by what the pointer leads to.
TEST_F(PaintApiTest, PaintOfAnotherContextIsNotValidHere) {
  VGContext* other = VGContext::Create(nullptr);
  ASSERT_NE(other, nullptr);
  lvMakeContextCurrent(other);
  VGPaint foreign = vgCreatePaint();
  lvMakeContextCurrent(context);
  vgSetColor(foreign, 0xFF0000FFu);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  // The other context is deleted only after the call, when it is no longer current, so the paint
  // still existed while it was rejected.
  delete other;
}

TEST_F(PaintApiTest, EveryCallWithoutContextDoesNothing) {
  VGPaint paint = vgCreatePaint();
  lvMakeContextCurrent(nullptr);
  EXPECT_EQ(vgCreatePaint(), VG_INVALID_HANDLE);
  vgSetPaint(paint, VG_FILL_PATH);
  vgSetColor(paint, 0x12345678u);
  EXPECT_EQ(vgGetColor(paint), 0u);
  EXPECT_EQ(vgGetPaint(VG_FILL_PATH), VG_INVALID_HANDLE);
  vgDestroyPaint(paint);
  // The context is made current again before the checks, which show that the calls made without it
  // left no error, colour, binding or destruction in it.
  lvMakeContextCurrent(context);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetColor(paint), 0x000000FFu);
  EXPECT_EQ(vgGetPaint(VG_FILL_PATH), VG_INVALID_HANDLE);
}

TEST_F(PaintApiTest, PatternHoldsOneReferenceAndOneUseOfItsImage) {
  lvImage* image = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7);
  ASSERT_NE(image, nullptr);
  // The set takes over the reference from creation: with two paints added the count is 3, not 4.
  // The local pointer owns nothing.
  ASSERT_TRUE(context->imageSet->Add(image, context));
  const VGImage handle = reinterpret_cast<VGImage>(image);
  VGPaint first = vgCreatePaint();
  VGPaint second = vgCreatePaint();

  vgPaintPattern(first, handle);
  vgPaintPattern(second, handle);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(PaintOf(first)->pattern, image);
  EXPECT_EQ(image->GetRefCount(), 3);
  // Uses count only the paints that have the image as pattern, so they stay one below the
  // references while the set holds the image.
  EXPECT_EQ(image->GetUseCount(), 2);

  // Setting the same image again keeps the counts.
  vgPaintPattern(first, handle);
  EXPECT_EQ(image->GetRefCount(), 3);
  EXPECT_EQ(image->GetUseCount(), 2);

  vgPaintPattern(first, VG_INVALID_HANDLE);
  EXPECT_EQ(PaintOf(first)->pattern, nullptr);
  EXPECT_EQ(image->GetRefCount(), 2);
  EXPECT_EQ(image->GetUseCount(), 1);

  // A destroyed paint lets go of its pattern; the image outlives its own
  // removal from the set while a paint still holds it.
  context->imageSet->Remove(image);
  // The remaining reference is the second paint's. Destroying that paint releases it, so the image
  // pointer must not be read afterwards.
  EXPECT_EQ(image->GetRefCount(), 1);
  vgDestroyPaint(second);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

}  // namespace

namespace {

using namespace painttest;
using PixelPipeSetupTest = ContextTest;

TEST_F(PixelPipeSetupTest, ContextPipesStartAtTheirDefaultsAndNullSelectsTheDefaultPaint) {
  for (lvPixelPipe* pipe : {&context->pathPixelPipe, &context->imagePixelPipe}) {
    // A pipe starts with no paint at all; its own default paint is selected only by an explicit
    // SetPaint(nullptr).
    EXPECT_EQ(pipe->GetPaint(), nullptr);
    EXPECT_EQ(pipe->GetImage(), nullptr);
    EXPECT_EQ(pipe->GetDrawable(), nullptr);
    EXPECT_EQ(pipe->GetBlendMode(), VG_BLEND_SRC_OVER);
    EXPECT_EQ(pipe->GetImageMode(), VG_DRAW_IMAGE_NORMAL);
    EXPECT_EQ(pipe->GetImageQuality(), VG_IMAGE_QUALITY_FASTER);
    EXPECT_EQ(pipe->GetTileFillColor().GetFlags(), LV_COLOR_NONLINEAR);
    EXPECT_RGBA_NEAR(RgbaOf(pipe->GetTileFillColor()), (Rgba{0, 0, 0, 0}), 0.0);
    EXPECT_EQ(pipe->colorTransformEnabled, 0);
    // Four ones followed by four zeros are scales and biases that leave a colour unchanged.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(pipe->colorTransform[i], i < 4 ? lvNumber::One : lvNumber::Zero) << i;
    pipe->SetPaint(nullptr);
    EXPECT_EQ(pipe->GetPaint(), &pipe->defaultPaint);
    EXPECT_EQ(pipe->defaultPaint.type, VG_PAINT_TYPE_COLOR);
    // The default paint is a member of the pipe and lives as long as it does, so selecting it
    // takes no reference.
    EXPECT_EQ(pipe->defaultPaint.GetRefCount(), 0);
  }
}

TEST_F(PixelPipeSetupTest, TileFillColourIsClampedAndMovedIntoThePatternSpace) {
  Held<lvImage> pattern;
  // The format is linear and premultiplied, so the tile colour needs both conversions to match it.
  MakeImage(pattern, VG_lRGBA_8888_PRE, 1, 1);
  lvPaint paint;
  paint.SetPattern(pattern.get());
  // Locals are destroyed in reverse order, so the pipe goes before the paint it is given, and the
  // paint before the holder of its pattern.
  lvPixelPipe pipe;
  pipe.SetTileFillColor(lvColor(N(1.5), N(-0.5), N(1), N(0.5), LV_COLOR_NONLINEAR));
  // Channels are clamped to 0..1, 1.5 to 1 and -0.5 to 0, while the colour keeps its nonlinear
  // flag until a pattern paint is set.
  EXPECT_RGBA_NEAR(RgbaOf(pipe.GetTileFillColor()), (Rgba{1, 0, 1, 0.5}), 0.0);
  pipe.SetPaint(&paint);
  // sRGB 1 and 0 stay 1 and 0 in linear light; then premultiplied.
  EXPECT_EQ(pipe.GetTileFillColor().GetFlags(), LV_COLOR_PREMULTIPLIED);
  // Red and blue become 1 * 0.5 = 0.5; alpha has no transfer curve and stays 0.5.
  EXPECT_RGBA_NEAR(RgbaOf(pipe.GetTileFillColor()), (Rgba{0.5, 0, 0.5, 0.5}), 1.0 / 65536);
}

}  // namespace
