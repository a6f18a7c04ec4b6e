// The driver played from outside, as the 3-D runtime plays it: the library is
// loaded, initialised through its one export, and every resource and frame
// goes through the entry table. Pixels are checked where the runtime's user
// sees them: on the screen the driver window is presented onto.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <polydriver/d3dm.h>
#include <rastercore/private.h>
#include <string.h>

#include <string>
#include <vector>

#include "commandbuffer.h"
#include "runtimeblocks.h"

namespace {

using Commands = drivertest::CommandBuffer;

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
};

struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};

constexpr uint32_t kFvfScreenDiffuse = 0x43;    // x, y, z, rhw; diffuse
constexpr uint32_t kFvfScreenTextured = 0x143;  // the same and one 2-D coordinate set
constexpr int kWidth = 64, kHeight = 32;        // the back buffer
constexpr int kScreenX = 100, kScreenY = 200;   // where frames are presented
constexpr uint32_t kBlackArgb = 0xFF000000;

// 8-8-8 to 5-6-5 by truncation: exact for the full and zero channels used here.
uint16_t To565(uint32_t argb) {
  return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) |
                               ((argb >> 3) & 0x001F));
}

// Twice the signed area of (a, b, p).
double Edge(const ScreenVertex& a, const ScreenVertex& b, double px, double py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Whether the centre of pixel (x, y) lies strictly inside the triangle; the
// test's triangles keep every centre well away from their edges.
bool Covers(const ScreenVertex* t, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  const double e0 = Edge(t[0], t[1], px, py), e1 = Edge(t[1], t[2], px, py),
               e2 = Edge(t[2], t[0], px, py);
  return (e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0);
}

class DriverFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library = dlopen(POLYDRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    typedef BOOL (*InitializeFn)(DriverFunctionTable*, PdWord, PdWord);
    InitializeFn initialize = reinterpret_cast<InitializeFn>(dlsym(library, "D3DM_Initialize"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_EQ(initialize(&table, 0, 0), 1);

    PdDisplayMode modes[4];
    PdAdapterInfoBlock info;
    memset(&info, 0, sizeof info);
    info.modeCount = 4;
    info.modes = modes;
    info.result = E_FAIL;
    EXPECT_EQ(table.getAdapterInfo(&info), 1u);
    ASSERT_EQ(info.result, S_OK);
    ASSERT_GE(info.modeCount, 1u);
    screenWidth = static_cast<int>(modes[info.currentMode].width);
    screenHeight = static_cast<int>(modes[info.currentMode].height);
    ASSERT_GE(screenWidth, kScreenX + kWidth);
    ASSERT_GE(screenHeight, kScreenY + kHeight);

    PdCreateContextBlock create = {0, 1, 1, nullptr, E_FAIL};  // copy swap effect
    EXPECT_EQ(table.createContext(&create), 1u);
    ASSERT_EQ(create.result, S_OK);
    context = create.context;
    back = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, kWidth, kHeight, context);
    ASSERT_NE(back, nullptr);
  }

  static void TearDownTestSuite() {
    Destroy(back);
    PdDestroyContextBlock destroy = {context, E_FAIL};
    table.destroyContext(&destroy);
    EXPECT_EQ(destroy.result, S_OK);
  }

  void SetUp() override {
    ASSERT_EQ(Run(Commands()
                      .RenderTarget(back, nullptr)
                      .RenderState(7, 1)    // no culling
                      .RenderState(0, 3)    // solid
                      .RenderState(1, 1)),  // flat
              S_OK);
  }

  static PdHandle NewSurface(PdWord type, PdWord format, PdWord width, PdWord height,
                             PdHandle deviceContext = nullptr) {
    PdCreateSurfaceBlock block =
        drivertest::SurfaceRequest(type, format, 0, width, height, deviceContext);
    EXPECT_EQ(table.createSurface(&block), 1u);
    return block.result == S_OK ? block.resource : nullptr;
  }

  static PdHandle NewBuffer(PdWord type, PdWord vertexFormat, PdWord format, const void* data,
                            size_t bytes) {
    PdCreateSurfaceBlock block = drivertest::BufferRequest(type, vertexFormat, format, bytes);
    table.createSurface(&block);
    if (block.result != S_OK)
      return nullptr;
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = block.resource;
    lock.result = E_FAIL;
    table.lockSurface(&lock);
    EXPECT_EQ(lock.result, S_OK);
    if (lock.result == S_OK)
      memcpy(lock.pointer, data, bytes);
    Unlock(block.resource);
    return block.resource;
  }

  static void Unlock(PdHandle resource) {
    PdResourceBlock unlock = {resource, E_FAIL};
    table.unlockSurface(&unlock);
    EXPECT_EQ(unlock.result, S_OK);
  }

  static void Destroy(PdHandle resource) {
    PdResourceBlock block = {resource, E_FAIL};
    table.destroySurface(&block);
    EXPECT_EQ(block.result, S_OK);
  }

  // Runs the commands from a heap copy of exactly their size, so that any
  // read past the end is caught.
  static HRESULT Run(const Commands& commands) { return RunBytes(commands.Bytes()); }

  static HRESULT RunBytes(const std::vector<uint8_t>& bytes) {
    uint8_t* exact = new (std::nothrow) uint8_t[bytes.empty() ? 1 : bytes.size()];
    if (!exact)
      return E_OUTOFMEMORY;
    if (!bytes.empty())
      memcpy(exact, bytes.data(), bytes.size());
    PdProcessCommandsBlock block = {context, exact, 0, bytes.size(), S_OK};
    block.result = E_OUTOFMEMORY;
    EXPECT_EQ(table.processCommands(&block), 1u);
    delete[] exact;
    return block.result;
  }

  // The presented frame as the screen shows it, row 0 at the top.
  static std::vector<uint16_t> PresentedFrame() {
    std::vector<uint16_t> frame;
    int width = 0, height = 0;
    const uint16_t* screen =
        rcD3DMScreenPixels(eglGetDisplay(EGL_DEFAULT_DISPLAY), &width, &height);
    EXPECT_NE(screen, nullptr);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
    if (!screen || width < kScreenX + kWidth || height < kScreenY + kHeight)
      return frame;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        frame.push_back(screen[(kScreenY + y) * width + kScreenX + x]);
    return frame;
  }

  // Counts the pixels of the frame that differ from `expected`, printing the first few.
  static int Mismatches(const std::vector<uint16_t>& frame,
                        uint16_t (*expected)(int x, int y, const void* what), const void* what) {
    if (frame.size() != static_cast<size_t>(kWidth * kHeight))
      return -1;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      std::string line;
      for (int x = 0; x < kWidth; ++x)
        line += frame[y * kWidth + x] == 0x1f     ? '.'
                : frame[y * kWidth + x] == 0xf800 ? 'R'
                : frame[y * kWidth + x] == 0x7e0  ? 'G'
                                                  : '?';
      printf("%s\n", line.c_str());
    }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint16_t want = expected(x, y, what);
        if (frame[y * kWidth + x] != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                        << frame[y * kWidth + x] << ", expected " << want;
      }
    return wrong;
  }

  // White vertices of a quad covering columns 8-39 and rows 4-27 exactly, with texture
  // coordinates from (0, 0) at its top-left to (1, 1), as a strip of two triangles.
  static PdHandle TexturedQuad() {
    const TexturedVertex quad[4] = {{8, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {40, 4, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                    {8, 28, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                    {40, 28, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    return NewBuffer(PD_RESOURCE_VERTEX_BUFFER, kFvfScreenTextured, 0, quad, sizeof quad);
  }

  // A frame of a quad from `vertices` (a strip of two triangles) textured by `texture`,
  // modulated by the vertices' colours, over black. The stage's sampler and combiner
  // states are sent first, as the runtime sends its defaults: a new context holds none.
  static Commands TexturedFrame(PdHandle texture, PdHandle vertices) {
    return Commands()
        .ClearRect(kBlackArgb, 0, 0, kWidth, kHeight)
        .StreamSource(0, vertices)
        .StageState(0, 8, 1)   // wrap u
        .StageState(0, 9, 1)   // wrap v
        .StageState(0, 11, 1)  // point magnification
        .StageState(0, 12, 1)  // point minification
        .StageState(0, 13, 0)  // no mipmaps
        .StageState(0, 2, 2)   // colour argument 1: the texture
        .StageState(0, 3, 0)   // colour argument 2: the diffuse colour
        .StageState(0, 1, 4)   // modulate
        .StageState(0, 0, reinterpret_cast<uintptr_t>(texture))
        .BeginScene()
        .DrawPrimitive(5, 0, 2)
        .EndScene()
        .Present(back, kWidth, kHeight, kScreenX, kScreenY)
        .StageState(0, 0, 0)
        .StreamSource(0, nullptr);
  }

  static void* library;
  static DriverFunctionTable table;
  static PdHandle context;
  static PdHandle back;
  static int screenWidth, screenHeight;
};

void* DriverFrames::library;
DriverFunctionTable DriverFrames::table;
PdHandle DriverFrames::context;
PdHandle DriverFrames::back;
int DriverFrames::screenWidth;
int DriverFrames::screenHeight;

constexpr uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kRed = 0xFFFF0000,
                   kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

TEST_F(DriverFrames, ClearedRectanglesReachTheScreen) {
  // Black, then a red rectangle and a green one overlapping it.
  ASSERT_EQ(Run(Commands()
                    .ClearRect(kBlack, 0, 0, kWidth, kHeight)
                    .ClearRect(kRed, 3, 5, 30, 20)
                    .ClearRect(kGreen, 20, 10, 50, 31)
                    .Present(back, kWidth, kHeight, kScreenX, kScreenY)),
            S_OK);
  auto expected = [](int x, int y, const void*) -> uint16_t {
    if (x >= 20 && x < 50 && y >= 10 && y < 31)
      return To565(kGreen);
    if (x >= 3 && x < 30 && y >= 5 && y < 20)
      return To565(kRed);
    return 0;
  };
  EXPECT_EQ(Mismatches(PresentedFrame(), expected, nullptr), 0);
}

TEST_F(DriverFrames, FlatTrianglesCoverThePixelsInsideTheirEdges) {
  // A right triangle and a slanted one; the quarter-pixel offsets and slopes
  // keep every pixel centre at least 1/40 pixel from an edge.
  const ScreenVertex triangles[6] = {
      {4.25f, 2.25f, 0.5f, 1, kGreen},   {40.25f, 2.25f, 0.5f, 1, kGreen},
      {4.25f, 26.25f, 0.5f, 1, kGreen},  {56.0f, 1.0f, 0.5f, 1, kMagenta},
      {45.5f, 25.0f, 0.5f, 1, kMagenta}, {32.0f, 14.5f, 0.5f, 1, kMagenta}};
  for (int t = 0; t < 2; ++t)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int e = 0; e < 3; ++e) {
          const ScreenVertex& a = triangles[3 * t + e];
          const ScreenVertex& b = triangles[3 * t + (e + 1) % 3];
          const double length = hypot(b.x - a.x, b.y - a.y);
          ASSERT_GT(fabs(Edge(a, b, x + 0.5, y + 0.5)) / length, 0.025);
        }
  PdHandle vertices =
      NewBuffer(PD_RESOURCE_VERTEX_BUFFER, kFvfScreenDiffuse, 0, triangles, sizeof triangles);
  ASSERT_NE(vertices, nullptr);
  ASSERT_EQ(Run(Commands()
                    .ClearRect(kBlack, 0, 0, kWidth, kHeight)
                    .StreamSource(0, vertices)
                    .BeginScene()
                    .DrawPrimitive(4, 0, 2)  // a list of two triangles
                    .EndScene()
                    .Present(back, kWidth, kHeight, kScreenX, kScreenY)
                    .StreamSource(0, nullptr)),
            S_OK);
  auto expected = [](int x, int y, const void* what) -> uint16_t {
    const ScreenVertex* t = static_cast<const ScreenVertex*>(what);
    if (Covers(t + 3, x, y))
      return To565(kMagenta);
    return Covers(t, x, y) ? To565(kGreen) : 0;
  };
  EXPECT_EQ(Mismatches(PresentedFrame(), expected, triangles), 0);
  Destroy(vertices);
}

TEST_F(DriverFrames, IndexedQuadFillsItsRectangle) {
  // Four corners, two triangles sharing the diagonal through the index buffer.
  const ScreenVertex corners[4] = {{10.25f, 6.25f, 0.5f, 1, kWhite},
                                   {50.25f, 6.25f, 0.5f, 1, kWhite},
                                   {10.25f, 20.75f, 0.5f, 1, kWhite},
                                   {50.25f, 20.75f, 0.5f, 1, kWhite}};
  const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
  PdHandle vertices =
      NewBuffer(PD_RESOURCE_VERTEX_BUFFER, kFvfScreenDiffuse, 0, corners, sizeof corners);
  PdHandle indices = NewBuffer(PD_RESOURCE_INDEX_BUFFER, 0, D3DMFMT_INDEX16, order, sizeof order);
  ASSERT_NE(vertices, nullptr);
  ASSERT_NE(indices, nullptr);
  ASSERT_EQ(Run(Commands()
                    .ClearRect(kBlack, 0, 0, kWidth, kHeight)
                    .StreamSource(0, vertices)
                    .Indices(indices)
                    .BeginScene()
                    .DrawIndexed(4, 4, 0, 2)
                    .EndScene()
                    .Present(back, kWidth, kHeight, kScreenX, kScreenY)
                    .Indices(nullptr)
                    .StreamSource(0, nullptr)),
            S_OK);
  // Centres from (10.5, 6.5) to (49.5, 20.5).
  auto expected = [](int x, int y, const void*) -> uint16_t {
    return x >= 10 && x <= 49 && y >= 6 && y <= 20 ? To565(kWhite) : 0;
  };
  EXPECT_EQ(Mismatches(PresentedFrame(), expected, nullptr), 0);
  Destroy(indices);
  Destroy(vertices);
}

TEST_F(DriverFrames, TexturedQuadShowsItsTexels) {
  // A 2 x 2 texture: red, green / blue, white; modulated by white vertices.
  // The stage's sampler and combiner states are sent first, as the runtime
  // sends its defaults: a new context holds none.
  PdHandle texture = NewSurface(PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 2, 2);
  ASSERT_NE(texture, nullptr);
  PdLockSurfaceBlock lock;
  memset(&lock, 0, sizeof lock);
  lock.area.rect = {0, 0, 2, 2};
  lock.resource = texture;
  lock.result = E_FAIL;
  table.lockSurface(&lock);
  ASSERT_EQ(lock.result, S_OK);
  ASSERT_GE(lock.pitchOrSize, 4u);
  const uint16_t texels[2][2] = {{To565(kRed), To565(kGreen)}, {To565(kBlue), To565(kWhite)}};
  for (int row = 0; row < 2; ++row)
    memcpy(static_cast<uint8_t*>(lock.pointer) + row * lock.pitchOrSize, texels[row], 4);
  Unlock(texture);

  PdHandle vertices = TexturedQuad();
  ASSERT_NE(vertices, nullptr);
  ASSERT_EQ(Run(TexturedFrame(texture, vertices)), S_OK);
  std::vector<uint16_t> frame = PresentedFrame();
  ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight));
  auto at = [&](int x, int y) { return frame[y * kWidth + x]; };
  // Each quadrant's centre samples its texel's centre, whatever the filter.
  EXPECT_EQ(at(16, 10), To565(kRed));
  EXPECT_EQ(at(31, 10), To565(kGreen));
  EXPECT_EQ(at(16, 21), To565(kBlue));
  EXPECT_EQ(at(31, 21), To565(kWhite));
  EXPECT_EQ(at(7, 10), 0) << "left of the quad";
  EXPECT_EQ(at(40, 21), 0) << "right of the quad";
  EXPECT_EQ(at(20, 28), 0) << "below the quad";
  Destroy(vertices);
  Destroy(texture);
}

// Every texture format the adapter lists for textures shows its texels' colours: a red,
// a green and a blue texture of each come out red, green and blue. Texels are written
// as the runtime lays them out (colour bytes blue first, words with alpha, red, green,
// blue from the top bits down) into 3 x 3 textures, whose rows of 24-bit texels are not
// a multiple of 4 bytes long.
TEST_F(DriverFrames, EveryTextureFormatShowsItsColours) {
  struct Encoding {
    uint32_t format;
    size_t bytes;
    uint32_t texel[3];  // red, green, blue; stored lowest byte first
  };
  const Encoding encodings[] = {
      {D3DMFMT_R8G8B8, 3, {0xFF0000, 0x00FF00, 0x0000FF}},
      {D3DMFMT_A8R8G8B8, 4, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
      {D3DMFMT_R5G6B5, 2, {0xF800, 0x07E0, 0x001F}},
      {D3DMFMT_A1R5G5B5, 2, {0xFC00, 0x83E0, 0x801F}},
      {D3DMFMT_A4R4G4B4, 2, {0xFF00, 0xF0F0, 0xF00F}},
  };
  const uint32_t shown[3] = {kRed, kGreen, kBlue};

  PdSurfaceFormatEntry formats[16];
  PdAdapterInfoBlock info;
  memset(&info, 0, sizeof info);
  table.getAdapterInfo(&info);
  ASSERT_LE(info.formatCount, 16u);
  info.formats = formats;
  table.getAdapterInfo(&info);
  PdHandle vertices = TexturedQuad();
  ASSERT_NE(vertices, nullptr);
  int tested = 0;
  for (uint32_t f = 0; f < info.formatCount; ++f) {
    if (!(formats[f].resourceTypeMask & (1u << PD_RESOURCE_TEXTURE)))
      continue;
    const Encoding* encoding = nullptr;
    for (const Encoding& e : encodings)
      encoding = e.format == formats[f].format ? &e : encoding;
    if (!encoding) {
      ADD_FAILURE() << "no texels written here for texture format " << formats[f].format;
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(testing::Message() << "format " << encoding->format << " colour " << c);
      PdHandle texture = NewSurface(PD_RESOURCE_TEXTURE, encoding->format, 3, 3);
      ASSERT_NE(texture, nullptr);
      PdLockSurfaceBlock lock;
      memset(&lock, 0, sizeof lock);
      lock.area.rect = {0, 0, 3, 3};
      lock.resource = texture;
      table.lockSurface(&lock);
      ASSERT_EQ(lock.result, S_OK);
      ASSERT_EQ(lock.pitchOrSize, 3 * encoding->bytes);
      for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 3; ++x)
          for (size_t b = 0; b < encoding->bytes; ++b)
            static_cast<uint8_t*>(lock.pointer)[row * lock.pitchOrSize + x * encoding->bytes + b] =
                static_cast<uint8_t>(encoding->texel[c] >> (8 * b));
      Unlock(texture);
      ASSERT_EQ(Run(TexturedFrame(texture, vertices)), S_OK);
      std::vector<uint16_t> frame = PresentedFrame();
      ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight));
      EXPECT_EQ(frame[16 * kWidth + 24], To565(shown[c]));
      EXPECT_EQ(frame[5 * kWidth + 9], To565(shown[c]));
      Destroy(texture);
      ++tested;
    }
  }
  EXPECT_GT(tested, 0);
  Destroy(vertices);
}

// A vertex's diffuse word is ARGB, so a red vertex must show red: the driver
// hands the word's bytes (B, G, R, A) to GL as a colour array, which the
// platform library reads in D3D byte order in the driver's API mode.
TEST_F(DriverFrames, VertexColoursKeepTheirChannels) {
  const ScreenVertex triangle[3] = {{2.25f, 2.25f, 0.5f, 1, kRed},
                                    {30.25f, 2.25f, 0.5f, 1, kRed},
                                    {2.25f, 20.25f, 0.5f, 1, kRed}};
  PdHandle vertices =
      NewBuffer(PD_RESOURCE_VERTEX_BUFFER, kFvfScreenDiffuse, 0, triangle, sizeof triangle);
  ASSERT_NE(vertices, nullptr);
  ASSERT_EQ(Run(Commands()
                    .ClearRect(kBlack, 0, 0, kWidth, kHeight)
                    .StreamSource(0, vertices)
                    .BeginScene()
                    .DrawPrimitive(4, 0, 1)
                    .EndScene()
                    .Present(back, kWidth, kHeight, kScreenX, kScreenY)
                    .StreamSource(0, nullptr)),
            S_OK);
  std::vector<uint16_t> frame = PresentedFrame();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame[5 * kWidth + 5], To565(kRed));
  Destroy(vertices);
}

// Malformed streams are refused with E_FAIL and nothing past the buffer is
// read; records before the fault have been carried out.
TEST_F(DriverFrames, MalformedStreamsAreRefused) {
  const std::vector<uint8_t> clear = Commands().ClearRect(kRed, 0, 0, kWidth, kHeight).Bytes();
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
  };
  std::vector<uint8_t> truncatedState = Commands().RenderState(7, 1).Bytes();
  truncatedState.resize(truncatedState.size() - 1);
  std::vector<uint8_t> truncatedClear = Commands().ClearRect(kBlue, 0, 0, 8, 8).Bytes();
  truncatedClear.resize(truncatedClear.size() - 4);
  std::vector<uint8_t> longPresent = Commands().Present(back, kWidth, kHeight, 0, 0).Bytes();
  longPresent[4 + sizeof(void*) + 32] = 2;  // two clip rectangles, only one there
  const Case cases[] = {
      {"a header cut short", {6, 0, 1}},
      {"a render-state item cut short", truncatedState},
      {"a clear without its last rectangle word", truncatedClear},
      {"a present counting more clip rectangles than it holds", longPresent},
      {"a record count larger than its items", Commands().Record(6, 3).U32(7).U32(1).Bytes()},
      {"an unknown opcode", Commands().Record(22, 0).Bytes()},
      {"the largest opcode", Commands().Record(255, 1).U32(0).Bytes()},
      {"a light of an unknown kind", Commands().Record(11, 1).U32(0).U32(4).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = Commands().ClearRect(kBlack, 0, 0, kWidth, kHeight).Bytes();
    bytes.insert(bytes.end(), clear.begin(), clear.end());
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(RunBytes(bytes), E_FAIL);
    ASSERT_EQ(Run(Commands().Present(back, kWidth, kHeight, kScreenX, kScreenY)), S_OK);
    std::vector<uint16_t> frame = PresentedFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0], To565(kRed)) << "the records before the fault are carried out";
    EXPECT_EQ(frame[5 * kWidth + 5], To565(kRed));
  }
  // The context still works after a refused stream.
  EXPECT_EQ(Run(Commands().ClearRect(kGreen, 0, 0, kWidth, kHeight)), S_OK);
  // An empty stream is fine; a NULL buffer is not.
  EXPECT_EQ(RunBytes({}), S_OK);
  PdProcessCommandsBlock null = {context, nullptr, 0, 16, S_OK};
  EXPECT_EQ(table.processCommands(&null), 1u);
  EXPECT_EQ(null.result, E_FAIL);
}

}  // namespace
