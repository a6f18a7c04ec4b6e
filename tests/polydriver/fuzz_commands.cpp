// libFuzzer entry for the driver's command streams, played as the runtime plays them.
//
// Once: the library is attached and initialised through D3DM_Initialize, a copying
// device context (swap effect 1) gets its back buffer, a flipping one (swap effect 2) is
// made beside it, and the resources a runtime makes are created through the entry table
// and filled: render targets drawn by GL and kept in memory, depth-stencil surfaces (the
// first on the window's buffers), a texture chain and a texture of each advertised
// format, vertex buffers of several formats and both kinds of index buffer.
//
// Each input is a command buffer as the 32-bit handheld's runtime lays it out, except
// that a handle field holds a number naming one of those resources (0: none; larger
// numbers wrap). The entry re-encodes the records it can frame with the resources'
// addresses (handle fields widen to the machine word on wider builds), keeps whatever
// follows the first record it cannot frame as it came (cut short on wider builds, where
// its layout would differ), copies the result into a heap block of exactly its size and
// runs it on the copying context for inputs of even length, the flipping one for odd.
// Before that, a fixed prologue puts both contexts back to their targets and buffers, so
// that an input means the same whatever ran before it.
#include <polydriver/d3dm.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "driverentry.h"
#include "fuzz_encoding.h"
#include "runtimeblocks.h"

namespace {

using fuzzing::kHandle;

struct Driver {
  DriverFunctionTable table;
  PdHandle copying = nullptr;
  PdHandle flipping = nullptr;
  PdHandle back = nullptr;
  PdHandle primary = nullptr;
  std::vector<PdHandle> resources;  // handle number k names resources[k - 1]
};

PdHandle CreateSurface(Driver& d, PdWord type, PdWord format, PdWord usage, PdWord width,
                       PdWord height, PdWord level = 0, PdWord levels = 1,
                       PdHandle context = nullptr) {
  PdCreateSurfaceBlock block =
      drivertest::SurfaceRequest(type, format, usage, width, height, context, level, levels);
  d.table.createSurface(&block);
  return block.result == S_OK ? block.resource : nullptr;
}

PdHandle CreateBuffer(Driver& d, PdWord type, PdWord vertexFormat, PdWord format, PdWord bytes) {
  PdCreateSurfaceBlock block = drivertest::BufferRequest(type, vertexFormat, format, bytes);
  d.table.createSurface(&block);
  return block.result == S_OK ? block.resource : nullptr;
}

// Writes a pattern of words through a lock of the whole resource (buffers: width and
// height 0, the lock giving their size).
void FillResource(Driver& d, PdHandle resource, intptr_t width, intptr_t height,
                  uint32_t (*word)(uint32_t i)) {
  if (!resource)
    return;
  PdLockSurfaceBlock lock;
  memset(&lock, 0, sizeof lock);
  lock.area.rect = {0, 0, width, height};
  lock.resource = resource;
  d.table.lockSurface(&lock);
  if (lock.result == S_OK && lock.pointer) {
    const size_t bytes = height ? static_cast<size_t>(height) * lock.pitchOrSize : lock.pitchOrSize;
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      const uint32_t w = word(static_cast<uint32_t>(i / 4));
      memcpy(static_cast<uint8_t*>(lock.pointer) + i, &w, 4);
    }
  }
  PdResourceBlock unlock = {resource, E_FAIL};
  d.table.unlockSurface(&unlock);
}

// Numbers name resources in the order they were made, a failed one too (as none).
void Keep(Driver& d, PdHandle resource) {
  d.resources.push_back(resource);
}

Driver* SetUp() {
  static Driver d;
  fuzzing::AttachDriver("polydriver fuzzer", &d.table);
  PdCreateContextBlock copying = {0, 1, 1, nullptr, E_FAIL};
  PdCreateContextBlock flipping = {0, 2, 1, nullptr, E_FAIL};
  d.table.createContext(&copying);
  d.table.createContext(&flipping);
  d.copying = copying.context;
  d.flipping = flipping.context;
  d.back = CreateSurface(d, PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, 0, 1, d.copying);
  d.primary = CreateSurface(d, PD_RESOURCE_PRIMARY, 0, 0, 0, 0);
  if (!d.copying || !d.flipping || !d.back || !d.primary)
    return nullptr;
  Keep(d, d.back);
  Keep(d, d.primary);
  Keep(d, CreateSurface(d, PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 1, 16, 8));
  Keep(d, CreateSurface(d, PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 0, 24, 24));
  Keep(d, CreateSurface(d, PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 0, 240, 320));
  Keep(d, CreateSurface(d, PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 240, 320));
  Keep(d, CreateSurface(d, PD_RESOURCE_DEPTH_STENCIL, D3DMFMT_D16, 0, 32, 32));
  for (PdWord level = 0; level < 3; ++level)
    Keep(d, CreateSurface(d, PD_RESOURCE_TEXTURE, D3DMFMT_R5G6B5, 0, 8 >> level, 8 >> level, level,
                          3));
  const PdWord textureFormats[] = {D3DMFMT_R8G8B8, D3DMFMT_A8R8G8B8, D3DMFMT_A1R5G5B5,
                                   D3DMFMT_A4R4G4B4};
  for (PdWord format : textureFormats)
    Keep(d, CreateSurface(d, PD_RESOURCE_TEXTURE, format, 0, 3 + format % 3, 3));
  const struct {
    PdWord fvf, stride, vertices;
  } vertexBuffers[] = {
      {0x143, 28, 8},     // screen positions, diffuse, one 2-D set
      {0x2C8, 48, 8},     // positions, normals, diffuse, specular, two sets
      {0x11, 24, 8},      // fixed positions and normals
      {0x02, 16, 8},      // fixed screen positions
      {0x00, 12, 70000},  // more vertices than 16-bit numbers reach
      {0x43, 20, 16},     // a destination of processing
  };
  for (const auto& v : vertexBuffers) {
    PdHandle buffer = CreateBuffer(d, PD_RESOURCE_VERTEX_BUFFER, v.fvf, 0, v.stride * v.vertices);
    FillResource(d, buffer, 0, 0,
                 [](uint32_t i) { return i % 7 == 3 ? 0x3F800000u : i * 0x01010101u; });
    Keep(d, buffer);
  }
  PdHandle indices16 = CreateBuffer(d, PD_RESOURCE_INDEX_BUFFER, 0, D3DMFMT_INDEX16, 24);
  PdHandle indices32 = CreateBuffer(d, PD_RESOURCE_INDEX_BUFFER, 0, D3DMFMT_INDEX32, 48);
  FillResource(d, indices16, 0, 0, [](uint32_t i) { return (2 * i) | (2 * i + 1) << 16; });
  FillResource(d, indices32, 0, 0, [](uint32_t i) { return i == 11 ? 70000u : i; });
  Keep(d, indices16);
  Keep(d, indices32);
  return &d;
}

// Puts a context back to the back buffer, no buffers, solid fill, no culling and
// identity transforms, outside a scene.
std::vector<uint8_t> Prologue(const Driver& d) {
  std::vector<uint8_t> p;
  auto header = [&p](uint8_t opcode, uint16_t count) {
    p.insert(p.end(), {opcode, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)});
  };
  auto word = [&p](uint32_t w) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&w);
    p.insert(p.end(), b, b + 4);
  };
  auto handle = [&p](PdHandle h) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&h);
    p.insert(p.end(), b, b + kHandle);
  };
  header(1, 0);
  header(5, 1);
  handle(d.back);
  handle(nullptr);
  header(18, 1);
  word(0);
  handle(nullptr);
  word(0);
  header(19, 1);
  handle(nullptr);
  word(0);
  header(6, 2);
  word(0);
  word(3);
  word(7);
  word(1);
  for (uint32_t type = 0; type < 3; ++type) {
    header(7, 1);
    word(type);
    for (int i = 0; i < 16; ++i)
      word(i % 5 == 0 ? 0x10000 : 0);
    word(31);
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Driver* driver = SetUp();
  if (!driver)
    fuzzing::SetUpFailed("polydriver fuzzer");
  const std::vector<uint8_t> prologue = Prologue(*driver);
  const DriverFunctionTable& table = driver->table;
  fuzzing::RunExact(table, driver->copying, prologue);
  fuzzing::RunExact(table, driver->flipping, prologue);
  // The primary is the front surface again: a flip of it puts it back.
  std::vector<uint8_t> flipBack = {2, 0, 1, 0};
  const uint8_t* primary = reinterpret_cast<const uint8_t*>(&driver->primary);
  flipBack.insert(flipBack.end(), primary, primary + kHandle);
  flipBack.insert(flipBack.end(), 36, 0);
  fuzzing::RunExact(table, driver->flipping, flipBack);
  fuzzing::RunExact(table, size % 2 ? driver->flipping : driver->copying,
                    fuzzing::Encode(driver->resources, data, size));
  return 0;
}
