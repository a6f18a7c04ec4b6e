// Clears, colour fills, copies, stretches and present: the calls made, the
// pixels read back from surfaces and the screen, and the rectangles the
// window callbacks report to rastercore.
#include "adapter.h"
#include "devicecontext.h"
#include "drivertestfixture.h"
#include "windowcallbacks.h"

namespace {

using namespace drivertest;

class BlitTest : public DriverTest {
 protected:
  void TearDown() override { Run(CommandBuffer().RenderTarget(back, nullptr)); }

  // A texture level of the given size and format (its pixels live in memory).
  static PdHandle Texture(PdWord format, PdWord width, PdWord height) {
    return NewSurface(PD_RESOURCE_TEXTURE, format, 0, width, height);
  }

  static PdLockSurfaceBlock LockRect(PdHandle surface, intptr_t left, intptr_t top, intptr_t right,
                                     intptr_t bottom) {
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = surface;
    lock.area.rect = {left, top, right, bottom};
    table.lockSurface(&lock);
    return lock;
  }

  static void UnlockSurface(PdHandle surface) {
    PdResourceBlock unlock = {surface, E_FAIL};
    table.unlockSurface(&unlock);
  }

  // Reads the 32-bit pixels of row 0 of an A8R8G8B8 surface.
  static std::vector<uint32_t> Row(PdHandle surface, int width, int row = 0) {
    PdLockSurfaceBlock lock = LockRect(surface, 0, row, width, row + 1);
    std::vector<uint32_t> pixels(width);
    if (lock.result == S_OK)
      memcpy(pixels.data(), lock.pointer, 4 * width);
    UnlockSurface(surface);
    return pixels;
  }

  static void WriteRow(PdHandle surface, const std::vector<uint32_t>& pixels, int row = 0) {
    PdLockSurfaceBlock lock =
        LockRect(surface, 0, row, static_cast<intptr_t>(pixels.size()), row + 1);
    ASSERT_EQ(lock.result, S_OK);
    memcpy(lock.pointer, pixels.data(), 4 * pixels.size());
    UnlockSurface(surface);
  }

  static CommandBuffer& ClearRecord(CommandBuffer& c, uint32_t flags, uint32_t color,
                                    std::vector<PresentRect> rects) {
    c.Record(4, 1).U32(flags).U32(color).F32(1.0f).U32(0).U32(static_cast<uint32_t>(rects.size()));
    for (const PresentRect& r : rects)
      c.Rect(r.left, r.top, r.right, r.bottom);
    return c;
  }

  static CommandBuffer& PresentRecord(CommandBuffer& c, PdHandle source, PresentRect from,
                                      PresentRect to, std::vector<PresentRect> clips) {
    c.Record(2, 1).Handle(source);
    c.Rect(from.left, from.top, from.right, from.bottom).Rect(to.left, to.top, to.right, to.bottom);
    c.U32(static_cast<uint32_t>(clips.size()));
    for (const PresentRect& r : clips)
      c.Rect(r.left, r.top, r.right, r.bottom);
    return c;
  }

  struct Pending {
    std::vector<PresentRect> from, to;
  };
  static Pending PendingRects(PdHandle window) {
    const rcPresentRect* from = nullptr;
    const rcPresentRect* to = nullptr;
    int32_t count = -1;
    WindowGetPresentRects(window, &from, &to, &count);
    Pending p;
    for (int32_t i = 0; i < count; ++i) {
      p.from.push_back({from[i].left, from[i].top, from[i].right, from[i].bottom});
      p.to.push_back({to[i].left, to[i].top, to[i].right, to[i].bottom});
    }
    return p;
  }
};

bool operator==(const PresentRect& a, const PresentRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(BlitTest, ClearScissorsEachRectangleFromTheBottom) {
  PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 200, 320);
  ASSERT_NE(target, nullptr);
  glScissor(1, 2, 3, 4);
  glDisable(GL_SCISSOR_TEST);
  CommandBuffer commands;
  commands.RenderTarget(target, nullptr);
  ClearRecord(commands, 1, 0xFF00FF00, {{10, 20, 110, 70}, {150, 300, 400, 500}, {5, 5, 5, 9}});
  std::vector<std::string> calls = Logged(commands);
  EXPECT_TRUE(Contains(calls, "glScissor(10, 250, 100, 50)"));
  // Clipped to the 200 x 320 target; an empty rectangle clears nothing.
  EXPECT_TRUE(Contains(calls, "glScissor(150, 0, 50, 20)"));
  int clears = 0;
  for (const std::string& call : calls)
    clears += call == "glClear(0x4000)";
  EXPECT_EQ(clears, 2);
  // The scissor state is restored.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 1);
  EXPECT_EQ(box[3], 4);

  // Depth needs a depth-stencil surface.
  CommandBuffer depth;
  ClearRecord(depth, 3, 0, {{0, 0, 10, 10}});
  EXPECT_TRUE(Logged(depth).empty());
  Destroy(target);
}

TEST_F(BlitTest, ClearAndPresentReachTheScreen) {
  CommandBuffer clear;
  clear.RenderTarget(back, nullptr);
  ClearRecord(clear, 1, 0xFFFF0000, {{0, 0, 64, 32}});
  ASSERT_EQ(Run(clear), S_OK);

  CommandBuffer present;
  PresentRecord(present, back, {0, 0, 64, 32}, {100, 200, 164, 232},
                {{0, 0, 110, 210}, {0, 0, 100, 400}, {150, 220, 500, 500}});
  std::vector<std::string> calls = Logged(present);
  bool swapped = false;
  for (const std::string& call : calls)
    swapped = swapped || call.rfind("eglSwapBuffers", 0) == 0;
  EXPECT_TRUE(swapped);

  // The first clip overlaps the top-left 10 x 10 corner; the second only
  // touches the destination; the third is cut to the screen's 240 x 320.
  Pending pending = PendingRects(back);
  ASSERT_EQ(pending.to.size(), 2u);
  EXPECT_TRUE((pending.to[0] == PresentRect{100, 200, 110, 210}));
  EXPECT_TRUE((pending.from[0] == PresentRect{0, 0, 10, 10}));
  EXPECT_TRUE((pending.to[1] == PresentRect{150, 220, 164, 232}));
  EXPECT_TRUE((pending.from[1] == PresentRect{50, 20, 64, 32}));
  int32_t x = -1, y = -1;
  WindowGetOrigin(back, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);

  int width = 0, height = 0;
  const uint16_t* screen = rcD3DMScreenPixels(TheAdapter()->Display(), &width, &height);
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(width, 240);
  EXPECT_EQ(screen[205 * width + 105], 0xF800) << "inside the first pair";
  EXPECT_EQ(screen[225 * width + 160], 0xF800) << "inside the second pair";

  // No clip rectangles: still a swap, nothing pending, the origin kept.
  CommandBuffer bare;
  PresentRecord(bare, back, {0, 0, 64, 32}, {0, 0, 64, 32}, {});
  calls = Logged(bare);
  swapped = false;
  for (const std::string& call : calls)
    swapped = swapped || call.rfind("eglSwapBuffers", 0) == 0;
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(PendingRects(back).to.empty());
  WindowGetOrigin(back, &x, &y);
  EXPECT_EQ(x, 100);

  // Inside a scene a present does nothing.
  CommandBuffer inScene;
  inScene.BeginScene();
  PresentRecord(inScene, back, {0, 0, 64, 32}, {0, 0, 64, 32}, {{0, 0, 5, 5}});
  inScene.EndScene();
  EXPECT_TRUE(Logged(inScene).empty());
}

TEST_F(BlitTest, PresentRescalesIntoTheSourcesTopLeftCorner) {
  // Left half of the 32 x 16 corner red, right half blue; elsewhere green.
  CommandBuffer paint;
  paint.RenderTarget(back, nullptr);
  ClearRecord(paint, 1, 0xFF00FF00, {{0, 0, 64, 32}});
  ClearRecord(paint, 1, 0xFFFF0000, {{0, 0, 16, 16}});
  ClearRecord(paint, 1, 0xFF0000FF, {{16, 0, 32, 16}});
  ASSERT_EQ(Run(paint), S_OK);
  CommandBuffer present;
  PresentRecord(present, back, {0, 0, 32, 16}, {0, 0, 64, 32}, {{0, 0, 64, 32}});
  ASSERT_EQ(Run(present), S_OK);
  Pending pending = PendingRects(back);
  ASSERT_EQ(pending.from.size(), 1u);
  EXPECT_TRUE((pending.from[0] == PresentRect{0, 0, 64, 32}));

  // The screen shows the doubled corner: red columns 0-31, blue 32-63.
  int width = 0;
  const uint16_t* screen = rcD3DMScreenPixels(TheAdapter()->Display(), &width, nullptr);
  ASSERT_NE(screen, nullptr);
  auto at = [&](int x, int y) { return screen[y * width + x]; };
  EXPECT_EQ(at(2, 2), 0xF800);
  EXPECT_EQ(at(28, 29), 0xF800);
  EXPECT_EQ(at(36, 2), 0x001F);
  EXPECT_EQ(at(62, 30), 0x001F);
}

// A source rectangle that lies off its surface clips to an empty one: nothing of it
// reaches the screen, so the present is skipped. Before, the inverted rectangle left an
// unwritten scratch surface to be copied over the back buffer's corner.
TEST_F(BlitTest, PresentOfASourceOffItsSurfaceIsSkipped) {
  // A freed 64 x 32 white surface leaves its pixels in the heap for the next one.
  PdHandle white = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 0, 64, 32);
  ASSERT_NE(white, nullptr);
  Run(CommandBuffer().Record(20, 1).U32(0xFFFFFFFF).Handle(white).Rect(0, 0, 64, 32));
  Destroy(white);
  CommandBuffer black;
  black.RenderTarget(back, nullptr);
  ClearRecord(black, 1, 0xFF000000, {{0, 0, 64, 32}});
  ASSERT_EQ(Run(black), S_OK);

  const PresentRect offSurface[] = {{100, 0, 200, 10}, {0, 40, 30, 50}, {-30, -20, -1, -1}};
  for (const PresentRect& from : offSurface) {
    SCOPED_TRACE(testing::Message() << from.left << ", " << from.top);
    CommandBuffer present;
    PresentRecord(present, back, from, {0, 0, 50, 50}, {{0, 0, 240, 320}});
    for (const std::string& call : Logged(present))
      EXPECT_NE(call.rfind("eglSwapBuffers", 0), 0u);
    uint16_t corner = 0xDEAD;
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glReadPixels(0, 31, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &corner);  // top-left
    EXPECT_EQ(corner, 0);
  }
  // A destination off the screen shows nothing either.
  CommandBuffer offScreen;
  PresentRecord(offScreen, back, {0, 0, 64, 32}, {300, 0, 364, 32}, {{0, 0, 240, 320}});
  for (const std::string& call : Logged(offScreen))
    EXPECT_NE(call.rfind("eglSwapBuffers", 0), 0u);
}

TEST_F(BlitTest, StretchPointAndBilinear) {
  PdHandle source = Texture(D3DMFMT_A8R8G8B8, 2, 1);
  PdHandle target = Texture(D3DMFMT_A8R8G8B8, 4, 1);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  WriteRow(source, {0xFF000000, 0x8000001E});
  const struct {
    uint32_t filter;
    std::vector<uint32_t> expected;
  } cases[] = {{2, {0xFF000000, 0xDF000008, 0xA0000017, 0x8000001E}},
               {0, {0xFF000000, 0xDF000008, 0xA0000017, 0x8000001E}},
               {1, {0xFF000000, 0xFF000000, 0x8000001E, 0x8000001E}}};
  for (const auto& c : cases) {
    CommandBuffer stretch;
    stretch.Record(21, 1).Handle(source).Rect(0, 0, 2, 1).Handle(target).Rect(0, 0, 4, 1);
    stretch.U32(c.filter);
    ASSERT_EQ(Run(stretch), S_OK);
    EXPECT_EQ(Row(target, 4), c.expected) << "filter " << c.filter;
  }
  // A rectangle outside the destination is refused.
  WriteRow(target, {1, 2, 3, 4});
  CommandBuffer outside;
  outside.Record(21, 1).Handle(source).Rect(0, 0, 2, 1).Handle(target).Rect(0, 0, 5, 1).U32(1);
  EXPECT_EQ(Run(outside), S_OK);
  EXPECT_EQ(Row(target, 4), (std::vector<uint32_t>{1, 2, 3, 4}));
  Destroy(source);
  Destroy(target);
}

TEST_F(BlitTest, CopyRectsClipsAndCopiesWithoutConversion) {
  PdHandle source = Texture(D3DMFMT_A8R8G8B8, 4, 2);
  PdHandle target = Texture(D3DMFMT_A8R8G8B8, 3, 2);
  WriteRow(source, {10, 11, 12, 13}, 0);
  WriteRow(source, {20, 21, 22, 23}, 1);
  WriteRow(target, {0, 0, 0}, 0);
  WriteRow(target, {0, 0, 0}, 1);
  // Source (1, 0)-(4, 2) to x 1: the destination keeps two of its three columns.
  CommandBuffer copy;
  copy.Record(3, 1).Handle(source).Rect(1, 0, 9, 2).Handle(target).U32(1).U32(0);
  ASSERT_EQ(Run(copy), S_OK);
  EXPECT_EQ(Row(target, 3, 0), (std::vector<uint32_t>{0, 11, 12}));
  EXPECT_EQ(Row(target, 3, 1), (std::vector<uint32_t>{0, 21, 22}));

  // Copying 32-bit pixels into a 16-bit surface stays inside the destination's rows.
  PdHandle narrow = Texture(D3DMFMT_R5G6B5, 2, 1);
  CommandBuffer intoNarrow;
  intoNarrow.Record(3, 1).Handle(source).Rect(0, 0, 4, 2).Handle(narrow).U32(0).U32(0);
  EXPECT_EQ(Run(intoNarrow), S_OK);
  PdLockSurfaceBlock lock = LockRect(narrow, 0, 0, 2, 1);
  ASSERT_EQ(lock.result, S_OK);
  uint16_t copied[2];
  memcpy(copied, lock.pointer, sizeof copied);
  UnlockSurface(narrow);
  EXPECT_EQ(copied[0], 10) << "the first source pixel's low half";
  EXPECT_EQ(copied[1], 0);
  Destroy(narrow);
  Destroy(source);
  Destroy(target);
}

// The primary and the back buffer both show the window's buffer here, so a copy from
// one to the other moves pixels within the same rows: it comes out as a move of the
// whole block, whichever way the rectangles overlap.
TEST_F(BlitTest, CopiesBetweenSurfacesShowingTheSamePixelsMoveTheBlock) {
  PdHandle primary = NewSurface(PD_RESOURCE_PRIMARY, 0, 0, 0, 0);
  ASSERT_NE(primary, nullptr);
  // Rows 0-31 of the back buffer, from the top: row y holds the colour y * 0x0841.
  auto rowColour = [](int y) { return static_cast<uint16_t>(y * 0x0841); };
  auto paint = [&] {
    PdLockSurfaceBlock lock = LockRect(back, 0, 0, 64, 32);
    ASSERT_EQ(lock.result, S_OK);
    for (int y = 0; y < 32; ++y) {
      const uint16_t colour = rowColour(y);
      for (int x = 0; x < 64; ++x)
        memcpy(static_cast<uint8_t*>(lock.pointer) + y * lock.pitchOrSize + 2 * x, &colour, 2);
    }
    UnlockSurface(back);
  };
  const struct {
    PdHandle from, to;
    int32_t sourceTop, destinationTop;
  } cases[] = {{back, primary, 0, 8}, {primary, back, 8, 0}, {back, primary, 4, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceTop << " to " << c.destinationTop);
    paint();
    CommandBuffer copy;
    copy.Record(3, 1).Handle(c.from).Rect(0, c.sourceTop, 64, c.sourceTop + 16).Handle(c.to);
    copy.U32(0).U32(c.destinationTop);
    ASSERT_EQ(Run(copy), S_OK);
    std::vector<uint16_t> rows(64 * 32);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glReadPixels(0, 0, 64, 32, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rows.data());  // bottom row first
    for (int y = 0; y < 32; ++y) {
      const bool moved = y >= c.destinationTop && y < c.destinationTop + 16;
      const int want = moved ? y - c.destinationTop + c.sourceTop : y;
      EXPECT_EQ(rows[(31 - y) * 64 + 10], rowColour(want)) << "row " << y;
    }
  }
}

TEST_F(BlitTest, ColourFillOnlyOnSurfaces) {
  PdHandle texture = Texture(D3DMFMT_A8R8G8B8, 3, 1);
  WriteRow(texture, {0, 0, 0});
  CommandBuffer fill;
  fill.Record(20, 1).U32(0x11223344).Handle(texture).Rect(1, 0, 3, 1);
  ASSERT_EQ(Run(fill), S_OK);
  EXPECT_EQ(Row(texture, 3), (std::vector<uint32_t>{0, 0x11223344, 0x11223344}));
  PdHandle buffer = NewVertexBuffer(0x40, 64);
  CommandBuffer notASurface;
  notASurface.Record(20, 1).U32(0).Handle(buffer).Rect(0, 0, 1, 1);
  EXPECT_EQ(Run(notASurface), S_OK);
  Destroy(buffer);
  Destroy(texture);
}

TEST(PixelUnpacking, ChannelsByFormat) {
  const uint8_t argb[4] = {0x20, 0x40, 0xFF, 0x80};  // 0x80FF4020, lowest byte first
  uint16_t out[4] = {0, 0, 0, 0};
  UnpackPixel(argb, D3DMFMT_A8R8G8B8, out);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0x40);
  EXPECT_EQ(out[2], 0x20);
  EXPECT_EQ(out[3], 0x80);
  const uint8_t rgb565[2] = {0x1F, 0xF8};  // red 31, blue 31
  uint16_t rgb[4] = {9, 9, 9, 9};
  UnpackPixel(rgb565, D3DMFMT_R5G6B5, rgb);
  EXPECT_EQ(rgb[0], 31);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 31);
  EXPECT_EQ(rgb[3], 9) << "no alpha channel";
}

TEST_F(BlitTest, SwapEffectsThatSwapAndOneThatIsRefused) {
  const struct {
    PdWord effect;
    bool swaps;
  } cases[] = {{1, true}, {3, true}, {4, true}, {5, false}, {0, false}};
  for (const auto& c : cases) {
    PdHandle presenter = NewContext(c.effect);
    CommandBuffer present;
    PresentRecord(present, back, {0, 0, 8, 8}, {0, 0, 8, 8}, {{0, 0, 8, 8}});
    rcCallLogClear();
    rcCallLogEnable(1);
    EXPECT_EQ(Run(present, presenter), S_OK);
    rcCallLogEnable(0);
    bool swapped = false;
    for (int i = 0; i < rcCallLogCount(); ++i)
      swapped = swapped || std::string(rcCallLogName(i)) == "eglSwapBuffers";
    EXPECT_EQ(swapped, c.swaps) << "swap effect " << c.effect;
    PdDestroyContextBlock destroy = {presenter, E_FAIL};
    table.destroyContext(&destroy);
  }
}

TEST_F(BlitTest, FlipPresentMakesTheSourceTheFrontSurface) {
  PdHandle flipper = NewContext(2);
  PdHandle source = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 0, 240, 320);
  ASSERT_NE(source, nullptr);
  RenderSurface* primary = TheAdapter()->PrimarySurface();
  CommandBuffer present;
  PresentRecord(present, source, {0, 0, 240, 320}, {0, 0, 240, 320}, {{0, 0, 240, 320}});
  rcCallLogClear();
  rcCallLogEnable(1);
  EXPECT_EQ(Run(present, flipper), S_OK);
  rcCallLogEnable(0);
  for (int i = 0; i < rcCallLogCount(); ++i)
    EXPECT_NE(std::string(rcCallLogName(i)), "eglSwapBuffers");
  EXPECT_EQ(TheAdapter()->FrontSurface(), source);
  // The front surface itself as the source: nothing.
  EXPECT_EQ(Run(present, flipper), S_OK);
  EXPECT_EQ(TheAdapter()->FrontSurface(), source);
  TheAdapter()->SetFrontSurface(primary);
  Destroy(source);
  PdDestroyContextBlock destroy = {flipper, E_FAIL};
  table.destroyContext(&destroy);
}

}  // namespace
