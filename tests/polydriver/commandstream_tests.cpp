// The command stream: record framing and sizes, the records that end a
// stream, the binding of targets and buffers, and device validation.
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

class CommandStreamTest : public DriverTest {};

constexpr uint32_t kAlphaBlending = 12;
constexpr uint32_t kFvfXyzDiffuse = 0x40;

TEST_F(CommandStreamTest, RecordsAreSteppedOverByTheirSizes) {
  // Begin scene with a count of 5 has no items; the render state that follows
  // must still be read as one 12-byte record.
  CommandBuffer scene;
  scene.Record(0, 5).RenderState(kAlphaBlending, 1).EndScene();
  ASSERT_EQ(scene.Size(), 4u + 12u + 4u);
  EXPECT_EQ(Run(scene), S_OK);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  // Skipped records of every kind, then a state that shows the walk landed on it.
  CommandBuffer skipped;
  skipped.Record(10, 2).U32(1).U32(2);
  skipped.Record(13, 1).U32(3);
  skipped.Record(14, 2).U32(0).U32(0);
  skipped.U32(0).U32(1);
  for (int i = 0; i < 1024 / 4; ++i)
    skipped.U32(0xFFFFFFFF);
  skipped.Record(11, 0);
  skipped.Record(11, 2).U32(0).U32(1).U32(1).U32(1);  // two 8-byte light items
  skipped.RenderState(kAlphaBlending, 0);
  EXPECT_EQ(Run(skipped), S_OK);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(CommandStreamTest, MalformedRecordsEndTheStreamWithFailure) {
  struct Case {
    const char* what;
    bool atEnd;  // a cut-off record can only be the buffer's last
    CommandBuffer bad;
  };
  std::vector<Case> cases(5);
  cases[0] = {"opcode 22", false, CommandBuffer().Record(22, 0)};
  cases[1] = {"light kind 4", false, CommandBuffer().Record(11, 1).U32(0).U32(4)};
  cases[2] = {"kind 2 in opcode 14", false, CommandBuffer().Record(14, 1).U32(0).U32(2)};
  cases[3] = {"items past the end", true, CommandBuffer().Record(6, 2).U32(kAlphaBlending).U32(1)};
  cases[4] = {"a header cut short", true, CommandBuffer().U16(6)};
  for (const Case& c : cases) {
    CommandBuffer commands;
    commands.RenderState(kAlphaBlending, 1);
    commands.Raw(c.bad.Data(), c.bad.Size());
    if (!c.atEnd)
      commands.RenderState(kAlphaBlending, 0);
    EXPECT_EQ(Run(commands), E_FAIL) << c.what;
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.what << ": the records before it stay executed";
    Run(CommandBuffer().RenderState(kAlphaBlending, 0));
  }
}

TEST_F(CommandStreamTest, OffsetsBoundTheWalk) {
  CommandBuffer commands;
  commands.RenderState(kAlphaBlending, 1).RenderState(kAlphaBlending, 0);
  auto run = [&](PdWord start, PdWord end) {
    PdProcessCommandsBlock block = {context, commands.Data(), start, end, E_FAIL};
    table.processCommands(&block);
    return block.result;
  };
  EXPECT_EQ(run(0, 12), S_OK);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the second record lies past the end";
  EXPECT_EQ(run(12, 24), S_OK);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(run(0, 12), S_OK);
  EXPECT_EQ(run(12, 12), S_OK) << "an empty range";
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  Run(CommandBuffer().RenderState(kAlphaBlending, 0));
}

TEST_F(CommandStreamTest, DepthStencilOfAnotherKindKeepsTheNewTarget) {
  PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 16, 16);
  PdHandle texture = NewSurface(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 16, 16);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(Run(CommandBuffer().RenderTarget(target, texture)), S_OK);
  EXPECT_NE(Integer(GL_FRAMEBUFFER_BINDING_OES), 0) << "the render-target change stays";
  // A depth test needs a depth-stencil surface, which was refused.
  glDisable(GL_DEPTH_TEST);
  Run(CommandBuffer().RenderState(48, 1));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  Run(CommandBuffer().RenderTarget(back, nullptr));
  Destroy(texture);
  Destroy(target);
}

TEST_F(CommandStreamTest, EntriesWithoutAContextFail) {
  CommandBuffer commands;
  commands.BeginScene();
  PdProcessCommandsBlock process = {nullptr, commands.Data(), 0, commands.Size(), S_OK};
  EXPECT_EQ(table.processCommands(&process), 1u);
  EXPECT_EQ(process.result, E_FAIL);
  PdValidateDeviceBlock validate = {nullptr, 7, S_OK};
  table.validateDevice(&validate);
  EXPECT_EQ(validate.result, E_FAIL);
}

TEST_F(CommandStreamTest, RenderTargetCannotChangeInsideAScene) {
  PdHandle target = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 16, 16);
  ASSERT_NE(target, nullptr);
  // A surface with a renderbuffer of its own draws through the context's framebuffer object.
  EXPECT_EQ(Run(CommandBuffer().RenderTarget(target, nullptr)), S_OK);
  const GLint framebuffer = Integer(GL_FRAMEBUFFER_BINDING_OES);
  EXPECT_NE(framebuffer, 0);

  EXPECT_EQ(Run(CommandBuffer().BeginScene().RenderTarget(back, nullptr).EndScene()), S_OK);
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_OES), framebuffer);

  // The back buffer lives on the EGL window buffers: framebuffer 0.
  EXPECT_EQ(Run(CommandBuffer().RenderTarget(back, nullptr)), S_OK);
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_OES), 0);

  // A vertex buffer is no render target.
  PdHandle buffer = NewVertexBuffer(kFvfXyzDiffuse, 64);
  EXPECT_EQ(Run(CommandBuffer().RenderTarget(target, nullptr).RenderTarget(buffer, nullptr)), S_OK);
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_OES), framebuffer);
  Run(CommandBuffer().RenderTarget(back, nullptr));
  Destroy(buffer);
  Destroy(target);
}

TEST_F(CommandStreamTest, StreamSourceIndicesAndValidation) {
  auto validate = [](PdWord* passes) {
    PdValidateDeviceBlock block = {context, 7, S_OK};
    EXPECT_EQ(table.validateDevice(&block), 1u);
    *passes = block.passes;
    return block.result;
  };
  PdWord passes = 9;
  Run(CommandBuffer().StreamSource(0, nullptr));
  EXPECT_EQ(validate(&passes), RESULT_INVALID_CALL);
  EXPECT_EQ(passes, 0u);

  PdHandle vertices = NewVertexBuffer(kFvfXyzDiffuse, 64);
  PdHandle indices = NewIndexBuffer(D3DMFMT_INDEX16, 32);
  ASSERT_NE(vertices, nullptr);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(Run(CommandBuffer().StreamSource(0, vertices)), S_OK);
  EXPECT_NE(Integer(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(validate(&passes), S_OK);
  EXPECT_EQ(passes, 1u);

  // Stream 1 is refused without report and leaves stream 0's buffer set.
  EXPECT_EQ(Run(CommandBuffer().StreamSource(1, nullptr)), S_OK);
  EXPECT_EQ(validate(&passes), S_OK);

  // A stage reading the specular colour cannot be drawn.
  Run(CommandBuffer().StageState(0, 1, 4).StageState(0, 2, 4));
  EXPECT_EQ(validate(&passes), RESULT_INVALID_CALL);
  EXPECT_EQ(passes, 0u);
  Run(CommandBuffer().StageState(0, 2, 0x20 | 4).StageState(0, 1, 2));
  EXPECT_EQ(validate(&passes), RESULT_INVALID_CALL) << "modifier bits do not change the argument";
  Run(CommandBuffer().StageState(0, 2, 2).StageState(0, 1, 1));
  EXPECT_EQ(validate(&passes), S_OK);

  Run(CommandBuffer().Indices(indices));
  EXPECT_NE(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  Run(CommandBuffer().Indices(nullptr));
  EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);

  // A resource of another kind as the stream source leaves no stream buffer.
  Run(CommandBuffer().StreamSource(0, indices));
  EXPECT_EQ(validate(&passes), RESULT_INVALID_CALL);
  Run(CommandBuffer().StreamSource(0, vertices).StreamSource(0, nullptr));
  EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), 0);
  Destroy(indices);
  Destroy(vertices);
}

}  // namespace
