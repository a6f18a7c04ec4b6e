// Render states as GL ES state of rastercore, read back with glGet* and the
// getters of rastercore's test interface.
#include <math.h>

#include "drivertestfixture.h"

namespace {

using namespace drivertest;

class RenderStateTest : public DriverTest {};

// Copies the bits instead of converting the number, so a constant can be given by its exact
// pattern.
float FloatOfBits(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// 1/255 as the driver's constant.
const float kInverse255 = FloatOfBits(0x3B808081);

TEST_F(RenderStateTest, SwitchesFollowTheirValue) {
  const struct {
    uint32_t state;
    GLenum capability;
  } switches[] = {{3, GL_ALPHA_TEST}, {11, GL_DITHER},       {12, GL_BLEND},
                  {13, GL_FOG},       {22, GL_STENCIL_TEST}, {42, GL_NORMALIZE}};
  for (const auto& s : switches) {
    // 7 rather than 1 shows that a nonzero value other than 1 also turns the switch on.
    Run(CommandBuffer().RenderState(s.state, 7));
    EXPECT_TRUE(glIsEnabled(s.capability)) << s.state;
    Run(CommandBuffer().RenderState(s.state, 0));
    EXPECT_FALSE(glIsEnabled(s.capability)) << s.state;
  }
}

TEST_F(RenderStateTest, ValuesMapOntoGlEnums) {
  // {state, value, query, expected}; refused and ignored values follow a
  // good one and must leave it.
  const struct {
    // The rows run in order and build on each other. Depth function 9, for example, follows 4 and
    // must still read back GL_LEQUAL, so moving a row can change what it proves.
    uint32_t state, value;
    GLenum query;
    GLint expected;
  } cases[] = {
      {1, 1, GL_SHADE_MODEL, GL_FLAT},
      {1, 3, GL_SHADE_MODEL, GL_FLAT},
      {1, 2, GL_SHADE_MODEL, GL_SMOOTH},
      {2, 0, GL_DEPTH_WRITEMASK, GL_FALSE},
      {2, 9, GL_DEPTH_WRITEMASK, GL_TRUE},
      {8, 4, GL_DEPTH_FUNC, GL_LEQUAL},
      {8, 9, GL_DEPTH_FUNC, GL_LEQUAL},
      {8, 1, GL_DEPTH_FUNC, GL_NEVER},
      {8, 8, GL_DEPTH_FUNC, GL_ALWAYS},
      {23, 3, GL_STENCIL_FAIL, GL_REPLACE},
      {24, 7, GL_STENCIL_PASS_DEPTH_FAIL, GL_INCR_WRAP_OES},
      {25, 6, GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
      {25, 9, GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
      {23, 8, GL_STENCIL_FAIL, GL_DECR_WRAP_OES},
      {29, 0x3C, GL_STENCIL_WRITEMASK, 0x3C},
      {39, 3, GL_FOG_MODE, GL_LINEAR},
      {39, 1, GL_FOG_MODE, GL_EXP},
      {39, 4, GL_FOG_MODE, GL_EXP},
      {39, 2, GL_FOG_MODE, GL_EXP2},
      {7, 3, GL_FRONT_FACE, GL_CW},
  };
  for (const auto& c : cases) {
    Run(CommandBuffer().RenderState(c.state, c.value));
    EXPECT_EQ(Integer(c.query), c.expected) << "state " << c.state << " value " << c.value;
  }
}

TEST_F(RenderStateTest, BlendFactorsKeepTheOtherStoredFactor) {
  // A fresh context's destination factor is 0, which maps to GL_ONE.
  PdHandle fresh = NewContext(1);
  // glBlendFunc takes both factors at once, so setting the source alone makes the driver supply
  // the destination from what it has stored.
  Run(CommandBuffer().RenderState(5, 5), fresh);
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
  // Now the roles are swapped: the source factor set by the previous command must be sent again
  // unchanged.
  Run(CommandBuffer().RenderState(6, 6), fresh);
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  // Source values 5 and 6 are missing here because 5 was checked above and 6 was tried there as a
  // destination factor.
  const struct {
    uint32_t value;
    GLenum factor;
  } factors[] = {{1, GL_ZERO},
                 {2, GL_ONE},
                 {3, GL_SRC_COLOR},
                 {4, GL_ONE_MINUS_SRC_COLOR},
                 {7, GL_DST_ALPHA},
                 {8, GL_ONE_MINUS_DST_ALPHA},
                 {9, GL_DST_COLOR},
                 {10, GL_ONE_MINUS_DST_COLOR},
                 {11, GL_SRC_ALPHA_SATURATE},
                 {12, GL_ONE}};
  for (const auto& f : factors) {
    Run(CommandBuffer().RenderState(5, f.value), fresh);
    EXPECT_EQ(Integer(GL_BLEND_SRC), static_cast<GLint>(f.factor)) << f.value;
  }
  PdDestroyContextBlock destroy = {fresh, E_FAIL};
  table.destroyContext(&destroy);
}

TEST_F(RenderStateTest, AlphaReferenceAndFunction) {
  std::vector<std::string> calls =
      Logged(CommandBuffer().RenderState(10, 8).RenderState(9, 255).RenderState(10, 12));
  // Stops the test before entry 1 of the log is read if the second call was never made.
  ASSERT_GE(rcCallLogCount(), 2);
  EXPECT_EQ(rcCallLogName(1), std::string("glAlphaFunc"));
  EXPECT_EQ(rcCallLogArg(1, 0), GL_ALWAYS);
  // The expectation repeats the multiplication in float, so the two can be compared exactly
  // instead of within a tolerance.
  EXPECT_EQ(static_cast<float>(rcCallLogFloatArg(1, 1)), 255.0f * kInverse255);
  EXPECT_EQ(calls.size(), 2u) << "function 12 is ignored";
  EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
}

TEST_F(RenderStateTest, StencilFunctionUsesTheStoredValues) {
  // glStencilFunc takes function, reference and mask together. Three separate states therefore
  // have to end up in one consistent call, whichever of them arrives last.
  Run(CommandBuffer().RenderState(26, 3).RenderState(27, 5).RenderState(28, 0xFF));
  EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
  EXPECT_EQ(Integer(GL_STENCIL_REF), 5);
  EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 0xFF);
  // The refused function must not hold back the new reference, which goes out with the stored
  // GL_EQUAL.
  Run(CommandBuffer().RenderState(26, 0).RenderState(27, 2));
  EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL) << "function 0 is ignored";
  EXPECT_EQ(Integer(GL_STENCIL_REF), 2);
}

TEST_F(RenderStateTest, FogValuesAndColour) {
  Run(CommandBuffer()
          .RenderStateFloat(17, 2.5f)
          .RenderStateFloat(18, 40.0f)
          .RenderStateFloat(19, 0.25f)
          .RenderState(15, 0x80FF4020)
          .RenderState(39, 3));
  GLfloat value = 0;
  glGetFloatv(GL_FOG_START, &value);
  EXPECT_EQ(value, 2.5f) << "the fog mode leaves the fog start";
  glGetFloatv(GL_FOG_END, &value);
  EXPECT_EQ(value, 40.0f);
  glGetFloatv(GL_FOG_DENSITY, &value);
  EXPECT_EQ(value, 0.25f);
  GLfloat color[4];
  // The colour 0x80FF4020 is alpha 0x80 = 128, red 0xFF, green 0x40 = 64 and blue 0x20 = 32, while
  // GL returns red first and alpha last.
  glGetFloatv(GL_FOG_COLOR, color);
  EXPECT_NEAR(color[0], 1.0f, 1e-6);
  EXPECT_NEAR(color[1], 64 / 255.0f, 1e-6);
  EXPECT_NEAR(color[2], 32 / 255.0f, 1e-6);
  EXPECT_NEAR(color[3], 128 / 255.0f, 1e-6);
  // Mode 0 passes the value 0x802 on.
  std::vector<std::string> calls = Logged(CommandBuffer().RenderState(39, 0));
  EXPECT_TRUE(Contains(calls, "glFogx(0xB65, 0x802)"));
}

TEST_F(RenderStateTest, DepthBiasSwitchesPolygonOffset) {
  // State 20 ends up in the units, scaled by ten (0.5 gives 5.0), and state 49 in the factor.
  Run(CommandBuffer().RenderStateFloat(49, 0.0f).RenderStateFloat(20, 0.5f));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  // Both start at values other than the expected ones, so a query that writes nothing would be
  // noticed.
  GLfloat units = 0, factor = 1;
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  EXPECT_EQ(units, 5.0f);
  EXPECT_EQ(factor, 0.0f);
  // The bias is zero now, but the nonzero factor alone has to keep the offset enabled.
  Run(CommandBuffer().RenderStateFloat(20, 0.0f).RenderStateFloat(49, 1.5f));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  EXPECT_EQ(factor, 1.5f);
  // With both values at zero the offset is switched off.
  Run(CommandBuffer().RenderStateFloat(49, 0.0f));
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(RenderStateTest, CullModeSwitchesCulling) {
  Run(CommandBuffer().RenderState(7, 2));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  Run(CommandBuffer().RenderState(7, 4));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "mode 4 is refused";
  // Mode 1 comes last, while culling is still on, so the disabled state can only come from this
  // command.
  Run(CommandBuffer().RenderState(7, 1));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(RenderStateTest, ColourWriteMask) {
  // Bits 0 to 3 stand for red, green, blue and alpha: 5 = 1 + 4 writes red and blue. 16 is out of
  // range and must leave the mask of the row before it, 10.
  const struct {
    uint32_t value;
    GLboolean rgba[4];
  } cases[] = {{5, {1, 0, 1, 0}},
               {0, {0, 0, 0, 0}},
               {15, {1, 1, 1, 1}},
               {10, {0, 1, 0, 1}},
               {16, {0, 1, 0, 1}}};
  for (const auto& c : cases) {
    Run(CommandBuffer().RenderState(46, c.value));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(mask[i], c.rgba[i]) << c.value << " channel " << i;
  }
  // Gives all four channels back before the test ends.
  Run(CommandBuffer().RenderState(46, 15));
}

TEST_F(RenderStateTest, TextureFactorReachesBothUnits) {
  Run(CommandBuffer().StageState(1, 21, 0));  // selects unit 1
  Run(CommandBuffer().RenderState(30, 0xFF000080));
  // The factor 0xFF000080 has blue 128 and alpha 255. It must be found in the environment colour
  // of both units, although just one was active when it was set.
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
    glActiveTexture(unit);
    GLfloat color[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_NEAR(color[2], 128 / 255.0f, 1e-6);
    EXPECT_EQ(color[3], 1.0f);
  }
  // Unit 1 is made active by hand, so finding unit 0 active afterwards shows that the state for
  // stage 0 selected its own unit.
  glActiveTexture(GL_TEXTURE1);
  Run(CommandBuffer().StageState(0, 21, 0));
  EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

TEST_F(RenderStateTest, AmbientBlendEquationAndPrivateEntries) {
  // 0x40FF8000 is alpha 64, red 255, green 128 and blue 0.
  Run(CommandBuffer().RenderState(38, 0x40FF8000));
  GLfloat ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_EQ(ambient[0], 1.0f);
  EXPECT_NEAR(ambient[1], 128 / 255.0f, 1e-6);
  EXPECT_EQ(ambient[2], 0.0f);
  EXPECT_NEAR(ambient[3], 64 / 255.0f, 1e-6);

  // Three requests give two calls, subtract (0x800A) and then add (0x8006), so one of the values
  // is ignored without a call.
  std::vector<std::string> calls =
      Logged(CommandBuffer().RenderState(47, 2).RenderState(47, 4).RenderState(47, 1));
  EXPECT_EQ(calls,
            (std::vector<std::string>{"glBlendEquationEXT(0x800A)", "glBlendEquationEXT(0x8006)"}));

  Run(CommandBuffer()
          .RenderState(14, 1)
          .RenderState(40, 1)
          .RenderState(41, 0x101)
          .RenderState(43, 2)
          .RenderState(44, 0)
          .RenderState(45, 1));
  // These states have no query in standard GL ES, so they are read through rastercore's test
  // interface.
  rcLightingExtras extras;
  ASSERT_TRUE(rcGetLightingExtras(&extras));
  EXPECT_EQ(extras.specularEnable, 1);
  EXPECT_EQ(extras.colorVertex, 1);
  EXPECT_EQ(extras.localViewer, 1) << "only the low byte counts";
  EXPECT_EQ(extras.diffuseMaterialSource, 2);
  EXPECT_EQ(extras.specularMaterialSource, 0);
  EXPECT_EQ(extras.ambientMaterialSource, 1);
  Run(CommandBuffer().RenderState(40, 0));
}

TEST_F(RenderStateTest, PrivateTextureParameterOnItsUnit) {
  // 0x84C1 and 0x84C0 are texture units 1 and 0: the parameter is written on unit 1, and the unit
  // active before is selected again.
  std::vector<std::string> calls = Logged(CommandBuffer().RenderState(33, 3));
  EXPECT_EQ(calls, (std::vector<std::string>{"glActiveTexture(0x84C1)",
                                             "glTexParameteri(0xDE1, 0x2804, 3)",
                                             "glActiveTexture(0x84C0)"}));
}

TEST_F(RenderStateTest, DepthTestNeedsADepthStencilSurface) {
  // Turned off by hand first, so the check below tests the refused command and not a state left
  // from earlier.
  glDisable(GL_DEPTH_TEST);
  Run(CommandBuffer().RenderTarget(back, nullptr).RenderState(48, 1));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  PdHandle depth = NewSurface(PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 64, 32);
  ASSERT_NE(depth, nullptr);
  Run(CommandBuffer().RenderTarget(back, depth).RenderState(48, 1));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // Neither value turns the test off again.
  Run(CommandBuffer().RenderState(48, 2).RenderState(48, 3));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // The depth surface is taken off the target before it is destroyed, and the depth test goes off
  // with it.
  Run(CommandBuffer().RenderState(48, 0).RenderTarget(back, nullptr));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  Destroy(depth);
}

}  // namespace
