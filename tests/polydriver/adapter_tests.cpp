// The adapter, surfaces, textures and buffers, driven like the runtime
// through the entry table, and checked through the data blocks, the GL state,
// the pixels read back and rastercore's call log.
#include <gtest/gtest.h>
#include <rastercore/private.h>
#include <rastercore/testing.h>
#include <string.h>

#include <string>
#include <vector>

#include "adapter.h"
#include "drivertestfixture.h"
#include "texture.h"
#include "vertexbuffer.h"

namespace {

using namespace polydriver;

// The fixture's device context with its 64 x 32 back buffer is current.
class AdapterTest : public drivertest::DriverTest {
 protected:
  static PdCreateSurfaceBlock Block(PdWord type, PdWord format, PdWord usage, PdWord width,
                                    PdWord height) {
    return drivertest::SurfaceRequest(type, format, usage, width, height);
  }

  // One level of a chain, created like the runtime does.
  static PdCreateSurfaceBlock TextureBlock(PdWord level, PdWord levelCount, PdWord width,
                                           PdWord height) {
    PdCreateSurfaceBlock block = Block(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, width, height);
    block.level = level;
    block.levelCount = levelCount;
    return block;
  }

  // Takes the request by value and returns the copy the driver filled in, with result, resource,
  // sizes and format. The caller's request stays untouched and can be submitted again. A resource
  // that comes back belongs to the test, which has to destroy it.
  static PdCreateSurfaceBlock Create(PdCreateSurfaceBlock block) {
    table.createSurface(&block);
    return block;
  }

  // Locks a buffer by byte offset, where surfaces are locked by rectangle. The block is cleared
  // first so that no other field carries stray values, and the result is preset to failure so that
  // a call that writes nothing cannot pass for a success.
  static PdLockSurfaceBlock LockAt(PdHandle resource, PdWord offset) {
    PdLockSurfaceBlock block;
    memset(&block, 0, sizeof block);
    block.area.offset = offset;
    block.resource = resource;
    block.result = E_FAIL;
    table.lockSurface(&block);
    return block;
  }
};

// The query runs twice on one block. With null pointers it reports just the counts, and once the
// pointers are set it also fills the arrays, which the caller must have sized from those counts.
// The entry itself returns 1; success or failure is in the block's result.
TEST_F(AdapterTest, InformationWithNullBuffersThenCopies) {
  PdAdapterInfoBlock info;
  memset(&info, 0, sizeof info);
  info.result = E_FAIL;
  EXPECT_EQ(table.getAdapterInfo(&info), 1u);
  EXPECT_EQ(info.result, S_OK);
  EXPECT_EQ(info.modeCount, 1u);
  EXPECT_EQ(info.formatCount, 7u);
  EXPECT_EQ(info.firstListCount, 1u);
  EXPECT_EQ(info.secondListCount, 1u);
  EXPECT_EQ(info.byteBlockLength, 0u);
  EXPECT_EQ(info.currentMode, 0u);

  PdAdapterCaps caps;
  PdDisplayMode mode;
  // Room for the seven formats the first call counted.
  PdSurfaceFormatEntry formats[7];
  // The starting values 99 and 0xEE differ from the expected zeros, so the checks show that the
  // buffers were really written.
  uint32_t first = 99, second = 99;
  std::vector<uint8_t> identifier(PD_ADAPTER_IDENTIFIER_BYTES, 0xEE);
  info.identifier = identifier.data();
  info.caps = &caps;
  info.modes = &mode;
  info.formats = formats;
  info.firstList = &first;
  info.secondList = &second;
  table.getAdapterInfo(&info);
  for (uint8_t byte : identifier)
    ASSERT_EQ(byte, 0);
  struct Word {
    int index;
    uint32_t value;
  };
  // Selected capability words, each given by index and value; the index is printed when one
  // differs.
  const Word words[] = {{2, 0x80000001},  {3, 0x1009080C},  {4, 0x00042BEA}, {6, 0x00280081},
                        {13, 0x4007},     {14, 0x03030300}, {16, 23},        {24, 0xFFFFF800},
                        {25, 0xFFFFF800}, {31, 0x02803BFE}, {32, 2},         {36, 0x8000},
                        {37, 0xFFFF},     {38, 0}};
  for (const Word& w : words)
    EXPECT_EQ(caps.words[w.index], w.value) << w.index;
  EXPECT_EQ(mode.width, 240u);
  EXPECT_EQ(mode.height, 320u);
  EXPECT_EQ(mode.refreshRate, 0u);
  EXPECT_EQ(mode.format, 4u);
  // Rows hold format, resource type mask and usage mask. Their order matters, because format 4
  // appears twice and the support lookup lets the later row win.
  const uint32_t expected[7][3] = {{4, 10, 8}, {4, 50, 1}, {7, 10, 8}, {6, 10, 8},
                                   {2, 10, 8}, {1, 10, 8}, {24, 4, 0}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(formats[i].format, expected[i][0]) << i;
    EXPECT_EQ(formats[i].resourceTypeMask, expected[i][1]) << i;
    EXPECT_EQ(formats[i].usageMask, expected[i][2]) << i;
  }
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
}

// Bit t of a row's type mask admits resource type t, and the usage must fit inside the usage mask
// of the last row that matches. For format 4, mask 10 admits types 1 and 3, and mask 50 admits 1,
// 4 and 5. Type 1 therefore falls to the second row, whose usage mask 1 refuses usage 8, while
// type 3 falls to the first and accepts it. Usage 9 fails there because bit 0 is not in 8.
TEST_F(AdapterTest, FormatSupportFollowsTheLastMatchingEntry) {
  struct Case {
    uint32_t format, usage, type;
    bool supported;
  };
  const Case cases[] = {
      {4, 8, 1, false}, {4, 8, 3, true},  {4, 1, 1, true},  {4, 1, 5, true},   {4, 0, 4, true},
      {7, 8, 1, true},  {7, 1, 1, false}, {24, 0, 2, true}, {24, 0, 1, false}, {2, 8, 3, true},
      {3, 0, 1, false}, {4, 9, 3, false}, {1, 0, 5, false}, {99, 0, 1, false},
  };
  Adapter* adapter = TheAdapter();
  ASSERT_NE(adapter, nullptr);
  for (const Case& c : cases)
    EXPECT_EQ(adapter->IsFormatSupported(c.format, c.usage, c.type), c.supported)
        << c.format << " " << c.usage << " " << c.type;
}

TEST_F(AdapterTest, PrimarySurfaceIsSharedAndSurvivesDestroy) {
  // The request leaves size and format at zero; the driver fills in those of the screen.
  PdCreateSurfaceBlock primary = Create(Block(PD_RESOURCE_PRIMARY, 0, 0, 0, 0));
  EXPECT_EQ(primary.result, S_OK);
  EXPECT_EQ(primary.resource, TheAdapter()->PrimarySurface());
  EXPECT_EQ(primary.width, 240u);
  EXPECT_EQ(primary.height, 320u);
  EXPECT_EQ(primary.format, 4u);
  Destroy(primary.resource);
  // Destroying the primary surface does not end it: the next request returns the same handle, and
  // it is still the front surface.
  EXPECT_EQ(Create(Block(PD_RESOURCE_PRIMARY, 0, 0, 0, 0)).resource, primary.resource);
  EXPECT_EQ(TheAdapter()->FrontSurface(), primary.resource);
}

// A render target packs its rows: 13 pixels of 2 bytes give 26. A back buffer of the same width
// gets 32 bytes per row, while 64 pixels need no padding and stay at 128. Code that walks rows
// must use the reported pitch and not compute it from the width.
TEST_F(AdapterTest, PitchesOfBackBuffersAndRenderTargets) {
  PdCreateSurfaceBlock target = Create(Block(PD_RESOURCE_RENDER_TARGET, 4, 0, 13, 5));
  ASSERT_EQ(target.result, S_OK);
  EXPECT_EQ(target.byteSize, 26u * 5);
  EXPECT_EQ(static_cast<RenderSurface*>(target.resource)->Pitch(), 26u);
  EXPECT_EQ(static_cast<RenderSurface*>(back)->Pitch(), 128u);
  Destroy(target.resource);

  PdCreateSurfaceBlock narrow = Block(PD_RESOURCE_BACK_BUFFER, 4, 0, 13, 5);
  // A back buffer has to name the device context it belongs to; the request at the end of the test
  // shows the refusal without one.
  narrow.deviceContext = context;
  narrow = Create(narrow);
  ASSERT_EQ(narrow.result, S_OK);
  EXPECT_EQ(narrow.byteSize, 32u * 5);
  // Binding it replaced the process's window surface; bind the first one again.
  Destroy(narrow.resource);
  PdCreateSurfaceBlock again = Block(PD_RESOURCE_BACK_BUFFER, 4, 0, 64, 32);
  again.deviceContext = context;
  again = Create(again);
  ASSERT_EQ(again.result, S_OK);
  // The old back buffer goes once its replacement exists, and back then takes the new handle, so
  // the fixture does not keep one that was destroyed.
  Destroy(back);
  back = again.resource;

  PdCreateSurfaceBlock noContext = Block(PD_RESOURCE_BACK_BUFFER, 4, 0, 13, 5);
  EXPECT_EQ(Create(noContext).result, E_FAIL);
  EXPECT_EQ(Create(noContext).resource, nullptr);
}

TEST_F(AdapterTest, CreationRefusesFormatsKindsAndSizes) {
  struct Case {
    PdWord type, format, usage, width, height;
    HRESULT result;
  };
  // The two size cases fail for different reasons. 0x100000 squared at 2 bytes a pixel is 2^41
  // bytes, which would come out as 0 in 32 bits, so the product must not be allowed to wrap. 4096
  // squared gives 32 MiB, which fits the arithmetic but not the heap. The remaining rows are
  // refused for usage, format or an unknown kind.
  const Case cases[] = {
      {PD_RESOURCE_RENDER_TARGET, 4, 8, 8, 8, E_FAIL},
      {PD_RESOURCE_RENDER_TARGET, 24, 0, 8, 8, E_FAIL},
      {PD_RESOURCE_DEPTH_STENCIL, 4, 0, 8, 8, E_FAIL},
      {PD_RESOURCE_RENDER_TARGET, 4, 0, 0x100000, 0x100000, E_OUTOFMEMORY},
      {PD_RESOURCE_RENDER_TARGET, 4, 0, 4096, 4096, E_OUTOFMEMORY},  // beyond the heap
      {9, 4, 0, 8, 8, E_FAIL},
  };
  for (const Case& c : cases) {
    PdCreateSurfaceBlock block = Create(Block(c.type, c.format, c.usage, c.width, c.height));
    EXPECT_EQ(block.result, c.result) << c.type << " " << c.format;
    // A failed request must not hand out a handle.
    EXPECT_EQ(block.resource, nullptr);
  }
}

TEST_F(AdapterTest, LockOffsetsDoubleLocksAndUnlocks) {
  PdCreateSurfaceBlock target = Create(Block(PD_RESOURCE_RENDER_TARGET, 4, 0, 240, 20));
  ASSERT_EQ(target.result, S_OK);
  PdLockSurfaceBlock whole = Lock(target.resource, 0, 0, 240, 20);
  ASSERT_EQ(whole.result, S_OK);
  EXPECT_EQ(whole.pitchOrSize, 480u);
  uint8_t* base = static_cast<uint8_t*>(whole.pointer);
  // The refused second lock leaves the first in force, so the unlock that follows succeeds, and
  // the one after that has nothing to release.
  EXPECT_EQ(Lock(target.resource, 2, 3, 10, 10).result, RESULT_ALREADY_LOCKED);
  EXPECT_EQ(Unlock(target.resource), S_OK);
  EXPECT_EQ(Unlock(target.resource), RESULT_INVALID_CALL);
  PdLockSurfaceBlock inner = Lock(target.resource, 2, 3, 10, 10);
  EXPECT_EQ(inner.result, S_OK);
  // The pointer addresses the rectangle's top left pixel: 3 rows of 480 bytes plus 2 pixels of 2
  // bytes make 1444. Comparing with base also shows that the memory stayed in place between the
  // locks.
  EXPECT_EQ(static_cast<uint8_t*>(inner.pointer), base + 1444);
  EXPECT_EQ(Unlock(target.resource), S_OK);

  // Rectangles outside the surface or with crossed corners are refused.
  const intptr_t bad[][4] = {{-1, 0, 4, 4}, {0, 0, 241, 4}, {0, 0, 4, 21}, {5, 0, 4, 4}};
  // In order: left edge below 0, right edge 241 of 240, bottom edge 21 of 20, and left 5 beyond
  // right 4.
  for (const auto& r : bad) {
    EXPECT_EQ(Lock(target.resource, r[0], r[1], r[2], r[3]).result, E_FAIL) << r[0] << r[2];
    // A refused lock must not leave the surface marked as locked.
    EXPECT_EQ(Unlock(target.resource), RESULT_INVALID_CALL);
  }
  Destroy(target.resource);
}

TEST_F(AdapterTest, RenderTargetNeverAttachedCannotBeLocked) {
  // Usage 1 makes the difference: the targets created with usage 0 can be locked at once, while
  // this one can be locked after AttachToFramebuffer, as the pixel test further down does.
  PdCreateSurfaceBlock target = Create(Block(PD_RESOURCE_RENDER_TARGET, 4, 1, 16, 8));
  ASSERT_EQ(target.result, S_OK);
  PdLockSurfaceBlock lock = Lock(target.resource, 0, 0, 16, 8);
  EXPECT_EQ(lock.result, E_FAIL);
  EXPECT_EQ(Unlock(target.resource), RESULT_INVALID_CALL);
  Destroy(target.resource);
}

TEST_F(AdapterTest, ResourceRequestsByKindAndPool) {
  PdCreateSurfaceBlock buffer = Block(PD_RESOURCE_VERTEX_BUFFER, 0, 0, 0, 0);
  buffer.byteSize = 64;
  // The pool is passed in with the request and has to come back unchanged.
  buffer.pool = 2;
  buffer = Create(buffer);
  ASSERT_EQ(buffer.result, S_OK);
  EXPECT_EQ(buffer.pool, 2u);
  PdCreateSurfaceBlock target = Create(Block(PD_RESOURCE_RENDER_TARGET, 4, 0, 8, 8));
  struct Case {
    PdWord kind;
    PdHandle resource;
    HRESULT result;
  };
  // The answer depends on the kind and on the resource: kind 1 succeeds for the buffer and is an
  // invalid call for the render target. Kind 3 is unsupported even for the buffer that kinds 1 and
  // 2 accept.
  const Case cases[] = {{0, target.resource, S_OK},
                        {1, buffer.resource, S_OK},
                        {2, buffer.resource, S_OK},
                        {1, target.resource, RESULT_INVALID_CALL},
                        {3, buffer.resource, RESULT_UNSUPPORTED}};
  for (const Case& c : cases) {
    PdManageResourceBlock block = {c.kind, 0, 0, c.resource, 0, E_FAIL};
    // The entry returns 1 for refused requests too, so a caller has to read the block's result.
    EXPECT_EQ(table.manageResource(&block), 1u);
    EXPECT_EQ(block.result, c.result) << c.kind;
  }
  Destroy(buffer.resource);
  Destroy(target.resource);
}

TEST_F(AdapterTest, TextureLevelsMustLieInsideTheirChain) {
  // A chain needs at least one level, 12 are too many, and the level index must be below the
  // count, so level 2 of 2 is out of range.
  EXPECT_EQ(Create(TextureBlock(0, 0, 4, 4)).result, E_FAIL);
  EXPECT_EQ(Create(TextureBlock(0, 12, 4, 4)).result, E_FAIL);
  EXPECT_EQ(Create(TextureBlock(2, 2, 4, 4)).result, E_FAIL);
  EXPECT_EQ(Create(TextureBlock(1, 3, 4, 4)).result, E_FAIL);  // no chain under way
  // A failed level 0 leaves no chain under construction behind.
  PdCreateSurfaceBlock failed = TextureBlock(0, 2, 4, 4);
  // The depth format makes level 0 fail although its level numbers are valid.
  failed.format = D3DMFMT_D16;
  EXPECT_EQ(Create(failed).result, E_FAIL);
  EXPECT_EQ(TheAdapter()->PendingChain(), nullptr);
  // Level 1 of 2 at half size would fit the chain, so the refusal shows that level 0 must have
  // succeeded first.
  EXPECT_EQ(Create(TextureBlock(1, 2, 2, 2)).result, E_FAIL);
}

TEST_F(AdapterTest, ChainTextureLivesUntilItsLastLevelGoes) {
  PdCreateSurfaceBlock levels[3];
  for (int i = 0; i < 3; ++i) {
    // Level 0 opens the chain, the next ones join it, and the last one completes it, after which
    // no chain is pending. Sizes halve from level to level: 8, 4, 2.
    levels[i] = Create(TextureBlock(i, 3, 8 >> i, 8 >> i));
    ASSERT_EQ(levels[i].result, S_OK) << i;
  }
  EXPECT_EQ(TheAdapter()->PendingChain(), nullptr);
  TextureChain* chain = static_cast<TextureLevel*>(levels[0].resource)->Chain();
  // The name is read while the levels still exist, because the chain goes away with the last of
  // them.
  GLuint texture = chain->Texture();
  EXPECT_TRUE(glIsTexture(texture));
  // Destroying 0, then 2, then 1 shows that neither the first nor the last level keeps the texture
  // alive by itself; the number of remaining levels decides.
  Destroy(levels[0].resource);
  Destroy(levels[2].resource);
  EXPECT_TRUE(glIsTexture(texture));
  Destroy(levels[1].resource);
  EXPECT_FALSE(glIsTexture(texture));
}

// A level the chain under construction holds already is refused; the chain stays under
// construction and its texture lives until the last of its levels goes.
TEST_F(AdapterTest, LevelTheChainHoldsAlreadyIsRefused) {
  PdCreateSurfaceBlock levels[3];
  levels[0] = Create(TextureBlock(0, 3, 8, 8));
  levels[1] = Create(TextureBlock(1, 3, 4, 4));
  // Requested while the chain still waits for level 2, so the duplicate meets a chain that is
  // under construction.
  PdCreateSurfaceBlock again = Create(TextureBlock(1, 3, 4, 4));
  levels[2] = Create(TextureBlock(2, 3, 2, 2));
  for (const PdCreateSurfaceBlock& level : levels)
    ASSERT_EQ(level.result, S_OK);
  EXPECT_EQ(again.result, E_FAIL);
  EXPECT_EQ(again.resource, nullptr);
  TextureChain* chain = static_cast<TextureLevel*>(levels[0].resource)->Chain();
  // Level 2 joined the same chain, so the refusal did not abandon it or start another.
  EXPECT_EQ(static_cast<TextureLevel*>(levels[2].resource)->Chain(), chain);
  const GLuint texture = chain->Texture();
  // Had the second level 1 been taken, it would have replaced the first in the chain,
  // and the chain would go with levels 0, 2 and that one while the first still used it.
  std::vector<PdHandle> order = {levels[0].resource, levels[2].resource, levels[1].resource};
  // Runs just when the duplicate was wrongly accepted. It is then destroyed along with the others,
  // and the loop shows at which step the texture disappeared too early.
  if (again.resource)
    order.insert(order.begin() + 1, again.resource);
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_TRUE(glIsTexture(texture)) << "before destruction " << i;
    Destroy(order[i]);
  }
  EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(AdapterTest, TextureUnlockUploadsAndKeepsTheBinding) {
  PdCreateSurfaceBlock level = Create(TextureBlock(0, 1, 2, 2));
  ASSERT_EQ(level.result, S_OK);
  GLuint other = 0;
  glGenTextures(1, &other);
  // Binds an unrelated texture, as an application might; the upload has to bind the level's own
  // texture and then bring this one back.
  glBindTexture(GL_TEXTURE_2D, other);
  PdLockSurfaceBlock lock = Lock(level.resource, 0, 0, 2, 2);
  ASSERT_EQ(lock.result, S_OK);
  // Two pixels of 2 bytes give a pitch of 4, so the four texels lie next to each other and can be
  // filled in one run.
  EXPECT_EQ(lock.pitchOrSize, 4u);
  EXPECT_EQ(Lock(level.resource, 0, 0, 2, 2).result, RESULT_ALREADY_LOCKED);
  uint16_t* texels = static_cast<uint16_t*>(lock.pointer);
  for (int i = 0; i < 4; ++i)
    texels[i] = 0xF800;
  // Logging is switched on around the unlock alone, so a glTexImage2D in the log must come from it
  // and not from the creation of the level.
  rcCallLogEnable(1);
  rcCallLogClear();
  EXPECT_EQ(Unlock(level.resource), S_OK);
  rcCallLogEnable(0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), other);
  bool uploaded = false;
  for (int i = 0; i < rcCallLogCount(); ++i)
    uploaded = uploaded || std::string(rcCallLogName(i)) == "glTexImage2D";
  EXPECT_TRUE(uploaded);
  // Unlocked already: it still uploads, then reports the invalid call.
  EXPECT_EQ(Unlock(level.resource), RESULT_INVALID_CALL);
  Destroy(level.resource);
  glDeleteTextures(1, &other);
}

TEST_F(AdapterTest, VertexBufferFormatsLocksAndBadOffsets) {
  // Vertex formats the driver does not accept; each is tried with a size that would otherwise do.
  const uint32_t refused[] = {0x004, 0x018, 0x500, 0x800};
  for (uint32_t fvf : refused) {
    PdCreateSurfaceBlock block = Block(PD_RESOURCE_VERTEX_BUFFER, 0, 0, 0, 0);
    block.byteSize = 64;
    block.vertexFormat = fvf;
    EXPECT_EQ(Create(block).result, E_FAIL) << fvf;
  }
  PdCreateSurfaceBlock block = Block(PD_RESOURCE_VERTEX_BUFFER, 0, 0, 0, 0);
  // Two vertices of 28 bytes.
  block.byteSize = 56;
  block.vertexFormat = 0x142;
  block = Create(block);
  ASSERT_EQ(block.result, S_OK);
  // One byte past the end is refused, and the unlock that follows confirms that nothing stayed
  // locked.
  EXPECT_EQ(LockAt(block.resource, 57).result, E_FAIL);
  EXPECT_EQ(Unlock(block.resource), RESULT_INVALID_CALL);
  PdLockSurfaceBlock lock = LockAt(block.resource, 28);
  ASSERT_EQ(lock.result, S_OK);
  // The reported size is that of the whole buffer, not the 28 bytes left after the offset. A
  // caller has to subtract its offset before writing.
  EXPECT_EQ(lock.pitchOrSize, 56u);
  EXPECT_EQ(LockAt(block.resource, 0).result, RESULT_ALREADY_LOCKED);
  memset(lock.pointer, 0x5A, 28);
  EXPECT_EQ(Unlock(block.resource), S_OK);
  PdLockSurfaceBlock again = LockAt(block.resource, 0);
  ASSERT_EQ(again.result, S_OK);
  // Bytes 28 and 55 are the first and last of the range written through the offset lock, so they
  // confirm where that pointer led and that the contents outlast the unlock.
  EXPECT_EQ(static_cast<uint8_t*>(again.pointer)[28], 0x5A);
  EXPECT_EQ(static_cast<uint8_t*>(again.pointer)[55], 0x5A);
  EXPECT_EQ(Unlock(block.resource), S_OK);
  Destroy(block.resource);
}

// One GL call from the log. Arguments are held as intptr_t so that names, sizes and pointer
// offsets compare alike.
struct LoggedCall {
  std::string name;
  std::vector<intptr_t> args;
};

// Copies the log in call order without clearing it. Each test clears the log before the calls it
// wants to see, and has to take this copy before clearing again.
std::vector<LoggedCall> TakeLog() {
  std::vector<LoggedCall> calls;
  for (int i = 0; i < rcCallLogCount(); ++i) {
    LoggedCall call{rcCallLogName(i), {}};
    for (int a = 0; a < rcCallLogArgCount(i); ++a)
      call.args.push_back(rcCallLogArg(i, a));
    calls.push_back(call);
  }
  return calls;
}

TEST_F(AdapterTest, BindOfAPretransformedColouredTexturedFormat) {
  PdCreateSurfaceBlock block = Block(PD_RESOURCE_VERTEX_BUFFER, 0, 0, 0, 0);
  block.byteSize = 28 * 4;
  block.vertexFormat = 0x142;
  block = Create(block);
  ASSERT_EQ(block.result, S_OK);
  VertexBuffer* buffer = static_cast<VertexBuffer*>(block.resource);
  // The first member names the texture coordinate set a stage reads. Stage 0 uses set 0; stage 1
  // asks for set 1, which this vertex format does not have, so its coordinate array is expected to
  // be disabled.
  const TextureStageBinding stages[2] = {{0, false}, {1, false}};
  rcCallLogEnable(1);
  rcCallLogClear();
  buffer->Bind(stages);
  rcCallLogEnable(0);
  // The buffer must be bound first, because with a buffer bound GL reads the last argument of each
  // pointer call as a byte offset into it. Within the stride of 28 bytes the position starts at 0,
  // the colour at 16 and the coordinates at 20. Arrays the format lacks are switched off
  // explicitly, so none stays enabled from an earlier bind.
  const std::vector<LoggedCall> want = {
      {"glBindBuffer", {0x8892, static_cast<intptr_t>(buffer->BufferName())}},
      {"glEnableClientState", {0x8074}},
      {"glVertexPointer", {4, 0x140C, 28, 0}},
      {"glDisableClientState", {0x8075}},
      {"glEnableClientState", {0x8076}},
      {"glColorPointer", {4, 0x1401, 28, 16}},
      {"glDisableClientState", {0x8077}},
      {"glClientActiveTexture", {0x84C0}},
      {"glEnableClientState", {0x8078}},
      {"glTexCoordPointer", {2, 0x1406, 28, 20}},
      {"glClientActiveTexture", {0x84C1}},
      {"glDisableClientState", {0x8078}},
  };
  std::vector<LoggedCall> got = TakeLog();
  // ASSERT is needed here, since the loop indexes both lists by the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << i;
    EXPECT_EQ(got[i].args, want[i].args) << i << " " << want[i].name;
  }

  // A stage naming the second set, which this format lacks, gets no pointer.
  const TextureStageBinding second[2] = {{1, false}, {1, false}};
  rcCallLogEnable(1);
  rcCallLogClear();
  buffer->Bind(second);
  rcCallLogEnable(0);
  for (const LoggedCall& call : TakeLog())
    EXPECT_NE(call.name, "glTexCoordPointer");
  Destroy(block.resource);
}

TEST_F(AdapterTest, ThirtyTwoBitIndicesAreNarrowedIntoTheGlBuffer) {
  PdCreateSurfaceBlock block = Block(PD_RESOURCE_INDEX_BUFFER, D3DMFMT_INDEX32, 0, 0, 0);
  // 400 bytes hold 100 indices of 32 bits; the GL buffer keeps them at 16 bits and so reports 200
  // bytes. Sizes and lock offsets seen by the caller remain in 32-bit terms.
  block.byteSize = 400;
  block = Create(block);
  ASSERT_EQ(block.result, S_OK);
  IndexBuffer* buffer = static_cast<IndexBuffer*>(block.resource);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->BufferName());
  GLint size = 0;
  glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 200);
  PdLockSurfaceBlock lock = LockAt(block.resource, 0);
  ASSERT_EQ(lock.result, S_OK);
  uint32_t* indices = static_cast<uint32_t*>(lock.pointer);
  for (int i = 0; i < 100; ++i)
    indices[i] = static_cast<uint32_t>(i);
  // Too large for 16 bits, to show what narrowing does: the low half remains, 70000 - 65536 =
  // 4464.
  indices[7] = 70000;
  EXPECT_EQ(Unlock(block.resource), S_OK);
  PdLockSurfaceBlock again = LockAt(block.resource, 8);
  // Lock hands out the full-width copy, not the narrowed one, so byte 8 is where the third index
  // of the earlier lock lies.
  EXPECT_EQ(static_cast<uint8_t*>(again.pointer), reinterpret_cast<uint8_t*>(indices) + 8);
  EXPECT_EQ(Unlock(block.resource), S_OK);
  // 404 lies beyond the 400 bytes the caller asked for.
  EXPECT_EQ(LockAt(block.resource, 404).result, E_FAIL);

  // The entry point below reports the storage of whichever buffer is bound to this target, so the
  // right one is bound again first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->BufferName());
  void* storage = nullptr;
  glPrivateEntrypoint2KVR(GL_ELEMENT_ARRAY_BUFFER, &storage);
  ASSERT_NE(storage, nullptr);
  const uint16_t* narrow = static_cast<const uint16_t*>(storage);
  EXPECT_EQ(narrow[7], 4464);
  // The neighbour and the last index show that cutting down index 7 did not disturb or shift the
  // others.
  EXPECT_EQ(narrow[6], 6);
  EXPECT_EQ(narrow[99], 99);
  Destroy(block.resource);

  // A depth format is no index format, so creation fails even with a usable size.
  PdCreateSurfaceBlock bad = Block(PD_RESOURCE_INDEX_BUFFER, D3DMFMT_D16, 0, 0, 0);
  bad.byteSize = 8;
  EXPECT_EQ(Create(bad).result, E_FAIL);
}

TEST_F(AdapterTest, RenderTargetPixelsAgreeBetweenCpuAndGl) {
  const int w = 16, h = 8;
  PdCreateSurfaceBlock block = Create(Block(PD_RESOURCE_RENDER_TARGET, 4, 1, w, h));
  ASSERT_EQ(block.result, S_OK);
  RenderSurface* target = static_cast<RenderSurface*>(block.resource);
  GLuint framebuffer = 0;
  glGenFramebuffersOES(1, &framebuffer);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  // Attaches to the framebuffer bound at that moment, so the bind above must come first.
  // Afterwards the target has a renderbuffer and the framebuffer is complete.
  target->AttachToFramebuffer();
  ASSERT_GT(target->RenderbufferName(), 0);
  ASSERT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GL_FRAMEBUFFER_COMPLETE_OES);

  target->ColorFill(0xFFFF0000, 0, 0, w, h);  // red everywhere
  // Right and bottom are exclusive: the box covers columns 4 to 7 and rows 2 and 3.
  target->ColorFill(0xFF0000FF, 4, 2, 8, 4);  // a blue box, rows from the top
  glViewport(0, 0, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(10, 0, 6, 2);  // GL counts rows from the bottom: the last two rows, right part
  // The values are 16.16 fixed point, where 0x10000 is 1.0: opaque green.
  glClearColorx(0, 0x10000, 0, 0x10000);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // Expected pixels, rows from the top.
  std::vector<uint16_t> expected(w * h, 0xF800);
  for (int y = 2; y < 4; ++y)
    for (int x = 4; x < 8; ++x)
      expected[y * w + x] = 0x001F;
  // The scissor box of 6 by 2 pixels at x = 10 covers columns 10 to 15 and, counted from the top,
  // rows 6 and 7.
  for (int y = h - 2; y < h; ++y)
    for (int x = 10; x < 16; ++x)
      expected[y * w + x] = 0x07E0;

  std::vector<uint16_t> read(w * h, 0);
  // Rows arrive from the bottom up, which is why the comparison flips y. A row of 16 pixels takes
  // 32 bytes, a multiple of GL's default pack alignment of 4, so no padding appears in the vector.
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, read.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(read[(h - 1 - y) * w + x], expected[y * w + x]) << "GL " << x << "," << y;

  // The same pixels seen from the CPU side: rows run from the top here, and what GL cleared has to
  // be visible as well as the fills.
  PdLockSurfaceBlock lock = Lock(block.resource, 0, 0, w, h);
  ASSERT_EQ(lock.result, S_OK);
  for (int y = 0; y < h; ++y) {
    // Steps in bytes by the reported pitch, which need not equal the width times 2.
    const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(lock.pointer) +
                                                            y * lock.pitchOrSize);
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(row[x], expected[y * w + x]) << "CPU " << x << "," << y;
  }
  EXPECT_EQ(Unlock(block.resource), S_OK);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES(1, &framebuffer);
  Destroy(block.resource);
}

TEST_F(AdapterTest, ColorFillOfTwentyFourBitPixelsWritesBlueGreenRed) {
  PdCreateSurfaceBlock block = Create(Block(PD_RESOURCE_RENDER_TARGET, 1, 0, 4, 2));
  ASSERT_EQ(block.result, S_OK);
  RenderSurface* target = static_cast<RenderSurface*>(block.resource);
  // Covers columns 1 and 2 in both rows. The low byte of the colour is stored first, so 0x00123456
  // becomes 0x56, 0x34, 0x12.
  target->ColorFill(0x00123456, 1, 0, 3, 2);
  // The right edge 5 exceeds the width 4, and the whole fill is dropped, not clipped; a clipped
  // one would have painted white over the pixels checked below.
  target->ColorFill(0x00FFFFFF, 0, 0, 5, 2);  // outside the surface: nothing written
  PdLockSurfaceBlock lock = Lock(block.resource, 0, 0, 4, 2);
  ASSERT_EQ(lock.result, S_OK);
  const uint8_t* bytes = static_cast<const uint8_t*>(lock.pointer);
  const uint8_t want[] = {0x56, 0x34, 0x12};
  for (int y = 0; y < 2; ++y)
    for (int x = 1; x < 3; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(bytes[y * lock.pitchOrSize + 3 * x + c], want[c]);
  EXPECT_EQ(Unlock(block.resource), S_OK);
  Destroy(block.resource);
}

}  // namespace
