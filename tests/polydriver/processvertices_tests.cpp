// Software vertex processing: destination vertices read back after the
// process-vertices command, with expectations worked out by hand.
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

constexpr uint32_t kFvfXyzNormal = 0x08;             // float position and normal: 24 bytes
constexpr uint32_t kFvfXyzTex2 = 0x100;              // float position, one 2-float set: 20 bytes
constexpr uint32_t kFvfScreenDiffuse = 0x43;         // x, y, z, rhw, diffuse: 20 bytes
constexpr uint32_t kFvfScreenDiffuseTex2 = 0x143;    // ... and one 2-float set: 28 bytes
constexpr uint32_t kFvfPretransformedSource = 0x03;  // refused as a source

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class ProcessVerticesTest : public DriverTest {
 protected:
  void SetUp() override {
    device = NewContext(1);
    CommandBuffer setup;
    setup.Transform(0, kIdentity).Transform(1, kIdentity).Transform(2, kIdentity);
    setup.Record(8, 1).U32(0).U32(0).U32(320).U32(240).F32(0).F32(1);
    Run(setup, device);
  }
  void TearDown() override {
    PdDestroyContextBlock destroy = {device, E_FAIL};
    table.destroyContext(&destroy);
  }

  static std::vector<uint32_t> Words(PdHandle buffer, size_t count) {
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = buffer;
    table.lockSurface(&lock);
    std::vector<uint32_t> words(count);
    if (lock.result == S_OK)
      memcpy(words.data(), lock.pointer, 4 * count);
    PdResourceBlock unlock = {buffer, E_FAIL};
    table.unlockSurface(&unlock);
    return words;
  }
  static std::vector<float> Floats(PdHandle buffer, size_t count) {
    std::vector<uint32_t> words = Words(buffer, count);
    std::vector<float> floats(count);
    memcpy(floats.data(), words.data(), 4 * count);
    return floats;
  }

  HRESULT Process(PdHandle sourceBuffer, PdHandle destination, uint32_t start, uint32_t index,
                  uint32_t count, uint32_t flags = 0) {
    CommandBuffer c;
    c.StreamSource(0, sourceBuffer);
    c.Record(15, 1).U32(start).U32(index).U32(count).Handle(destination).U32(flags);
    return Run(c, device);
  }

  PdHandle device = nullptr;
};

TEST_F(ProcessVerticesTest, PositionsGoThroughTheViewport) {
  const float source[3][6] = {{0, 0, 0.5f, 0, 0, 1}, {1, 1, 0, 0, 0, 1}, {2, 0, 0.5f, 0, 0, 1}};
  PdHandle in = NewVertexBuffer(kFvfXyzNormal, sizeof source);
  PdHandle out = NewVertexBuffer(kFvfScreenDiffuse, 4 * 20);
  Fill(in, source, sizeof source);
  ASSERT_EQ(Process(in, out, 0, 1, 3), S_OK);
  std::vector<float> v = Floats(out, 20);
  // Vertex 0 lands at destination index 1: (160, 120, 0.5), rhw 1.
  EXPECT_EQ(v[5], 160.0f);
  EXPECT_EQ(v[6], 120.0f);
  EXPECT_EQ(v[7], 0.5f);
  EXPECT_EQ(v[8], 1.0f);
  // (1, 1, 0) is the top-right corner: y grows downwards.
  EXPECT_EQ(v[10], 320.0f);
  EXPECT_EQ(v[11], 0.0f);
  EXPECT_EQ(v[12], 0.0f);
  // x = 2 lies outside; without the clipping state it is mapped anyway.
  EXPECT_EQ(v[15], 480.0f);

  // With render state 36 and a destination colour, an outside vertex keeps
  // its clip coordinates times w.
  Run(CommandBuffer().RenderState(36, 1), device);
  ASSERT_EQ(Process(in, out, 2, 0, 1), S_OK);
  v = Floats(out, 5);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.5f);
  EXPECT_EQ(v[3], 1.0f);
  Destroy(in);
  Destroy(out);
}

TEST_F(ProcessVerticesTest, RefusalsWriteNothing) {
  const float source[2][6] = {{0, 0, 0.5f, 0, 0, 1}, {1, 1, 0, 0, 0, 1}};
  PdHandle in = NewVertexBuffer(kFvfXyzNormal, sizeof source);
  PdHandle pretransformed = NewVertexBuffer(kFvfPretransformedSource, 32);
  PdHandle out = NewVertexBuffer(kFvfScreenDiffuse, 2 * 20);
  PdHandle withCoordinates = NewVertexBuffer(kFvfScreenDiffuseTex2, 2 * 28);
  Fill(in, source, sizeof source);
  const std::vector<uint32_t> marks(10, 0xA5A5A5A5);
  Fill(out, marks.data(), 40);
  Process(in, out, 0, 0, 2, 1);  // flags 1: nothing to do
  Process(in, out, 0, 0, 2, 2);  // flags 2: refused
  Process(in, out, 1, 0, 2);     // past the source's end
  Process(in, out, 0, 1, 2);     // past the destination's end
  Process(pretransformed, out, 0, 0, 1);
  Process(in, in, 0, 0, 1);  // an untransformed destination
  EXPECT_EQ(Words(out, 10), marks);
  // A coordinate set the source lacks ends the command.
  std::vector<uint32_t> wide(14, 0xA5A5A5A5);
  Fill(withCoordinates, wide.data(), 56);
  Process(in, withCoordinates, 0, 0, 2);
  EXPECT_EQ(Words(withCoordinates, 14), wide);
  Destroy(withCoordinates);
  Destroy(out);
  Destroy(pretransformed);
  Destroy(in);
}

TEST_F(ProcessVerticesTest, DirectionalLightOnAFacingNormal) {
  const float source[6] = {0, 0, 0.5f, 0, 0, 1};
  PdHandle in = NewVertexBuffer(kFvfXyzNormal, sizeof source);
  PdHandle out = NewVertexBuffer(kFvfScreenDiffuse, 20);
  Fill(in, source, sizeof source);
  const std::vector<uint32_t> marks(5, 0x12345678);
  Fill(out, marks.data(), 20);

  // Lighting off: the colour stays as it was.
  ASSERT_EQ(Process(in, out, 0, 0, 1), S_OK);
  EXPECT_EQ(Words(out, 5)[4], 0x12345678u);

  CommandBuffer light;
  light.Record(9, 1);  // material: white diffuse, black ambient with alpha 1
  for (float value : {1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f})
    light.F32(value);
  light.U32(30);
  light.Record(11, 1).U32(0).U32(2).U32(3);  // directional, white diffuse, along -z
  for (float value : {1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f})
    light.F32(value);
  for (float value : {0.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 1.f, 0.f, 0.f})
    light.F32(value);
  light.U32(30);
  // Lighting on (twice: the first request of the process is only latched).
  light.RenderState(37, 1).RenderState(37, 1).RenderState(38, 0);
  Run(light, device);
  ASSERT_EQ(Process(in, out, 0, 0, 1), S_OK);
  EXPECT_EQ(Words(out, 5)[4], 0xFFFFFFFFu);

  // Turned away from the light only the (black) ambient terms remain; the
  // alpha is the ambient source's.
  const float away[6] = {0, 0, 0.5f, 0, 0, -1};
  Fill(in, away, sizeof away);
  ASSERT_EQ(Process(in, out, 0, 0, 1), S_OK);
  EXPECT_EQ(Words(out, 5)[4], 0xFF000000u);
  Run(CommandBuffer().RenderState(37, 0), device);
  Destroy(out);
  Destroy(in);
}

TEST_F(ProcessVerticesTest, TextureCoordinatesThroughTheStageTransform) {
  // Stage 0's texture matrix: s' = 2 s + 0.25, t' = t + 0.5.
  const float texture[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
  Run(CommandBuffer().Transform(3, texture), device);
  const float source[5] = {0, 0, 0, 0.5f, 0.25f};
  PdHandle in = NewVertexBuffer(kFvfXyzTex2, sizeof source);
  PdHandle out = NewVertexBuffer(kFvfScreenDiffuseTex2, 28);
  Fill(in, source, sizeof source);
  ASSERT_EQ(Process(in, out, 0, 0, 1), S_OK);
  std::vector<float> v = Floats(out, 7);
  EXPECT_EQ(v[5], 1.25f);
  EXPECT_EQ(v[6], 0.75f);
  Destroy(out);
  Destroy(in);
}

}  // namespace
