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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "driverentry.h"
#include "runtimeblocks.h"

namespace {

constexpr size_t kRuntimeWord = 4;  // a handle field of the 32-bit runtime
constexpr size_t kHandle = sizeof(void*);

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
  static int instance = 0;
  static Driver d;
  if (!polydriver::DllMain(&instance, DLL_PROCESS_ATTACH, nullptr) ||
      !D3DM_Initialize(&d.table, 0, 0))
    return nullptr;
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

// Appends the native encoding of a handle field that holds a resource number.
void PutHandle(const Driver& d, uint32_t number, std::vector<uint8_t>* out) {
  const size_t count = d.resources.size() + 1;
  const PdHandle handle = number % count ? d.resources[number % count - 1] : nullptr;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&handle);
  out->insert(out->end(), bytes, bytes + kHandle);
}

uint32_t Word(const uint8_t* p) {
  uint32_t w;
  memcpy(&w, p, 4);
  return w;
}

// The runtime's layout of one item: its size, 0 when it cannot be framed, and the byte
// offsets of its handle fields.
struct ItemShape {
  size_t bytes;
  size_t handles[2];
  int handleCount;
};

ItemShape ShapeOf(uint32_t opcode, const uint8_t* item, size_t available) {
  auto sized = [available](size_t bytes, std::initializer_list<size_t> handles) {
    ItemShape shape = {bytes <= available ? bytes : 0, {0, 0}, 0};
    for (size_t h : handles)
      shape.handles[shape.handleCount++] = h;
    return shape;
  };
  const auto variable = [&](size_t fixed, size_t countAt) -> size_t {
    if (available < fixed)
      return SIZE_MAX;
    return fixed + 16 * static_cast<size_t>(Word(item + countAt));
  };
  switch (opcode) {
    case 2:
      return sized(variable(40, 36), {0});
    case 3:
      return sized(32, {0, 20});
    case 4:
      return sized(variable(20, 16), {});
    case 5:
      return sized(8, {0, 4});
    case 6:
      return sized(8, {});
    case 7:
      return sized(72, {});
    case 8:
      return sized(24, {});
    case 9:
      return sized(56, {});
    case 10:
    case 13:
      return sized(4, {});
    case 11:
    case 14: {
      if (available < 8)
        return ItemShape{0, {0, 0}, 0};
      const uint32_t kind = Word(item + 4);
      const size_t bytes = opcode == 11 ? (kind <= 1   ? 8
                                           : kind <= 3 ? 104
                                                       : SIZE_MAX)
                                        : (kind == 0   ? 8
                                           : kind == 1 ? 1032
                                                       : SIZE_MAX);
      return sized(bytes, {});
    }
    case 12: {
      const bool texture = available >= 4 && item[2] == 0 && item[3] == 0;  // state 0
      return texture ? sized(8, {4}) : sized(8, {});
    }
    case 15:
      return sized(20, {12});
    case 16:
      return sized(12, {});
    case 17:
      return sized(24, {});
    case 18:
      return sized(12, {4});
    case 19:
      return sized(8, {0});
    case 20:
      return sized(24, {4});
    case 21:
      return sized(44, {0, 20});
    default:
      return ItemShape{0, {0, 0}, 0};
  }
}

// Widens a stage-state value to the machine word, as the runtime's would be.
void PutItem(const Driver& d, uint32_t opcode, const uint8_t* item, const ItemShape& shape,
             std::vector<uint8_t>* out) {
  size_t at = 0;
  for (int h = 0; h <= shape.handleCount; ++h) {
    const size_t next = h < shape.handleCount ? shape.handles[h] : shape.bytes;
    out->insert(out->end(), item + at, item + next);
    if (h == shape.handleCount)
      break;
    PutHandle(d, Word(item + next), out);
    at = next + kRuntimeWord;
  }
  if (opcode == 12 && shape.handleCount == 0)  // a value field: zero-extended
    out->insert(out->end(), kHandle - kRuntimeWord, 0);
}

// The input re-encoded for this build, as described at the top.
std::vector<uint8_t> Encode(const Driver& d, const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  size_t at = 0;
  bool framed = true;
  while (framed && at + 4 <= size) {
    const uint32_t opcode = data[at];
    const uint32_t count = data[at + 2] | data[at + 3] << 8;
    framed = opcode <= 21;
    if (!framed)
      break;
    out.insert(out.end(), data + at, data + at + 4);
    at += 4;
    if (opcode <= 1)
      continue;  // begin and end scene have no items, whatever the count says
    // The driver carries out each item that fits before it meets one that does not.
    for (uint32_t i = 0; i < count && framed; ++i) {
      const ItemShape shape = ShapeOf(opcode, data + at, size - at);
      framed = shape.bytes != 0;
      if (framed) {
        PutItem(d, opcode, data + at, shape, &out);
        at += shape.bytes;
      }
    }
  }
  // What could not be framed stops the driver where it starts; on wider builds its
  // handle fields would be read at other places, so only a few bytes of it go along.
  size_t rest = size - at;
  if (kHandle != kRuntimeWord && rest > 3)
    rest = 3;
  out.insert(out.end(), data + at, data + at + rest);
  return out;
}

void Run(Driver& d, PdHandle context, const std::vector<uint8_t>& bytes) {
  uint8_t* exact = new uint8_t[bytes.empty() ? 1 : bytes.size()];
  if (!bytes.empty())
    memcpy(exact, bytes.data(), bytes.size());
  PdProcessCommandsBlock block = {context, exact, 0, bytes.size(), E_FAIL};
  d.table.processCommands(&block);
  delete[] exact;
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
  if (!driver) {
    // A harness that cannot play the runtime tests nothing: say so loudly.
    fprintf(stderr, "polydriver fuzzer: the driver could not be set up\n");
    abort();
  }
  const std::vector<uint8_t> prologue = Prologue(*driver);
  Run(*driver, driver->copying, prologue);
  Run(*driver, driver->flipping, prologue);
  // The primary is the front surface again: a flip of it puts it back.
  std::vector<uint8_t> flipBack = {2, 0, 1, 0};
  const uint8_t* primary = reinterpret_cast<const uint8_t*>(&driver->primary);
  flipBack.insert(flipBack.end(), primary, primary + kHandle);
  flipBack.insert(flipBack.end(), 36, 0);
  Run(*driver, driver->flipping, flipBack);
  Run(*driver, size % 2 ? driver->flipping : driver->copying, Encode(*driver, data, size));
  return 0;
}
