// Lifetimes of device contexts, back buffers, front surfaces and the GL objects behind
// resources, played through the entry table: what goes leaves nothing behind that a
// later present or the platform could reach, and every GL object the driver makes is
// deleted with its owner (as rastercore's call log records it).
#include <array>
#include <map>
#include <utility>

#include "adapter.h"
#include "drivertestfixture.h"
#include "rendersurface.h"
#include "windowcallbacks.h"

namespace {

using namespace drivertest;

class LifetimeTest : public DriverTest {
 protected:
  // Each test may move the window surface to back buffers of its own: the fixture's
  // context gets a back buffer of its own again.
  void TearDown() override {
    Destroy(back);
    back = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, context);
    ASSERT_NE(back, nullptr);
  }

  static void DestroyContext(PdHandle device) {
    PdDestroyContextBlock destroy = {device, E_FAIL};
    table.destroyContext(&destroy);
    EXPECT_EQ(destroy.result, S_OK);
  }

  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
  };
  static constexpr PdWord kScreenVertexFormat = 0x143;  // x, y, z, rhw; diffuse; one 2-D set

  // A quad over columns 8-39 and rows 4-27 of a 64 x 32 surface, as a strip of two
  // triangles, texture coordinates from (0, 0) at its top-left to (1, 1).
  static std::array<ScreenVertex, 4> QuadVertices(uint32_t diffuse) {
    return {{{8, 4, 0.5f, 1, diffuse, 0, 0},
             {40, 4, 0.5f, 1, diffuse, 1, 0},
             {8, 28, 0.5f, 1, diffuse, 0, 1},
             {40, 28, 0.5f, 1, diffuse, 1, 1}}};
  }

  // A vertex buffer holding QuadVertices (diffuse); NULL when the driver refuses it.
  static PdHandle NewQuad(uint32_t diffuse) {
    const std::array<ScreenVertex, 4> quad = QuadVertices(diffuse);
    PdHandle buffer = NewVertexBuffer(kScreenVertexFormat, sizeof quad);
    if (buffer)
      Fill(buffer, quad.data(), sizeof quad);
    return buffer;
  }

  // The 5-6-5 pixel at the quad's centre in the framebuffer bound now.
  static GLushort QuadCentre() {
    GLushort pixel = 0;
    glReadPixels(24, 32 - 1 - 16, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &pixel);
    return pixel;
  }

  // The 16-bit pixel at (x, y) of a surface, read through a lock of it (0 when the lock
  // fails, which the test reports).
  static uint16_t SurfacePixel(PdHandle surface, int x, int y) {
    const PdLockSurfaceBlock lock = Lock(surface, x, y, x + 1, y + 1);
    EXPECT_EQ(lock.result, S_OK);
    uint16_t pixel = 0;
    if (lock.result == S_OK)
      memcpy(&pixel, lock.pointer, 2);
    EXPECT_EQ(Unlock(surface), S_OK);
    return pixel;
  }

  // Presents the top-left 8 x 8 pixels of `source` through `device` and tells whether
  // the window surface was swapped.
  static bool PresentSwaps(PdHandle device, PdHandle source) {
    CommandBuffer present;
    present.Record(2, 1).Handle(source).Rect(0, 0, 8, 8).Rect(0, 0, 8, 8).U32(1).Rect(0, 0, 8, 8);
    rcCallLogClear();
    rcCallLogEnable(1);
    EXPECT_EQ(Run(present, device), S_OK);
    rcCallLogEnable(0);
    bool swapped = false;
    for (int i = 0; i < rcCallLogCount(); ++i)
      swapped = swapped || std::string(rcCallLogName(i)) == "eglSwapBuffers";
    return swapped;
  }
};

// rastercore asks a back buffer's linked context for the present rectangles at every
// swap of the window surface made on it: a destroyed context must not stay linked.
TEST_F(LifetimeTest, DestroyedContextLeavesItsBackBufferUnlinked) {
  PdHandle device = NewContext(1);
  PdHandle window = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 32, 16, device);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PresentSwaps(device, window));  // leaves a pending rectangle in the context
  DestroyContext(device);
  EXPECT_EQ(static_cast<RenderSurface*>(window)->LinkedContext(), nullptr);
  const rcPresentRect* from = nullptr;
  const rcPresentRect* to = nullptr;
  int32_t count = -1;
  WindowGetPresentRects(window, &from, &to, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(from, nullptr);
  // Another context's present swaps the same window surface.
  EXPECT_TRUE(PresentSwaps(context, window));
  Destroy(window);
}

// A destroyed back buffer takes the window surface made on it along: no later present
// swaps it, so the platform never asks the freed surface for its size or rectangles.
TEST_F(LifetimeTest, DestroyedBackBufferRetiresItsWindowSurface) {
  PdHandle device = NewContext(1);
  PdHandle window = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 32, 16, device);
  ASSERT_NE(window, nullptr);
  const EGLSurface surface = TheAdapter()->WindowSurface();
  ASSERT_NE(surface, EGL_NO_SURFACE);
  rcCallLogClear();
  rcCallLogEnable(1);
  Destroy(window);
  rcCallLogEnable(0);
  bool retired = false;
  for (int i = 0; i < rcCallLogCount(); ++i)
    retired = retired || (std::string(rcCallLogName(i)) == "eglDestroySurface" &&
                          rcCallLogArg(i, 1) == reinterpret_cast<intptr_t>(surface));
  EXPECT_TRUE(retired);
  EXPECT_FALSE(PresentSwaps(device, back));
  EXPECT_FALSE(PresentSwaps(context, back));
  DestroyContext(device);
}

// Presents of a flipping context make their source the front surface; when that surface
// goes, the primary is the front surface again and copying presents still show.
TEST_F(LifetimeTest, DestroyedFrontSurfaceFallsBackToThePrimary) {
  PdHandle flipper = NewContext(2);
  PdHandle source = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 0, 240, 320);
  ASSERT_NE(source, nullptr);
  CommandBuffer flip;
  flip.Record(2, 1).Handle(source).Rect(0, 0, 240, 320).Rect(0, 0, 240, 320).U32(0);
  ASSERT_EQ(Run(flip, flipper), S_OK);
  ASSERT_EQ(TheAdapter()->FrontSurface(), source);
  Destroy(source);
  EXPECT_EQ(TheAdapter()->FrontSurface(), TheAdapter()->PrimarySurface());
  EXPECT_TRUE(PresentSwaps(context, back));
  DestroyContext(flipper);
}

// Binding a back buffer replaces the process's EGL context. What the driver made in GL
// before lives on in the new one: a frame drawn afterwards from a texture, vertex and
// index buffers made before shows the texture's colour over the quad, the vertices read
// back as written, a render target keeps the pixels drawn into it, and the first context
// still draws into that target through its own framebuffer.
TEST_F(LifetimeTest, ObjectsMadeBeforeAnotherBackBufferLiveOn) {
  const uint16_t order[4] = {0, 1, 2, 3};
  const uint16_t red[4] = {0xF800, 0xF800, 0xF800, 0xF800};
  PdHandle vertices = NewQuad(0xFFFFFFFF);
  PdHandle indices = NewIndexBuffer(D3DMFMT_INDEX16, sizeof order);
  PdHandle texture = NewSurface(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 2, 2);
  PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 64, 32);
  ASSERT_NE(vertices, nullptr);
  ASSERT_NE(indices, nullptr);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(target, nullptr);
  Fill(indices, order, sizeof order);
  Fill(texture, red, sizeof red);
  ASSERT_EQ(Run(CommandBuffer()
                    .RenderTarget(target, nullptr)
                    .ClearRect(0xFF00FF00, 0, 0, 64, 32)
                    .RenderTarget(back, nullptr)),
            S_OK);

  PdHandle device = NewContext(1);
  PdHandle window = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
  ASSERT_NE(window, nullptr);
  CommandBuffer frame;
  frame.RenderTarget(window, nullptr)
      .RenderState(7, 1)
      .ClearRect(0xFF000000, 0, 0, 64, 32)
      .StreamSource(0, vertices)
      .Indices(indices)
      .StageState(0, 11, 1)
      .StageState(0, 12, 1)
      .StageState(0, 13, 0)
      .StageState(0, 2, 2)  // the texture
      .StageState(0, 3, 0)  // times the diffuse colour
      .StageState(0, 1, 4)
      .StageState(0, 0, reinterpret_cast<uintptr_t>(texture))
      .BeginScene()
      .DrawIndexed(5, 4, 0, 2)
      .EndScene();
  ASSERT_EQ(Run(frame, device), S_OK);
  EXPECT_EQ(QuadCentre(), 0xF800);
  const std::array<ScreenVertex, 4> quad = QuadVertices(0xFFFFFFFF);
  ScreenVertex readBack[4];
  ReadBack(vertices, readBack, sizeof readBack);
  EXPECT_EQ(memcmp(readBack, quad.data(), sizeof readBack), 0);

  // The target's pixels: green, then red in the top-left corner cleared by the first
  // context.
  ASSERT_EQ(Run(CommandBuffer()
                    .RenderTarget(target, nullptr)
                    .ClearRect(0xFFFF0000, 0, 0, 8, 8)
                    .RenderTarget(back, nullptr)),
            S_OK);
  EXPECT_EQ(SurfacePixel(target, 2, 2), 0xF800);
  EXPECT_EQ(SurfacePixel(target, 20, 20), 0x07E0);

  Run(CommandBuffer().StreamSource(0, nullptr).Indices(nullptr).StageState(0, 0, 0), device);
  for (PdHandle resource : {target, texture, indices, vertices, window})
    Destroy(resource);
  DestroyContext(device);
}

// A stage without a texture samples white, in the context a new back buffer replaces and
// in the one that replaces it: a red quad shows red in both. What the replaced context
// made of its own for that goes with it (the sanitizer build's leak check sees the rest).
TEST_F(LifetimeTest, StageWithoutTextureSamplesWhiteAcrossContexts) {
  PdHandle vertices = NewQuad(0xFFFF0000);
  ASSERT_NE(vertices, nullptr);
  CommandBuffer frame;
  frame.RenderState(7, 1)
      .ClearRect(0xFF000000, 0, 0, 64, 32)
      .StreamSource(0, vertices)
      .StageState(0, 0, 0)  // no texture
      .StageState(0, 2, 2)  // the texture
      .StageState(0, 3, 0)  // times the diffuse colour
      .StageState(0, 1, 4)
      .StageState(1, 1, 1)  // stage 1 off
      .BeginScene()
      .DrawPrimitive(5, 0, 2)
      .EndScene()
      .StreamSource(0, nullptr);
  ASSERT_EQ(Run(CommandBuffer().RenderTarget(back, nullptr).Append(frame)), S_OK);
  EXPECT_EQ(QuadCentre(), 0xF800);
  PdHandle device = NewContext(1);
  PdHandle window = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Run(CommandBuffer().RenderTarget(window, nullptr).Append(frame), device), S_OK);
  EXPECT_EQ(QuadCentre(), 0xF800);
  Destroy(window);
  Destroy(vertices);
  DestroyContext(device);
}

// The pixels a lock of a GL-drawn surface hands out belong to the EGL context, which a
// new back buffer replaces: while any such lock is held another back buffer is refused,
// and what the runtime writes through the lock reaches the surface. Once it is unlocked
// the back buffer can be made.
TEST_F(LifetimeTest, HeldLockKeepsTheContextUntilUnlocked) {
  PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 64, 32);
  PdHandle depth = NewSurface(PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 64, 32);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(depth, nullptr);
  ASSERT_EQ(Run(CommandBuffer().RenderTarget(target, depth).RenderTarget(back, nullptr)), S_OK);
  const struct {
    const char* name;
    PdHandle surface;
  } locked[] = {{"a render target drawn by GL", target},
                {"the back buffer", back},
                {"a depth-stencil surface", depth}};
  PdHandle device = NewContext(1);
  for (const auto& l : locked) {
    SCOPED_TRACE(l.name);
    const PdLockSurfaceBlock lock = Lock(l.surface, 0, 0, 64, 32);
    ASSERT_EQ(lock.result, S_OK);
    PdCreateSurfaceBlock refused =
        SurfaceRequest(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
    table.createSurface(&refused);
    EXPECT_EQ(refused.result, RESULT_INVALID_CALL);
    EXPECT_EQ(refused.resource, nullptr);
    for (int y = 0; y < 32; ++y)
      memset(static_cast<uint8_t*>(lock.pointer) + y * lock.pitchOrSize, 0x5A, 2 * 64);
    EXPECT_EQ(Unlock(l.surface), S_OK);
    EXPECT_EQ(SurfacePixel(l.surface, 0, 0), 0x5A5A);
    EXPECT_EQ(SurfacePixel(l.surface, 63, 31), 0x5A5A);
  }
  PdHandle window = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
  EXPECT_NE(window, nullptr);
  Destroy(window);
  Destroy(depth);
  Destroy(target);
  DestroyContext(device);
}

// The names made and deleted while the log was on, by object kind.
class NameLedger {
 public:
  NameLedger() {
    rcCallLogClear();
    rcCallLogEnable(1);
  }

  // Stops logging; the names made and never deleted afterwards, as "kind name".
  std::vector<std::string> Leaked() {
    rcCallLogEnable(0);
    static const std::pair<const char*, const char*> kKinds[] = {
        {"glGenRenderbuffersOES", "glDeleteRenderbuffersOES"},
        {"glGenFramebuffersOES", "glDeleteFramebuffersOES"},
        {"glGenTextures", "glDeleteTextures"},
        {"glGenBuffers", "glDeleteBuffers"}};
    std::map<std::pair<std::string, intptr_t>, int> live;
    for (int i = 0; i < rcCallLogCount(); ++i) {
      const std::string call = rcCallLogName(i);
      for (const auto& kind : kKinds) {
        const bool made = call == kind.first;
        if (!made && call != kind.second)
          continue;
        // The names follow the count and the array.
        for (int a = 2; a < rcCallLogArgCount(i); ++a) {
          live[{kind.first, rcCallLogArg(i, a)}] += made ? 1 : -1;
          made_[kind.first] += made;
        }
      }
    }
    std::vector<std::string> leaked;
    for (const auto& entry : live)
      if (entry.second > 0)
        leaked.push_back(entry.first.first + " " + std::to_string(entry.first.second));
    return leaked;
  }
  // How many names `gen` made.
  int Made(const std::string& gen) const {
    auto found = made_.find(gen);
    return found == made_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, int> made_;
};

// Render targets and depth-stencil surfaces that were attached, texture chains, vertex
// and index buffers, emulated index lists and the framebuffers of a context whose back
// buffer was made twice: each name made is deleted by the time its owner is gone.
TEST_F(LifetimeTest, EveryGlObjectIsDeletedWithItsOwner) {
  // A first depth-stencil surface goes on the window's buffers and has no renderbuffer.
  PdHandle windowDepth = NewSurface(PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 64, 32);
  ASSERT_NE(windowDepth, nullptr);
  NameLedger ledger;
  PdHandle device = NewContext(1);
  PdHandle first = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
  PdHandle second = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (int cycle = 0; cycle < 3; ++cycle) {
    PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 256, 256);
    PdHandle depth = NewSurface(PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 256, 256);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(
        Run(CommandBuffer().RenderTarget(target, depth).RenderTarget(second, nullptr), device),
        S_OK);
    Destroy(depth);
    Destroy(target);
  }
  PdHandle levels[3];
  for (int i = 0; i < 3; ++i) {
    PdCreateSurfaceBlock block =
        SurfaceRequest(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 8 >> i, 8 >> i, nullptr, i, 3);
    table.createSurface(&block);
    ASSERT_EQ(block.result, S_OK);
    levels[i] = block.resource;
  }
  EXPECT_EQ(
      Run(CommandBuffer().RenderTarget(levels[1], nullptr).RenderTarget(second, nullptr), device),
      S_OK);
  const float triangle[3][4] = {{1, 1, 0, 1}, {9, 1, 0, 1}, {1, 9, 0, 1}};
  PdHandle vertices = NewVertexBuffer(0x03, sizeof triangle);
  Fill(vertices, triangle, sizeof triangle);
  PdHandle indices16 = NewIndexBuffer(D3DMFMT_INDEX16, 6);
  PdHandle indices32 = NewIndexBuffer(D3DMFMT_INDEX32, 12);
  const uint16_t order[3] = {0, 1, 2};
  Fill(indices16, order, sizeof order);
  CommandBuffer wireframe;
  wireframe.StreamSource(0, vertices).Indices(indices16).RenderState(7, 1).RenderState(0, 2);
  wireframe.BeginScene().DrawPrimitive(4, 0, 1).DrawIndexed(4, 3, 0, 1).EndScene();
  wireframe.RenderState(0, 3).StreamSource(0, nullptr).Indices(nullptr);
  EXPECT_EQ(Run(wireframe, device), S_OK);
  for (PdHandle resource : {indices32, indices16, vertices, levels[0], levels[2], levels[1]})
    Destroy(resource);
  Destroy(first);
  Destroy(second);
  DestroyContext(device);
  EXPECT_EQ(ledger.Leaked(), std::vector<std::string>{});
  for (const char* gen :
       {"glGenRenderbuffersOES", "glGenFramebuffersOES", "glGenTextures", "glGenBuffers"})
    EXPECT_GT(ledger.Made(gen), 0) << gen;
  Destroy(windowDepth);
}

}  // namespace
