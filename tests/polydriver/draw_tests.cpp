// Transforms, the screen projection, lights, materials and drawing: GL
// matrices and lights read back, the calls made, and pixels drawn on the back
// buffer (64 x 32, row 0 at the top).
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

constexpr uint32_t kFvfPretransformedDiffuse = 0x43;  // float x, y, z, rhw; diffuse
constexpr uint32_t kFvfXyz = 0x00;

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t color;
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class DrawTest : public DriverTest {
 protected:
  void SetUp() override {
    Run(CommandBuffer()
            .RenderTarget(back, nullptr)
            .StreamSource(0, nullptr)
            .Indices(nullptr)
            .RenderState(7, 1)    // no culling
            .RenderState(0, 3));  // solid
  }

  static std::vector<GLfloat> Matrix(GLenum name) {
    std::vector<GLfloat> m(16);
    glGetFloatv(name, m.data());
    return m;
  }

  // The back buffer's pixels as 5-6-5 values, row 0 at the top.
  static std::vector<GLushort> Pixels() {
    std::vector<GLushort> gl(64 * 32), top(64 * 32);
    glReadPixels(0, 0, 64, 32, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, gl.data());
    for (int y = 0; y < 32; ++y)
      memcpy(&top[y * 64], &gl[(31 - y) * 64], 64 * sizeof(GLushort));
    return top;
  }

  static void ClearBlack() {
    Run(CommandBuffer()
            .Record(4, 1)
            .U32(1)
            .U32(0xFF000000)
            .F32(1)
            .U32(0)
            .U32(1)
            .Rect(0, 0, 64, 32));
  }

  // A buffer of white pretransformed vertices at pixel centres.
  static PdHandle ScreenVertices(const std::vector<std::pair<float, float>>& points) {
    std::vector<ScreenVertex> vertices;
    for (const auto& p : points)
      vertices.push_back({p.first + 0.5f, p.second + 0.5f, 0.5f, 1.0f, 0xFFFFFFFF});
    PdHandle buffer = NewVertexBuffer(kFvfPretransformedDiffuse, vertices.size() * 20);
    Fill(buffer, vertices.data(), vertices.size() * 20);
    return buffer;
  }

  static CommandBuffer Draw(uint32_t type, uint32_t start, uint32_t count) {
    CommandBuffer c;
    c.BeginScene().Record(16, 1).U32(type).U32(start).U32(count).EndScene();
    return c;
  }
};

TEST_F(DrawTest, ProjectionGoesThroughTheDepthRangeMatrix) {
  Run(CommandBuffer().Transform(2, kIdentity));
  std::vector<GLfloat> m = Matrix(GL_PROJECTION_MATRIX);
  const std::vector<GLfloat> depthRange = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  EXPECT_EQ(m, depthRange);
  // The same in 16.16: a projection scaling x by 2 gives the product.
  CommandBuffer fixed;
  fixed.Record(7, 1).U32(2);
  const int32_t scaleX[16] = {0x20000, 0, 0,       0, 0, 0x10000, 0, 0,
                              0,       0, 0x10000, 0, 0, 0,       0, 0x10000};
  for (int32_t v : scaleX)
    fixed.U32(static_cast<uint32_t>(v));
  fixed.U32(31);
  Run(fixed);
  m = Matrix(GL_PROJECTION_MATRIX);
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[10], 2.0f);
  EXPECT_EQ(m[14], -1.0f);
  // A value format of 32 is refused.
  CommandBuffer bad;
  bad.Record(7, 1).U32(2);
  for (int i = 0; i < 16; ++i)
    bad.F32(kIdentity[i]);
  bad.U32(32);
  Run(bad);
  EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX)[0], 2.0f);
}

TEST_F(DrawTest, ModelViewIsViewTimesWorld) {
  const float viewTranslateY2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
  const float worldScale3[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
  Run(CommandBuffer().Transform(1, viewTranslateY2).Transform(0, worldScale3));
  std::vector<GLfloat> m = Matrix(GL_MODELVIEW_MATRIX);
  EXPECT_EQ(m[0], 3.0f);
  EXPECT_EQ(m[5], 3.0f);
  EXPECT_EQ(m[13], 2.0f) << "the view's translation is not scaled by the world";
  Run(CommandBuffer().Transform(1, kIdentity).Transform(0, kIdentity));
}

TEST_F(DrawTest, PretransformedVerticesUseTheScreenProjectionUntilTheyGo) {
  PdHandle screen = ScreenVertices({{0, 0}, {1, 0}, {0, 1}});
  PdHandle world = NewVertexBuffer(kFvfXyz, 36);
  CommandBuffer setup;
  setup.Transform(2, kIdentity);
  setup.Record(8, 1).U32(4).U32(2).U32(20).U32(10).F32(0.25f).F32(0.75f);
  Run(setup);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 4);
  EXPECT_EQ(viewport[1], 32 - 2 - 10);
  EXPECT_EQ(viewport[3], 10);

  Run(CommandBuffer().StreamSource(0, screen));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  // The window buffers have row 0 at the top: y flips.
  const std::vector<GLfloat> screenMatrix = {2.0f / 64, 0, 0, 0, 0,  -2.0f / 32, 0,  0,
                                             0,         0, 2, 0, -1, 1,          -1, 1};
  EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), screenMatrix);
  EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), std::vector<GLfloat>(kIdentity, kIdentity + 16));
  // A viewport set meanwhile is stored but not applied.
  Run(CommandBuffer().Record(8, 1).U32(1).U32(1).U32(30).U32(20).F32(0).F32(1));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);

  Run(CommandBuffer().StreamSource(0, world));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[1], 32 - 1 - 20);
  EXPECT_EQ(viewport[2], 30);
  EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX)[10], 2.0f);
  EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX)[0], 1.0f);
  Run(CommandBuffer().StreamSource(0, nullptr));
  Destroy(screen);
  Destroy(world);
}

TEST_F(DrawTest, CulledFaceDependsOnTheTarget) {
  PdHandle buffer = NewVertexBuffer(kFvfXyz, 36);
  PdHandle texture = NewSurface(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 8, 8);
  Run(CommandBuffer().StreamSource(0, buffer).RenderState(7, 3));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  Run(CommandBuffer().RenderState(7, 2));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
  Run(CommandBuffer().RenderTarget(texture, nullptr));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  Run(CommandBuffer().RenderState(7, 3));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
  Run(CommandBuffer().RenderState(7, 1).RenderTarget(back, nullptr).StreamSource(0, nullptr));
  Destroy(texture);
  Destroy(buffer);
}

TEST_F(DrawTest, LightsAndMaterial) {
  // Without colour-vertex tracking the material is GL's own.
  Run(CommandBuffer().Transform(1, kIdentity).Transform(0, kIdentity).RenderState(40, 0));
  // A fixed-point point light at z = 5, set and enabled in one item.
  CommandBuffer point;
  point.Record(11, 1).U32(0).U32(2).U32(1);
  for (int i = 0; i < 12; ++i)
    point.U32(0x8000);  // colours 0.5
  point.U32(0).U32(0).U32(0x50000);
  point.U32(0).U32(0).U32(0);
  point.U32(0x640000).U32(0x10000).U32(0).U32(0);  // range 100, attenuation 1, 0, 0
  point.U32(31);
  Run(point);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  GLfloat v[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  EXPECT_EQ(v[2], 5.0f);
  EXPECT_EQ(v[3], 1.0f);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  EXPECT_EQ(v[0], 0.5f);
  rcLightingExtras extras;
  ASSERT_TRUE(rcGetLightingExtras(&extras));
  EXPECT_EQ(extras.lightRange[0], 100.0f);

  // A float directional light shines along its direction; set and disabled.
  CommandBuffer directional;
  directional.Record(11, 1).U32(1).U32(3).U32(3);
  for (int i = 0; i < 12; ++i)
    directional.F32(1.0f);
  directional.F32(0).F32(0).F32(0);
  directional.F32(1).F32(2).F32(3);
  directional.F32(0).F32(1).F32(0).F32(0);
  directional.U32(30);
  Run(CommandBuffer().Record(11, 1).U32(1).U32(0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  Run(directional);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  EXPECT_EQ(v[0], -1.0f);
  EXPECT_EQ(v[1], -2.0f);
  EXPECT_EQ(v[2], -3.0f);
  EXPECT_EQ(v[3], 0.0f);
  glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, v);
  EXPECT_EQ(v[0], 180.0f);

  // Material: ambient, diffuse, specular and power in 16.16.
  CommandBuffer material;
  material.Record(9, 1);
  for (uint32_t value : {0x10000u, 0x8000u, 0x4000u, 0x10000u})  // diffuse
    material.U32(value);
  for (int i = 0; i < 4; ++i)  // ambient 0.25
    material.U32(0x4000);
  for (int i = 0; i < 4; ++i)  // specular 0
    material.U32(0);
  material.U32(0xC0000).U32(31);  // power 12
  Run(material);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
  EXPECT_EQ(v[1], 0.5f);
  EXPECT_EQ(v[2], 0.25f);
  glGetMaterialfv(GL_BACK, GL_AMBIENT, v);
  EXPECT_EQ(v[0], 0.25f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  EXPECT_EQ(v[0], 12.0f);
  Run(CommandBuffer().Record(11, 2).U32(0).U32(1).U32(1).U32(1));
}

TEST_F(DrawTest, FillModesDrawTrianglesSolidAsLinesOrAsPoints) {
  // One triangle: top edge from (8, 4) to (40, 4), left edge down to (8, 28).
  PdHandle buffer = ScreenVertices({{0, 0}, {8, 4}, {40, 4}, {8, 28}});
  Run(CommandBuffer().StreamSource(0, buffer));
  const int inside = 14 * 64 + 14, topEdge = 4 * 64 + 24, corner = 28 * 64 + 8;

  ClearBlack();
  EXPECT_EQ(Run(Draw(4, 1, 1)), S_OK);
  std::vector<GLushort> solid = Pixels();
  EXPECT_EQ(solid[inside], 0xFFFF);
  EXPECT_EQ(solid[20 * 64 + 30], 0) << "outside the long edge";

  ClearBlack();
  Run(CommandBuffer().RenderState(0, 2));
  std::vector<std::string> calls = Logged(Draw(4, 1, 1));
  EXPECT_TRUE(Contains(calls, "glDrawElements(1, 6, 0x1403, NULL)"));
  std::vector<GLushort> wire = Pixels();
  EXPECT_EQ(wire[inside], 0);
  EXPECT_EQ(wire[topEdge], 0xFFFF);
  EXPECT_EQ(wire[14 * 64 + 8], 0xFFFF) << "the left edge";

  ClearBlack();
  Run(CommandBuffer().RenderState(0, 1));
  Run(Draw(4, 1, 1));
  std::vector<GLushort> points = Pixels();
  EXPECT_EQ(points[corner], 0xFFFF);
  EXPECT_EQ(points[topEdge], 0);
  EXPECT_EQ(points[inside], 0);

  // The triangle is clockwise on screen: cull mode 2 drops it, 3 keeps it.
  ClearBlack();
  Run(CommandBuffer().RenderState(0, 2).RenderState(7, 2));
  calls = Logged(Draw(4, 1, 1));
  for (const std::string& call : calls)
    EXPECT_NE(call.rfind("glDrawElements", 0), 0u) << "nothing is drawn when every triangle goes";
  EXPECT_EQ(Pixels()[topEdge], 0);
  Run(CommandBuffer().RenderState(7, 3));
  Run(Draw(4, 1, 1));
  EXPECT_EQ(Pixels()[topEdge], 0xFFFF);
  Run(CommandBuffer().RenderState(7, 1).RenderState(0, 3).StreamSource(0, nullptr));
  Destroy(buffer);
}

TEST_F(DrawTest, EmulatedListSizesAndRefusals) {
  std::vector<std::pair<float, float>> grid;
  for (int i = 0; i < 40; ++i)
    grid.push_back({static_cast<float>(i), static_cast<float>(i % 2)});
  PdHandle buffer = ScreenVertices(grid);
  Run(CommandBuffer().StreamSource(0, buffer).RenderState(0, 2));
  // Ten list triangles from vertex 6: 60 line indices.
  std::vector<std::string> calls = Logged(Draw(4, 6, 10));
  EXPECT_TRUE(Contains(calls, "glDrawElements(1, 60, 0x1403, NULL)"));
  // A strip of 4 triangles in point mode: 3 points each, shared vertices repeated.
  Run(CommandBuffer().RenderState(0, 1));
  calls = Logged(Draw(5, 0, 4));
  EXPECT_TRUE(Contains(calls, "glDrawElements(0, 12, 0x1403, NULL)"));
  // Outside a scene, past the buffer's end, or of an unknown type: nothing.
  CommandBuffer outside;
  outside.Record(16, 1).U32(4).U32(0).U32(1);
  EXPECT_TRUE(Logged(outside).empty());
  EXPECT_TRUE(Logged(Draw(4, 30, 4)).empty());
  EXPECT_TRUE(Logged(Draw(4, 40, 0)).empty());
  EXPECT_TRUE(Logged(Draw(7, 0, 1)).empty());
  Run(CommandBuffer().RenderState(0, 3));
  calls = Logged(Draw(2, 2, 3));
  EXPECT_TRUE(Contains(calls, "glDrawArrays(1, 2, 6)"));
  Run(CommandBuffer().StreamSource(0, nullptr));
  Destroy(buffer);
}

TEST_F(DrawTest, IndexedDrawsReadTheIndexBuffer) {
  PdHandle buffer = ScreenVertices({{8, 4}, {40, 4}, {8, 28}, {60, 30}});
  PdHandle indices = NewIndexBuffer(D3DMFMT_INDEX16, 8);
  const uint16_t order[4] = {3, 0, 1, 2};
  Fill(indices, order, sizeof order);
  Run(CommandBuffer().StreamSource(0, buffer).Indices(indices));
  auto drawIndexed = [](uint32_t type, uint32_t startIndex, uint32_t count) {
    CommandBuffer c;
    c.BeginScene().Record(17, 1).U32(type).U32(0).U32(4).U32(startIndex).U32(count).U32(0);
    return c.EndScene();
  };
  ClearBlack();
  std::vector<std::string> calls = Logged(drawIndexed(4, 1, 1));
  EXPECT_TRUE(Contains(calls, "glDrawElements(4, 3, 0x1403, 0x2)"));
  std::vector<GLushort> pixels = Pixels();
  EXPECT_EQ(pixels[14 * 64 + 14], 0xFFFF);
  EXPECT_EQ(pixels[30 * 64 + 60], 0) << "vertex 3 lies outside the triangle";

  // Wireframe reads the triangle's vertex numbers from the index data.
  ClearBlack();
  Run(CommandBuffer().RenderState(0, 2));
  Run(drawIndexed(4, 1, 1));
  pixels = Pixels();
  EXPECT_EQ(pixels[14 * 64 + 14], 0);
  EXPECT_EQ(pixels[4 * 64 + 24], 0xFFFF);
  // Line lists in point mode are drawn as points.
  Run(CommandBuffer().RenderState(0, 1));
  calls = Logged(drawIndexed(2, 0, 2));
  EXPECT_TRUE(Contains(calls, "glDrawElements(0, 4, 0x1403, NULL)"));
  // More indices than the buffer holds: refused.
  EXPECT_TRUE(Logged(drawIndexed(4, 2, 1)).empty());
  Run(CommandBuffer().RenderState(0, 3).Indices(nullptr).StreamSource(0, nullptr));
  Destroy(indices);
  Destroy(buffer);
}

// Attenuations, range and the material's power are values of their record's format:
// 16.16 for format 31, floats for format 30; GL is given the same numbers either way.
TEST_F(DrawTest, LightScalarsAndMaterialPowerFollowTheValueFormat) {
  struct Scalars {
    float range, attenuation[3], power;
  };
  const Scalars want = {100.0f, {1.0f, 0.5f, 0.25f}, 12.0f};
  for (uint32_t format : {30u, 31u}) {
    SCOPED_TRACE(format);
    auto value = [format](CommandBuffer& c, float v) -> CommandBuffer& {
      return format == 30 ? c.F32(v) : c.U32(static_cast<uint32_t>(v * 65536.0f));
    };
    CommandBuffer light;
    light.Record(11, 1).U32(0).U32(2).U32(1);  // light 0, set and enable, a point light
    for (int i = 0; i < 12 + 6; ++i)           // colours, position and direction
      value(light, 0.0f);
    value(light, want.range);
    for (float a : want.attenuation)
      value(light, a);
    light.U32(format);
    CommandBuffer material;
    material.Record(9, 1);
    for (int i = 0; i < 12; ++i)
      value(material, 0.5f);
    value(material, want.power).U32(format);
    Run(light);
    Run(material);
    const GLenum names[3] = {GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION,
                             GL_QUADRATIC_ATTENUATION};
    for (int i = 0; i < 3; ++i) {
      GLfloat v = -1.0f;
      glGetLightfv(GL_LIGHT0, names[i], &v);
      EXPECT_EQ(v, want.attenuation[i]) << i;
    }
    rcLightingExtras extras;
    ASSERT_TRUE(rcGetLightingExtras(&extras));
    EXPECT_EQ(extras.lightRange[0], want.range);
    GLfloat power = -1.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &power);
    EXPECT_EQ(power, want.power);
  }
  Run(CommandBuffer().Record(11, 1).U32(0).U32(1));
}

// Software culling of a wireframe draw reads each position in its buffer's format. The
// first triangle runs clockwise on the screen and is kept with cull mode 3 (which drops
// counter-clockwise faces); the second is the first reversed and goes.
TEST_F(DrawTest, SoftwareCullingReadsFixedPositionsAsFixed) {
  // Screen positions (y down) of the first triangle; the same in device coordinates
  // for untransformed vertices drawn through identity transforms on the 64 x 32 target.
  const float screen[3][2] = {{8, 4}, {40, 4}, {8, 28}};
  const struct {
    uint32_t fvf;
    bool fixed, pretransformed;
  } cases[] = {{0x03, false, true}, {0x02, true, true}, {0x00, false, false}, {0x01, true, false}};
  CommandBuffer setup;
  setup.Transform(0, kIdentity).Transform(1, kIdentity).Transform(2, kIdentity);
  setup.Record(8, 1).U32(0).U32(0).U32(64).U32(32).F32(0).F32(1);
  setup.RenderState(0, 2).RenderState(7, 3);
  Run(setup);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "FVF " << c.fvf);
    std::vector<uint32_t> words;
    for (int t = 0; t < 2; ++t)
      for (int v = 0; v < 3; ++v) {
        const float* p = screen[t == 0 ? v : 2 - v];
        std::vector<float> position = {p[0], p[1], 0.5f, 1.0f};
        if (!c.pretransformed)
          position = {p[0] / 32 - 1, 1 - p[1] / 16, 0.5f};
        for (float f : position) {
          uint32_t word;
          if (c.fixed)
            word = static_cast<uint32_t>(static_cast<int32_t>(f * 65536.0f));
          else
            memcpy(&word, &f, 4);
          words.push_back(word);
        }
      }
    PdHandle buffer = NewVertexBuffer(c.fvf, 4 * words.size());
    Fill(buffer, words.data(), 4 * words.size());
    Run(CommandBuffer().StreamSource(0, buffer));
    EXPECT_TRUE(Contains(Logged(Draw(4, 0, 1)), "glDrawElements(1, 6, 0x1403, NULL)"));
    for (const std::string& call : Logged(Draw(4, 3, 1)))
      EXPECT_NE(call.rfind("glDrawElements", 0), 0u) << "the reversed triangle goes";
    Run(CommandBuffer().StreamSource(0, nullptr));
    Destroy(buffer);
  }
  Run(CommandBuffer().RenderState(7, 1).RenderState(0, 3));
}

// A new context's transforms are the identity and its viewport the whole target: once
// pretransformed vertices go, GL has the depth-range projection and the target's
// viewport, and software processing maps positions through the same.
TEST_F(DrawTest, NewContextStartsFromIdentityTransformsAndTheWholeTarget) {
  PdHandle device = NewContext(1);
  PdHandle screen = ScreenVertices({{0, 0}, {1, 0}, {0, 1}});
  PdHandle world = NewVertexBuffer(kFvfXyz, 36);
  const float origin[3] = {0.0f, 0.0f, 0.5f};
  Fill(world, origin, sizeof origin);
  PdHandle processed = NewVertexBuffer(kFvfPretransformedDiffuse, 20);
  CommandBuffer c;
  c.RenderTarget(back, nullptr).StreamSource(0, screen).StreamSource(0, world);
  c.Record(15, 1).U32(0).U32(0).U32(1).Handle(processed).U32(0);
  ASSERT_EQ(Run(c, device), S_OK);
  const std::vector<GLfloat> depthRange = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), depthRange);
  EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), std::vector<GLfloat>(kIdentity, kIdentity + 16));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 64, 32}));
  float out[4];
  ReadBack(processed, out, sizeof out);
  EXPECT_EQ(out[0], 32.0f);
  EXPECT_EQ(out[1], 16.0f);
  EXPECT_EQ(out[2], 0.5f);
  EXPECT_EQ(out[3], 1.0f);
  Run(CommandBuffer().StreamSource(0, nullptr), device);
  PdDestroyContextBlock destroy = {device, E_FAIL};
  table.destroyContext(&destroy);
  for (PdHandle buffer : {processed, world, screen})
    Destroy(buffer);
}

// GL counts viewport rows from the bottom: the target's height less the viewport's
// bottom edge. A viewport for which that does not fit a 32-bit integer is refused and
// the one before stays in force.
TEST_F(DrawTest, ViewportsGlCannotTakeAreRefused) {
  auto viewportItem = [](int32_t x, int32_t y, int32_t w, int32_t h) {
    CommandBuffer c;
    c.Record(8, 1).U32(x).U32(y).U32(w).U32(h).F32(0).F32(1);
    return c;
  };
  auto viewportX = [] {
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[0];
  };
  Run(viewportItem(1, 1, 30, 20));
  const struct {
    int32_t y, height;
    bool taken;
  } cases[] = {{INT32_MIN, 0, false},
               {INT32_MAX, 100, false},
               {INT32_MIN + 40, INT32_MAX, true},  // 32 + 2^31 - 40 - (2^31 - 1) = -7
               {-1000, 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.height);
    const std::vector<std::string> calls = Logged(viewportItem(2, c.y, 10, c.height));
    bool applied = false;
    for (const std::string& call : calls)
      applied = applied || call.rfind("glViewport", 0) == 0;
    EXPECT_EQ(applied, c.taken);
    EXPECT_EQ(viewportX(), c.taken ? 2 : 1);
    Run(viewportItem(1, 1, 30, 20));
  }
  Run(viewportItem(0, 0, 64, 32));
}

// Emulated lists hold 16-bit vertex numbers: a draw that would need a larger one is
// refused instead of drawing other vertices.
TEST_F(DrawTest, EmulatedListsRefuseVertexNumbersAbove65535) {
  PdHandle buffer = NewVertexBuffer(kFvfPretransformedDiffuse, 20 * 70000);
  ASSERT_NE(buffer, nullptr);
  Run(CommandBuffer().StreamSource(0, buffer).RenderState(0, 2).RenderState(7, 1));
  EXPECT_TRUE(Contains(Logged(Draw(4, 65533, 1)), "glDrawElements(1, 6, 0x1403, NULL)"));
  for (const std::string& call : Logged(Draw(4, 65534, 1)))
    EXPECT_NE(call.rfind("glDrawElements", 0), 0u) << "vertex 65536 has no 16-bit number";
  Run(CommandBuffer().RenderState(0, 1));
  for (const std::string& call : Logged(Draw(5, 69990, 3)))
    EXPECT_NE(call.rfind("glDrawElements", 0), 0u);
  Run(CommandBuffer().RenderState(0, 3).StreamSource(0, nullptr));
  Destroy(buffer);
}

// Every index a draw reads must name a vertex of the stream buffer, whatever the fill
// and cull modes: the triangle (0, 1, 7) of a four-vertex buffer is never drawn.
TEST_F(DrawTest, IndicesAreCheckedAgainstTheVertexCountInEveryMode) {
  PdHandle buffer = ScreenVertices({{8, 4}, {40, 4}, {8, 28}, {60, 30}});
  const struct {
    uint32_t format;
    uint32_t far;
  } indexKinds[] = {{D3DMFMT_INDEX16, 7}, {D3DMFMT_INDEX32, 70004}};  // 70004 narrows to 4468
  const struct {
    uint32_t fill, cull;
    GLenum mode;
  } modes[] = {{3, 1, GL_TRIANGLES}, {2, 1, GL_LINES}, {2, 3, GL_LINES}, {1, 1, GL_POINTS}};
  for (const auto& kind : indexKinds) {
    PdHandle indices = NewIndexBuffer(kind.format, 6 * (kind.format == D3DMFMT_INDEX32 ? 4 : 2));
    if (kind.format == D3DMFMT_INDEX32) {
      const uint32_t order[6] = {0, 1, 2, 0, 1, kind.far};
      Fill(indices, order, sizeof order);
    } else {
      const uint16_t order[6] = {0, 1, 2, 0, 1, static_cast<uint16_t>(kind.far)};
      Fill(indices, order, sizeof order);
    }
    Run(CommandBuffer().StreamSource(0, buffer).Indices(indices));
    for (const auto& m : modes) {
      SCOPED_TRACE(testing::Message()
                   << "index format " << kind.format << ", fill " << m.fill << ", cull " << m.cull);
      Run(CommandBuffer().RenderState(0, m.fill).RenderState(7, m.cull));
      bool drawn = false;
      for (const std::string& call :
           Logged(CommandBuffer().BeginScene().DrawIndexed(4, 4, 0, 1).EndScene()))
        drawn = drawn || call.rfind("glDrawElements(" + std::to_string(m.mode) + ",", 0) == 0;
      EXPECT_TRUE(drawn) << "the first triangle lies inside the buffer";
      for (const std::string& call :
           Logged(CommandBuffer().BeginScene().DrawIndexed(4, 4, 3, 1).EndScene()))
        EXPECT_NE(call.rfind("glDrawElements", 0), 0u);
    }
    Run(CommandBuffer().RenderState(0, 3).RenderState(7, 1).Indices(nullptr));
    Destroy(indices);
  }
  Run(CommandBuffer().StreamSource(0, nullptr));
  Destroy(buffer);
}

// A new back buffer makes a new GL context, which starts from GL's own defaults: before
// the runtime sets any transform, untransformed vertices go through the identity with
// the runtime's depth range, so a triangle in front of the near plane (z < 0) or beyond
// the far plane is clipped and one at z = 0.5 is drawn.
TEST_F(DrawTest, UntransformedDepthFollowsTheRuntimesRangeOnANewBackBuffer) {
  PdHandle device = NewContext(1);
  PdHandle fresh = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, device);
  ASSERT_NE(fresh, nullptr);
  Run(CommandBuffer().RenderTarget(fresh, nullptr).RenderState(7, 1), device);
  const struct {
    float z;
    bool drawn;
  } cases[] = {{0.5f, true}, {-0.5f, false}, {1.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    Run(CommandBuffer().Record(4, 1).U32(1).U32(0xFF000000).F32(1).U32(0).U32(1).Rect(0, 0, 64, 32),
        device);
    const float triangle[9] = {-0.5f, -0.5f, c.z, 0.5f, -0.5f, c.z, 0.0f, 0.5f, c.z};
    PdHandle buffer = NewVertexBuffer(kFvfXyz, sizeof triangle);
    Fill(buffer, triangle, sizeof triangle);
    Run(CommandBuffer().StreamSource(0, buffer), device);
    ASSERT_EQ(Run(Draw(4, 0, 1), device), S_OK);
    EXPECT_EQ(Pixels()[16 * 64 + 32] != 0, c.drawn);
    Run(CommandBuffer().StreamSource(0, nullptr), device);
    Destroy(buffer);
  }
}

}  // namespace
