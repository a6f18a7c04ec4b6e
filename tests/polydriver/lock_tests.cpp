// Locks of surfaces whose pixels live in GL: what a lock hands out stays inside what the
// platform copied, and every locked surface keeps its own pixels until it is unlocked.
// Played through the entry table and command streams, with the back buffer (64 x 32) on
// the window's buffers while the display mode is 240 x 320.
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

class LockTest : public DriverTest {
 protected:
  void TearDown() override { Run(CommandBuffer().RenderTarget(back, nullptr)); }

  // The 16-bit pixel (x, y) of a surface, rows from the top, read through a lock.
  static uint16_t PixelAt(PdHandle surface, int x, int y) {
    PdLockSurfaceBlock lock = Lock(surface, x, y, x + 1, y + 1);
    EXPECT_EQ(lock.result, S_OK);
    uint16_t pixel = 0xDEAD;
    if (lock.result == S_OK) {
      memcpy(&pixel, lock.pointer, 2);
      EXPECT_EQ(Unlock(surface), S_OK);
    }
    return pixel;
  }

  static void WritePixel(const PdLockSurfaceBlock& lock, int x, int y, uint16_t value) {
    memcpy(static_cast<uint8_t*>(lock.pointer) + y * lock.pitchOrSize + 2 * x, &value, 2);
  }

  static CommandBuffer ClearOf(PdHandle target, uint32_t argb, int32_t w, int32_t h) {
    CommandBuffer c;
    c.RenderTarget(target, nullptr).ClearRect(argb, 0, 0, w, h);
    return c;
  }

  // A 16 x 8 render target drawn by GL, attached once so that it has its renderbuffer.
  static PdHandle GlTarget() {
    PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 16, 8);
    EXPECT_NE(target, nullptr);
    Run(CommandBuffer().RenderTarget(target, nullptr).RenderTarget(back, nullptr));
    return target;
  }
};

// The primary and the first depth-stencil surface share the window's buffers, which
// hold the back buffer's 64 x 32 pixels: only rectangles inside those can be locked,
// and the pitch handed out is the one of the pixels handed out.
TEST_F(LockTest, SurfacesOnTheWindowBuffersLockOnlyWhatTheBuffersHold) {
  PdHandle primary = NewSurface(PD_RESOURCE_PRIMARY, 0, 0, 0, 0);
  ASSERT_NE(primary, nullptr);
  PdHandle depth = NewSurface(PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 240, 320);
  ASSERT_NE(depth, nullptr);
  for (PdHandle surface : {primary, depth}) {
    SCOPED_TRACE(surface == primary ? "primary" : "first depth-stencil");
    EXPECT_EQ(Lock(surface, 0, 0, 240, 320).result, E_FAIL);
    EXPECT_EQ(Unlock(surface), RESULT_INVALID_CALL);
    EXPECT_EQ(Lock(surface, 0, 31, 65, 32).result, E_FAIL) << "one column too wide";
    EXPECT_EQ(Lock(surface, 0, 0, 64, 33).result, E_FAIL) << "one row too deep";
    PdLockSurfaceBlock inside = Lock(surface, 0, 0, 64, 32);
    EXPECT_EQ(inside.result, S_OK);
    EXPECT_EQ(inside.pitchOrSize, 128u);
    EXPECT_EQ(Unlock(surface), S_OK);
  }

  // A colour fill of the whole primary writes nothing rather than past the pixels.
  ASSERT_EQ(Run(ClearOf(back, 0xFF000000, 64, 32)), S_OK);
  CommandBuffer fill;
  fill.Record(20, 1).U32(0xFFFFFFFF).Handle(primary).Rect(0, 0, 240, 320);
  EXPECT_EQ(Run(fill), S_OK);
  EXPECT_EQ(PixelAt(back, 0, 0), 0);
  EXPECT_EQ(PixelAt(back, 63, 31), 0);
  Destroy(depth);
}

// Two GL-backed surfaces locked at once, and one surface asked twice: each pointer stays
// the surface's own until its unlock, which puts what was written into GL.
TEST_F(LockTest, LockedSurfacesKeepTheirOwnPixelsUntilUnlocked) {
  PdHandle target = GlTarget();
  ASSERT_EQ(Run(ClearOf(target, 0xFFFF0000, 16, 8)), S_OK);
  ASSERT_EQ(Run(ClearOf(back, 0xFF000000, 64, 32)), S_OK);

  PdLockSurfaceBlock first = Lock(target, 0, 0, 16, 8);
  PdLockSurfaceBlock second = Lock(back, 0, 0, 64, 32);
  ASSERT_EQ(first.result, S_OK);
  ASSERT_EQ(second.result, S_OK);
  EXPECT_EQ(Lock(target, 0, 0, 1, 1).result, RESULT_ALREADY_LOCKED);
  EXPECT_EQ(Lock(back, 0, 0, 1, 1).result, RESULT_ALREADY_LOCKED);
  // Written after the other surface's lock and after the refused second locks.
  WritePixel(first, 3, 2, kGreen);
  WritePixel(second, 5, 4, kBlue);
  rcCallLogClear();
  rcCallLogEnable(1);
  EXPECT_EQ(Unlock(target), S_OK);
  rcCallLogEnable(0);
  bool released = false;
  for (int i = 0; i < rcCallLogCount(); ++i)
    released = released || std::string(rcCallLogText(i)) ==
                               "glGetRenderBufferPointerKVR(0x8D41, 0x8CE0, 0, NULL)";
  EXPECT_TRUE(released) << "the release names the renderbuffer target";
  EXPECT_EQ(Unlock(back), S_OK);

  EXPECT_EQ(PixelAt(target, 3, 2), kGreen);
  EXPECT_EQ(PixelAt(target, 0, 0), kRed);
  EXPECT_EQ(PixelAt(back, 5, 4), kBlue);
  EXPECT_EQ(PixelAt(back, 0, 0), 0);
  Destroy(target);
}

// Copies and stretches between a GL-backed render target and the back buffer lock both
// surfaces at once.
TEST_F(LockTest, CopiesBetweenGlBackedSurfacesReadLivePixels) {
  PdHandle target = GlTarget();
  ASSERT_EQ(Run(ClearOf(target, 0xFFFF0000, 16, 8)), S_OK);
  ASSERT_EQ(Run(ClearOf(back, 0xFF0000FF, 64, 32)), S_OK);

  CommandBuffer copy;
  copy.Record(3, 1).Handle(target).Rect(0, 0, 16, 8).Handle(back).U32(10).U32(20);
  ASSERT_EQ(Run(copy), S_OK);
  EXPECT_EQ(PixelAt(back, 10, 20), kRed);
  EXPECT_EQ(PixelAt(back, 25, 27), kRed);
  EXPECT_EQ(PixelAt(back, 26, 27), kBlue);
  EXPECT_EQ(PixelAt(back, 9, 20), kBlue);

  // Point-stretch a blue 4 x 4 corner of the back buffer over the whole target.
  CommandBuffer stretch;
  stretch.Record(21, 1).Handle(back).Rect(0, 0, 4, 4).Handle(target).Rect(0, 0, 16, 8).U32(1);
  ASSERT_EQ(Run(stretch), S_OK);
  EXPECT_EQ(PixelAt(target, 0, 0), kBlue);
  EXPECT_EQ(PixelAt(target, 15, 7), kBlue);
  Destroy(target);
}

}  // namespace
