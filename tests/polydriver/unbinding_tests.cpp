// Destroying a resource that device contexts still have bound, played as the runtime
// plays it: bind (in two contexts), destroy, then draw, clear and present. Every binding
// of the resource reads as none from then on, so each command behaves as the driver's
// rules say it does with nothing bound: draws without a stream buffer or index buffer
// draw nothing, clears without a render target or depth-stencil surface are refused, a
// stage without a texture shows the diffuse colour, and a destroyed render target takes
// no pixels. The calls rastercore records and the back buffer's pixels show it.
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

constexpr uint32_t kFvfScreenTextured = 0x143;  // x, y, z, rhw; diffuse; one 2-D set
constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kWhite565 = 0xFFFF;
constexpr int kWidth = 64, kHeight = 32;  // the fixture's back buffer

struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};

// Stage states and the arguments used here.
constexpr uint16_t kStageTexture = 0, kColorOp = 1, kColorArg1 = 2, kColorArg2 = 3;
constexpr uint32_t kArgDiffuse = 0, kArgTexture = 2, kOpDisable = 1, kOpModulate = 4;

class UnbindingTest : public DriverTest {
 protected:
  void SetUp() override {
    other = NewContext(1);
    ASSERT_NE(other, nullptr);
    for (PdHandle device : Devices())
      Run(Defaults(), device);
  }

  void TearDown() override {
    for (PdHandle device : Devices())
      Run(Defaults(), device);
    PdDestroyContextBlock destroy = {other, E_FAIL};
    table.destroyContext(&destroy);
  }

  std::vector<PdHandle> Devices() const { return {context, other}; }

  // The back buffer as target, no buffers or textures, no culling, solid fill; stage 0
  // modulates its texture by the diffuse colour, stage 1 is off.
  CommandBuffer Defaults() const {
    return CommandBuffer()
        .RenderTarget(back, nullptr)
        .StreamSource(0, nullptr)
        .Indices(nullptr)
        .RenderState(7, 1)
        .RenderState(0, 3)
        .StageState(1, kColorOp, kOpDisable)
        .StageState(0, kColorArg1, kArgTexture)
        .StageState(0, kColorArg2, kArgDiffuse)
        .StageState(0, kColorOp, kOpModulate)
        .StageState(0, 11, 1)   // point magnification
        .StageState(0, 12, 1)   // point minification
        .StageState(0, 13, 0);  // no mipmaps
  }

  // Runs the commands in each context.
  void RunInEach(const CommandBuffer& commands) {
    for (PdHandle device : Devices())
      EXPECT_EQ(Run(commands, device), S_OK);
  }

  // White vertices of a quad covering columns 8-39 and rows 4-27, texture coordinates
  // from (0, 0) at its top-left to (1, 1), as a strip of two triangles.
  static PdHandle Quad() {
    const TexturedVertex quad[4] = {{8, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {40, 4, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                    {8, 28, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                    {40, 28, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    PdHandle buffer = NewVertexBuffer(kFvfScreenTextured, sizeof quad);
    if (buffer)
      Fill(buffer, quad, sizeof quad);
    return buffer;
  }

  // A 2 x 2 texture (level `level` of a chain of `levels`) of one 5-6-5 colour.
  static PdHandle Texture(uint16_t texel, PdWord level = 0, PdWord levels = 1) {
    PdCreateSurfaceBlock block = SurfaceRequest(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 2 >> level,
                                                2 >> level, nullptr, level, levels);
    table.createSurface(&block);
    if (block.result != S_OK)
      return nullptr;
    const uint16_t texels[4] = {texel, texel, texel, texel};
    Fill(block.resource, texels, 2 * (2 >> level) * (2 >> level));
    return block.resource;
  }

  static CommandBuffer Stage(uint16_t stage, PdHandle texture) {
    return CommandBuffer().StageState(stage, kStageTexture, reinterpret_cast<uintptr_t>(texture));
  }

  static CommandBuffer DrawQuad() {
    return CommandBuffer().BeginScene().DrawPrimitive(5, 0, 2).EndScene();
  }

  static CommandBuffer ClearBlack() {
    return CommandBuffer().ClearRect(0xFF000000, 0, 0, kWidth, kHeight);
  }

  // The back buffer's pixels (5-6-5, row 0 at the top), whatever framebuffer is bound.
  static std::vector<GLushort> Pixels() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    std::vector<GLushort> bottomUp(kWidth * kHeight), top(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, bottomUp.data());
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(bound));
    for (int y = 0; y < kHeight; ++y)
      memcpy(&top[y * kWidth], &bottomUp[(kHeight - 1 - y) * kWidth], kWidth * sizeof(GLushort));
    return top;
  }

  // The colour at the quad's centre.
  static GLushort QuadCentre() { return Pixels()[16 * kWidth + 24]; }

  static bool Draws(const std::vector<std::string>& calls) {
    for (const std::string& call : calls)
      if (call.rfind("glDrawArrays", 0) == 0 || call.rfind("glDrawElements", 0) == 0)
        return true;
    return false;
  }

  static bool Clears(const std::vector<std::string>& calls) {
    for (const std::string& call : calls)
      if (call.rfind("glClear(", 0) == 0)
        return true;
    return false;
  }

  static PdWord Passes(PdHandle device, HRESULT* result) {
    PdValidateDeviceBlock validate = {device, 7, E_FAIL};
    table.validateDevice(&validate);
    *result = validate.result;
    return validate.passes;
  }

  // Runs the commands in `device` with the call log on.
  static std::vector<std::string> LoggedIn(PdHandle device, const CommandBuffer& commands) {
    rcCallLogClear();
    rcCallLogEnable(1);
    EXPECT_EQ(Run(commands, device), S_OK);
    rcCallLogEnable(0);
    std::vector<std::string> calls;
    for (int i = 0; i < rcCallLogCount(); ++i)
      calls.push_back(rcCallLogText(i));
    return calls;
  }

  PdHandle other = nullptr;
};

// Without a stream buffer nothing is drawn, solid or emulated, and the device does not
// validate; software vertex processing has no source.
TEST_F(UnbindingTest, DestroyedStreamBufferDrawsNothing) {
  PdHandle quad = Quad();
  ASSERT_NE(quad, nullptr);
  RunInEach(CommandBuffer().StreamSource(0, quad));
  for (PdHandle device : Devices()) {
    HRESULT result = E_FAIL;
    EXPECT_EQ(Passes(device, &result), 1u);
  }
  Destroy(quad);
  Run(ClearBlack());
  PdHandle destination = NewVertexBuffer(0x43, 4 * 20);
  ASSERT_NE(destination, nullptr);
  const std::vector<uint8_t> marks(4 * 20, 0xA5);
  Fill(destination, marks.data(), marks.size());
  for (PdHandle device : Devices()) {
    SCOPED_TRACE(device == context ? "the first context" : "the second context");
    HRESULT result = S_OK;
    EXPECT_EQ(Passes(device, &result), 0u);
    EXPECT_EQ(result, RESULT_INVALID_CALL);
    for (uint32_t fill : {3u, 2u, 1u}) {
      CommandBuffer draw;
      draw.RenderState(0, fill).Append(DrawQuad()).RenderState(0, 3);
      EXPECT_FALSE(Draws(LoggedIn(device, draw))) << "fill mode " << fill;
    }
    CommandBuffer process;
    process.Record(15, 1).U32(0).U32(0).U32(4).Handle(destination).U32(0);
    EXPECT_EQ(Run(process, device), S_OK);
    std::vector<uint8_t> after(marks.size());
    ReadBack(destination, after.data(), after.size());
    EXPECT_EQ(after, marks);
  }
  for (GLushort pixel : Pixels())
    ASSERT_EQ(pixel, 0);
  Destroy(destination);
}

// Without an index buffer indexed draws draw nothing and GL's element binding is none;
// the stream buffer stays bound and draws.
TEST_F(UnbindingTest, DestroyedIndexBufferDrawsNothingIndexed) {
  PdHandle quad = Quad();
  PdHandle indices = NewIndexBuffer(D3DMFMT_INDEX16, 8);
  ASSERT_NE(quad, nullptr);
  ASSERT_NE(indices, nullptr);
  const uint16_t order[4] = {0, 1, 2, 3};
  Fill(indices, order, sizeof order);
  RunInEach(CommandBuffer().StreamSource(0, quad).Indices(indices));
  Destroy(indices);
  Run(ClearBlack());
  for (PdHandle device : Devices()) {
    SCOPED_TRACE(device == context ? "the first context" : "the second context");
    for (uint32_t fill : {3u, 2u}) {
      CommandBuffer draw;
      draw.RenderState(0, fill).BeginScene().DrawIndexed(5, 4, 0, 2).EndScene().RenderState(0, 3);
      EXPECT_FALSE(Draws(LoggedIn(device, draw))) << "fill mode " << fill;
    }
    EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  }
  EXPECT_EQ(QuadCentre(), 0);
  Run(DrawQuad());
  EXPECT_EQ(QuadCentre(), kWhite565);
  Destroy(quad);
}

// A stage whose texture chain is gone samples nothing: texturing is off on its unit and
// the quad shows its diffuse colour, also after new textures are made and the stages'
// textures are bound anew. A chain lives while any of its levels does.
TEST_F(UnbindingTest, DestroyedTextureLeavesItsStageEmpty) {
  PdHandle quad = Quad();
  PdHandle level0 = Texture(kRed565, 0, 2);
  PdHandle level1 = Texture(kRed565, 1, 2);
  ASSERT_NE(quad, nullptr);
  ASSERT_NE(level0, nullptr);
  ASSERT_NE(level1, nullptr);
  RunInEach(CommandBuffer().StreamSource(0, quad).Append(Stage(0, level0)));
  Run(ClearBlack().Append(DrawQuad()));
  ASSERT_EQ(QuadCentre(), kRed565);

  Destroy(level0);  // level 1 keeps the chain
  Run(ClearBlack().Append(DrawQuad()));
  EXPECT_EQ(QuadCentre(), kRed565);

  Destroy(level1);
  for (PdHandle device : Devices()) {
    SCOPED_TRACE(device == context ? "the first context" : "the second context");
    Run(ClearBlack().Append(DrawQuad()), device);
    EXPECT_EQ(QuadCentre(), kWhite565);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  }

  // Setting a texture on stage 1 binds both stages' textures again: stage 0 has none.
  PdHandle green = Texture(kGreen565);
  PdHandle another = Texture(kGreen565);
  ASSERT_NE(green, nullptr);
  ASSERT_NE(another, nullptr);
  for (PdHandle device : Devices()) {
    SCOPED_TRACE(device == context ? "the first context" : "the second context");
    Run(ClearBlack().Append(Stage(1, another)).Append(DrawQuad()), device);
    EXPECT_EQ(QuadCentre(), kWhite565) << "stage 0 samples a texture it was never given";
  }
  RunInEach(Stage(1, nullptr));
  Destroy(another);
  Destroy(green);
  Destroy(quad);
}

// A render target that is gone takes no clear (as for a context without one) and no
// draw lands on the surfaces that are left; setting a target again works as before.
TEST_F(UnbindingTest, DestroyedRenderTargetTakesNothing) {
  struct Target {
    const char* name;
    PdWord type, usage;
  };
  const Target targets[] = {
      {"a render target drawn by GL", PD_RESOURCE_RENDER_TARGET, 1},
      {"a render target in memory", PD_RESOURCE_RENDER_TARGET, 0},
      {"a texture level", PD_RESOURCE_TEXTURE, 0},
  };
  PdHandle quad = Quad();
  ASSERT_NE(quad, nullptr);
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    PdHandle target = NewSurface(t.type, D3DMFMT_R5G6B5, t.usage, kWidth, kHeight);
    ASSERT_NE(target, nullptr);
    Run(ClearBlack());
    RunInEach(CommandBuffer().StreamSource(0, quad).RenderTarget(target, nullptr));
    Destroy(target);
    for (PdHandle device : Devices()) {
      SCOPED_TRACE(device == context ? "the first context" : "the second context");
      EXPECT_FALSE(Clears(LoggedIn(device, ClearBlack())));
      EXPECT_FALSE(Draws(LoggedIn(device, DrawQuad())));
      // Presenting another surface attaches it and then no target again.
      Run(CommandBuffer().Present(back, kWidth, kHeight, 0, 0), device);
    }
    EXPECT_EQ(QuadCentre(), 0);
    Run(CommandBuffer().RenderTarget(back, nullptr).Append(DrawQuad()));
    EXPECT_EQ(QuadCentre(), kWhite565);
  }
  Destroy(quad);
}

// Depth clears need a depth-stencil surface, and so does turning the depth test on:
// once the surface is gone both are refused, while colour clears go on.
TEST_F(UnbindingTest, DestroyedDepthStencilTakesNoDepthWork) {
  // The first depth-stencil surface of the process goes on the window's buffers, later
  // ones get renderbuffers: whichever this is, both kinds are tried.
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    PdHandle depth = NewSurface(PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, kWidth, kHeight);
    ASSERT_NE(depth, nullptr);
    RunInEach(CommandBuffer().RenderTarget(back, depth).RenderState(48, 0));
    Destroy(depth);
    for (PdHandle device : Devices()) {
      SCOPED_TRACE(device == context ? "the first context" : "the second context");
      CommandBuffer colourAndDepth;
      colourAndDepth.Record(4, 1).U32(3).U32(0xFF000000).F32(1.0f).U32(0).U32(1).Rect(0, 0, 8, 8);
      EXPECT_FALSE(Clears(LoggedIn(device, colourAndDepth)));
      EXPECT_TRUE(Clears(LoggedIn(device, ClearBlack())));
      Run(CommandBuffer().RenderState(48, 1), device);
      EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
  }
}

// Device contexts share GL's client arrays: a context draws from its own stream buffer
// whatever another context bound since, also once that other buffer is gone (GL's
// arrays then point at no buffer at all, and a draw from them reads from address 0 up).
TEST_F(UnbindingTest, EachContextDrawsFromItsOwnStreamBuffer) {
  PdHandle left = Quad();
  const TexturedVertex rightQuad[4] = {{44, 4, 0.5f, 1, 0xFFFF0000, 0, 0},
                                       {60, 4, 0.5f, 1, 0xFFFF0000, 1, 0},
                                       {44, 28, 0.5f, 1, 0xFFFF0000, 0, 1},
                                       {60, 28, 0.5f, 1, 0xFFFF0000, 1, 1}};
  PdHandle right = NewVertexBuffer(kFvfScreenTextured, sizeof rightQuad);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  Fill(right, rightQuad, sizeof rightQuad);
  Run(CommandBuffer().StreamSource(0, left));
  Run(CommandBuffer().StreamSource(0, right), other);
  const int leftCentre = 16 * kWidth + 24, rightCentre = 16 * kWidth + 52;
  Run(ClearBlack().Append(DrawQuad()));
  std::vector<GLushort> pixels = Pixels();
  EXPECT_EQ(pixels[leftCentre], kWhite565) << "the first context's quad";
  EXPECT_EQ(pixels[rightCentre], 0) << "the second context's quad";
  Run(ClearBlack().Append(DrawQuad()), other);
  pixels = Pixels();
  EXPECT_EQ(pixels[leftCentre], 0);
  EXPECT_EQ(pixels[rightCentre], kRed565);

  Destroy(right);  // the buffer GL's arrays were last given
  Run(ClearBlack().Append(DrawQuad()));
  pixels = Pixels();
  EXPECT_EQ(pixels[leftCentre], kWhite565);
  EXPECT_EQ(pixels[rightCentre], 0);
  EXPECT_FALSE(Draws(LoggedIn(other, DrawQuad())));
  Destroy(left);
}

}  // namespace
