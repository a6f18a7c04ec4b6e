// Texture stages: combiner settings, texturing on and off, sampler state of
// bound textures and texture-coordinate routing, read back from GL.
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

// The values are the state numbers that go into a command, so they are written out: the numbering
// has gaps, and a name added here needs its real number, not the next free one.
enum StageState : uint16_t {
  kTexture = 0,
  kColorOp = 1,
  kColorArg1 = 2,
  kColorArg2 = 3,
  kAlphaOp = 4,
  kAlphaArg1 = 5,
  kAlphaArg2 = 6,
  kCoordIndex = 7,
  kAddressU = 8,
  kAddressV = 9,
  kMagFilter = 11,
  kMinFilter = 12,
  kMipFilter = 13,
  kColorArg0 = 19,
};

// The low bits pick the source. The tests add 0x10 to complement it and 0x20 to read its alpha, so
// kDiffuse | 0x30 is one minus the diffuse alpha.
enum Argument : uint32_t { kDiffuse = 0, kCurrent = 1, kTextureArg = 2, kFactor = 3 };

// Gives each test its own context and a 4 by 4 texture that starts out bound to no stage. The
// helpers read GL itself, so the checks see what a command did to GL and not what the driver
// remembers.
class TextureStageTest : public DriverTest {
 protected:
  void SetUp() override {
    stageContext = NewContext(1);
    texture = NewSurface(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 4, 4);
    ASSERT_NE(texture, nullptr);
  }
  void TearDown() override {
    Destroy(texture);
    PdDestroyContextBlock destroy = {stageContext, E_FAIL};
    table.destroyContext(&destroy);
    // Env and Parameter read whichever unit is active, and a test may leave another one selected.
    glActiveTexture(GL_TEXTURE0);
  }
  HRESULT Stage(const CommandBuffer& commands) { return Run(commands, stageContext); }
  // Reads the active texture unit, so a test that looks at stage 1 has to select GL_TEXTURE1
  // first.
  static GLint Env(GLenum name) {
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
  }
  static GLfloat EnvFloat(GLenum name) {
    GLfloat value = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, name, &value);
    return value;
  }
  // Reads the texture object bound to the active unit. Sampler parameters belong to that object in
  // GL, not to the unit.
  static GLint Parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }

  PdHandle stageContext = nullptr;
  PdHandle texture = nullptr;
};

TEST_F(TextureStageTest, ModulateNeedsATextureToSample) {
  Stage(CommandBuffer()
            .StageState(0, kColorArg1, kTextureArg)
            .StageState(0, kColorArg2, kDiffuse)
            .StageState(0, kColorOp, 4));
  // Argument 1 names the texture and the combiner is set up for it below, but texturing stays off
  // until the stage has a texture.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "no texture was ever set on the stage";
  EXPECT_EQ(Env(GL_TEXTURE_ENV_MODE), GL_COMBINE);
  EXPECT_EQ(Env(GL_COMBINE_RGB), GL_MODULATE);
  EXPECT_EQ(EnvFloat(GL_RGB_SCALE), 1.0f);
  EXPECT_EQ(Env(GL_SRC0_RGB), GL_TEXTURE);
  EXPECT_EQ(Env(GL_SRC1_RGB), GL_PRIMARY_COLOR);
  EXPECT_EQ(Env(GL_OPERAND0_RGB), GL_SRC_COLOR);

  // The texture handle travels as the state's value, like any other stage state.
  Stage(CommandBuffer().StageState(0, kTexture, reinterpret_cast<uintptr_t>(texture)));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_NE(Integer(GL_TEXTURE_BINDING_2D), 0);

  // Both operations disabled turn texturing off, texture or not.
  Stage(CommandBuffer().StageState(0, kColorOp, 1).StageState(0, kAlphaOp, 1));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(Env(GL_COMBINE_RGB), GL_REPLACE);
  // Stage 0 has no stage before it, so sources that would read the previous result read the
  // primary colour.
  EXPECT_EQ(Env(GL_SRC2_RGB), GL_PRIMARY_COLOR);
  EXPECT_EQ(Env(GL_SRC1_ALPHA), GL_PRIMARY_COLOR);

  // A resource that is no texture level is refused.
  std::vector<std::string> calls;
  // The buffer is created and destroyed outside the logged stretch, so the count covers the
  // refused command alone.
  PdHandle buffer = NewVertexBuffer(0x40, 64);
  rcCallLogClear();
  rcCallLogEnable(1);
  Stage(CommandBuffer().StageState(0, kTexture, reinterpret_cast<uintptr_t>(buffer)));
  rcCallLogEnable(0);
  EXPECT_EQ(rcCallLogCount(), 0);
  Destroy(buffer);
}

// Operation 3 selects argument 2. GL_REPLACE reads only source 0, so the argument has to move
// there while this operation is set.
TEST_F(TextureStageTest, SelectArgumentTwoRoutesItToSourceZero) {
  Stage(CommandBuffer().StageState(0, kColorArg2, kFactor));
  EXPECT_EQ(Env(GL_SRC1_RGB), GL_CONSTANT);
  Stage(CommandBuffer().StageState(0, kColorOp, 3));
  EXPECT_EQ(Env(GL_SRC0_RGB), GL_CONSTANT);
  // Operation 3 is still set, so the new argument 2 goes to source 0 with its complement. Source 1
  // keeps the constant from the first command.
  Stage(CommandBuffer().StageState(0, kColorArg2, kTextureArg | 0x10));
  EXPECT_EQ(Env(GL_SRC0_RGB), GL_TEXTURE);
  EXPECT_EQ(Env(GL_OPERAND0_RGB), GL_ONE_MINUS_SRC_COLOR);
  EXPECT_EQ(Env(GL_SRC1_RGB), GL_CONSTANT);
  // Another operation routes argument 2 to source 1 again.
  Stage(CommandBuffer().StageState(0, kColorOp, 7).StageState(0, kColorArg2, kDiffuse | 0x30));
  EXPECT_EQ(Env(GL_SRC1_RGB), GL_PRIMARY_COLOR);
  EXPECT_EQ(Env(GL_OPERAND1_RGB), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(Env(GL_COMBINE_RGB), GL_ADD);
}

// An alpha combiner can read nothing but alpha, so 0x20 changes nothing here and only 0x10 selects
// the other operand.
TEST_F(TextureStageTest, AlphaArgumentsReadAlpha) {
  const struct {
    uint32_t argument;
    GLint operand;
  } cases[] = {{kTextureArg, GL_SRC_ALPHA},
               {kTextureArg | 0x10, GL_ONE_MINUS_SRC_ALPHA},
               {kTextureArg | 0x20, GL_SRC_ALPHA},
               {kTextureArg | 0x30, GL_ONE_MINUS_SRC_ALPHA}};
  for (const auto& c : cases) {
    // Writes the opposite complement first, so the operand checked must come from the second
    // write. For 0x12 this sends 0x02, which gives GL_SRC_ALPHA, and then 0x12 must turn it into
    // GL_ONE_MINUS_SRC_ALPHA.
    Stage(CommandBuffer().StageState(0, kAlphaArg1, 0x10 ^ c.argument));
    Stage(CommandBuffer().StageState(0, kAlphaArg1, c.argument));
    EXPECT_EQ(Env(GL_SRC0_ALPHA), GL_TEXTURE);
    EXPECT_EQ(Env(GL_OPERAND0_ALPHA), c.operand) << c.argument;
  }
}

TEST_F(TextureStageTest, ColourAndAlphaOperations) {
  const struct {
    uint32_t op;
    GLint combine;
    float scale;
  } colour[] = {{2, GL_REPLACE, 1},     {5, GL_MODULATE, 2},   {6, GL_MODULATE, 4},
                {8, GL_ADD_SIGNED, 1},  {9, GL_ADD_SIGNED, 2}, {10, GL_SUBTRACT, 1},
                {26, GL_INTERPOLATE, 1}};
  for (const auto& c : colour) {
    // Operation 4 is modulate at scale 1, so each row starts from the same state and a scale left
    // by the row before can't pass. Operations 5 and 6 keep the combiner and change only the
    // scale.
    Stage(CommandBuffer().StageState(0, kColorOp, 4).StageState(0, kColorOp, c.op));
    EXPECT_EQ(Env(GL_COMBINE_RGB), c.combine) << c.op;
    EXPECT_EQ(EnvFloat(GL_RGB_SCALE), c.scale) << c.op;
  }
  // These operations interpolate with an alpha as the weight, and differ only in where source 2
  // takes it from.
  const struct {
    uint32_t op;
    GLint source2;
  } blends[] = {{12, GL_PRIMARY_COLOR}, {13, GL_TEXTURE}, {14, GL_CONSTANT}};
  for (const auto& b : blends) {
    Stage(CommandBuffer().StageState(0, kColorOp, b.op).StageState(0, kAlphaOp, b.op));
    EXPECT_EQ(Env(GL_COMBINE_RGB), GL_INTERPOLATE) << b.op;
    EXPECT_EQ(Env(GL_SRC2_RGB), b.source2) << b.op;
    EXPECT_EQ(Env(GL_OPERAND2_RGB), GL_SRC_ALPHA) << b.op;
    EXPECT_EQ(Env(GL_COMBINE_ALPHA), GL_INTERPOLATE) << b.op;
    EXPECT_EQ(Env(GL_SRC2_ALPHA), b.source2) << b.op;
  }
  Stage(CommandBuffer().StageState(0, kAlphaOp, 16));
  // On unit 0 GL defines the previous source as the primary colour.
  EXPECT_EQ(Env(GL_SRC2_ALPHA), GL_PREVIOUS);
  // Also sets up the next check: modulate is the alpha combiner that must survive operation 24.
  Stage(CommandBuffer().StageState(0, kAlphaOp, 6));
  EXPECT_EQ(Env(GL_COMBINE_ALPHA), GL_MODULATE);
  EXPECT_EQ(EnvFloat(GL_ALPHA_SCALE), 4.0f);
  Stage(CommandBuffer().StageState(0, kAlphaOp, 24));
  // Set as the alpha operation, 24 still changes the colour combiner, because GL_DOT3_RGBA writes
  // the dot product to alpha as well.
  EXPECT_EQ(Env(GL_COMBINE_RGB), GL_DOT3_RGBA);
  // GL takes no dot product as the alpha combiner and keeps the last one.
  EXPECT_EQ(Env(GL_COMBINE_ALPHA), GL_MODULATE);

  // Stage 1 takes the previous stage's result where stage 0 takes the diffuse colour.
  Stage(CommandBuffer().StageState(1, kColorArg1, kCurrent).StageState(1, kColorOp, 1));
  glActiveTexture(GL_TEXTURE1);
  EXPECT_EQ(Env(GL_SRC0_RGB), GL_PREVIOUS);
  EXPECT_EQ(Env(GL_SRC2_RGB), GL_PREVIOUS);
  // Unit 1 is still active when this is sent, yet the change is looked for on unit 0.
  Stage(CommandBuffer().StageState(0, kColorArg1, kCurrent));
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(Env(GL_SRC0_RGB), GL_PRIMARY_COLOR);
}

TEST_F(TextureStageTest, RefusedItemsMakeNoCall) {
  rcCallLogClear();
  rcCallLogEnable(1);
  // One item names stage 2 and the other state 22. Neither may reach GL, not even to select a
  // unit.
  Stage(CommandBuffer().StageState(2, kColorOp, 4).StageState(0, 22, 1));
  rcCallLogEnable(0);
  EXPECT_EQ(rcCallLogCount(), 0);
}

TEST_F(TextureStageTest, SamplerStateFollowsTheStageOntoItsTexture) {
  // The sampler states come before the texture, so they must be kept with the stage and applied
  // when the texture is bound.
  Stage(CommandBuffer()
            .StageState(0, kAddressU, 3)
            .StageState(0, kAddressV, 2)
            .StageState(0, kMagFilter, 1)
            .StageState(0, kMinFilter, 2)
            .StageState(0, kMipFilter, 2)
            .StageState(0, kTexture, reinterpret_cast<uintptr_t>(texture)));
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT_OES);
  EXPECT_EQ(Parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  // GL holds the minify and mip filters in one parameter, so a change to either one rebuilds it
  // from both: 2 with mip 2 gives this value, and mip 0 below leaves plain GL_LINEAR.
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  Stage(CommandBuffer().StageState(0, kMipFilter, 0));
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  Stage(CommandBuffer().StageState(0, kMipFilter, 1).StageState(0, kMinFilter, 1));
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
  // With the texture already bound, a change reaches it at once.
  Stage(CommandBuffer().StageState(0, kAddressU, 1));
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);

  // Unbinding keeps the stage's texture for the enable rule.
  Stage(CommandBuffer()
            .StageState(0, kTexture, 0)
            .StageState(0, kColorArg1, kTextureArg)
            .StageState(0, kColorOp, 2));
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TextureStageTest, CoordinateIndexAndGeneration) {
  // Two coordinate sets of two floats after a float position: set 1 is at byte 20.
  PdHandle vertices = NewVertexBuffer(0x200, 28 * 3);
  // A vertex is 12 bytes of position and two sets of 8, so 28 in all, and set 1 starts at 12 + 8 =
  // 20.
  ASSERT_NE(vertices, nullptr);
  Stage(CommandBuffer().StageState(0, kCoordIndex, 1).StreamSource(0, vertices));
  // Array pointers are kept per client unit, which glActiveTexture does not select.
  glClientActiveTexture(GL_TEXTURE0);
  void* pointer = nullptr;
  glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
  // The pointer is a byte offset into the buffer, not an address.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 20u);

  std::vector<std::string> calls;
  rcCallLogClear();
  rcCallLogEnable(1);
  // The upper half of the value picks a generation mode and the lower half a coordinate set. Mode
  // 1 generates from normals.
  Stage(CommandBuffer().StageState(0, kCoordIndex, 0x10000));
  rcCallLogEnable(0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_STR_OES));
  bool generated = false;
  // Looks for the mode in the logged calls. Argument 0, the coordinate, is not compared.
  for (int i = 0; i < rcCallLogCount(); ++i)
    generated = generated || (std::string(rcCallLogName(i)) == "glTexGeni" &&
                              rcCallLogArg(i, 1) == GL_TEXTURE_GEN_MODE_OES &&
                              rcCallLogArg(i, 2) == GL_NORMAL_MAP_OES);
  EXPECT_TRUE(generated);
  Stage(CommandBuffer().StageState(0, kCoordIndex, 0));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_STR_OES));
  // Takes the buffer off the stream before destroying it.
  Stage(CommandBuffer().StreamSource(0, nullptr));
  Destroy(vertices);
}

TEST_F(TextureStageTest, CameraSpacePositionsPutTheModelViewIntoTheTextureMatrix) {
  // Texture matrix: scale x by 2. View: identity; world: translate x by 3.
  const float scale[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Translation sits in elements 12 to 14, which is where GL's column order keeps it, so m[12]
  // below is the x offset.
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  Stage(CommandBuffer().Transform(1, identity).Transform(0, translate).Transform(3, scale));
  GLfloat m[16];
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  // Without generation the texture matrix is the scale alone, and the world translation must not
  // show.
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[12], 0.0f);

  // Generation 2 takes camera-space positions: texture = scale x translate,
  // whose x offset is 2 x 3.
  Stage(CommandBuffer().StageState(0, kCoordIndex, 0x20000));
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[0], 2.0f);
  // The order of the product matters: translate x scale would give an offset of 3.
  EXPECT_EQ(m[12], 6.0f);
  // Positions go through the texture matrix, so GL's own generation stays off.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_STR_OES));
  Stage(CommandBuffer().StageState(0, kCoordIndex, 0));
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[12], 0.0f);
  glMatrixMode(GL_MODELVIEW);
}

// Argument value 4 names no source. It sits in argument 0, which modulate does not read, and in
// both alpha arguments, which a disabled operation ignores.
TEST_F(TextureStageTest, ValidationLooksOnlyAtTheArgumentsAnOperationReads) {
  PdHandle vertices = NewVertexBuffer(0x40, 64);
  Stage(CommandBuffer()
            .StreamSource(0, vertices)
            .StageState(0, kColorArg1, kTextureArg)
            .StageState(0, kColorArg2, kDiffuse)
            .StageState(0, kColorArg0, 4)
            .StageState(0, kColorOp, 4)
            .StageState(0, kAlphaArg1, 4)
            .StageState(0, kAlphaArg2, 4)
            .StageState(0, kAlphaOp, 1));
  // The result starts as a failure, so S_OK must come from the call.
  PdValidateDeviceBlock block = {stageContext, 0, E_FAIL};
  table.validateDevice(&block);
  EXPECT_EQ(block.result, S_OK);
  EXPECT_EQ(block.passes, 1u);
  // Interpolate reads argument 0 too.
  Stage(CommandBuffer().StageState(0, kColorOp, 26));
  // The block is reused and still holds S_OK, so the call must overwrite it.
  table.validateDevice(&block);
  EXPECT_EQ(block.result, RESULT_INVALID_CALL);
  Stage(CommandBuffer().StreamSource(0, nullptr));
  Destroy(vertices);
}

}  // namespace
