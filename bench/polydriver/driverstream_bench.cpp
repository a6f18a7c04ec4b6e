// Command-stream throughput: render-state and texture-stage records, clears,
// and the software rescale of a stretch rectangle.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "driverentry.h"

namespace {

using namespace polydriver;

// The driver loaded once, with a device context whose back buffer makes an
// EGL context current.
struct Driver {
  // The order matters: initialisation receives the function table, the table creates the context,
  // and Surface needs both the table and the context.
  Driver() {
    static int instance = 0;
    DllMain(&instance, DLL_PROCESS_ATTACH, nullptr);
    D3DM_Initialize(&table, 0, 0);
    PdCreateContextBlock create = {0, 1, 1, nullptr, E_FAIL};
    table.createContext(&create);
    context = create.context;
    back = Surface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 64, 64);
  }
  PdHandle Surface(PdWord type, PdWord format, PdWord width, PdWord height) {
    PdCreateSurfaceBlock block;
    // Clears the fields that are not set below, so the driver does not read indeterminate values.
    memset(&block, 0, sizeof block);
    block.resourceType = type;
    block.format = format;
    block.width = width;
    block.height = height;
    block.levelCount = 1;
    block.deviceContext = context;
    table.createSurface(&block);
    return block.resource;
  }
  HRESULT Run(const std::vector<uint8_t>& commands) {
    // The result starts as E_FAIL, so a call that never writes it reads as a failure.
    PdProcessCommandsBlock block = {context, commands.data(), 0, commands.size(), E_FAIL};
    table.processCommands(&block);
    return block.result;
  }
  DriverFunctionTable table = {};
  PdHandle context = nullptr;
  PdHandle back = nullptr;
};

// Built on first use and then shared by the benchmarks here, so state set by one stream stays in
// the driver for the next.
Driver& TheDriver() {
  static Driver driver;
  return driver;
}

// Appends the value's bytes in host order without padding. The type of the argument fixes the
// field width, which is why callers cast to the exact size.
template <typename T>
void Put(std::vector<uint8_t>& bytes, T value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

// A command starts with four bytes: the opcode, a zero byte and a 16-bit record count.
void Header(std::vector<uint8_t>& bytes, uint8_t opcode, uint16_t count) {
  bytes.push_back(opcode);
  bytes.push_back(0);
  Put(bytes, count);
}

void BM_RenderStateRecords(benchmark::State& state) {
  Driver& driver = TheDriver();
  std::vector<uint8_t> commands;
  const uint16_t items = static_cast<uint16_t>(state.range(0));
  Header(commands, 6, items);
  const uint32_t states[8] = {12, 5, 6, 22, 26, 27, 28, 46};
  for (uint16_t i = 0; i < items; ++i) {
    Put(commands, states[i % 8]);
    // States repeat every 8 records and values every 7, so a state gets a different value on its
    // next visit: state 12 is set to 1 at i = 0 and to 2 at i = 8.
    Put(commands, static_cast<uint32_t>(1 + i % 7));
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(driver.Run(commands));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}
BENCHMARK(BM_RenderStateRecords)->Arg(64)->Arg(1024);

void BM_TextureStageRecords(benchmark::State& state) {
  Driver& driver = TheDriver();
  std::vector<uint8_t> commands;
  const uint16_t items = 256;
  Header(commands, 12, items);
  for (uint16_t i = 0; i < items; ++i) {
    Put(commands, static_cast<uint16_t>(i & 1));
    Put(commands, static_cast<uint16_t>(1 + i % 6));
    // This field is pointer-sized, so a record takes 12 bytes on a 64-bit target. Parity links the
    // fields: even i gives stage 0, states 1, 3 and 5 and value 4; odd i gives stage 1, states 2,
    // 4 and 6 and value 2.
    Put(commands, static_cast<uintptr_t>(i % 2 ? 2 : 4));
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(driver.Run(commands));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}
BENCHMARK(BM_TextureStageRecords);

void BM_StretchBilinear(benchmark::State& state) {
  Driver& driver = TheDriver();
  const PdWord side = static_cast<PdWord>(state.range(0));
  PdHandle source = driver.Surface(PD_RESOURCE_TEXTURE, D3DMFMT_A8R8G8B8, side, side);
  PdHandle target = driver.Surface(PD_RESOURCE_TEXTURE, D3DMFMT_A8R8G8B8, 2 * side, 2 * side);
  std::vector<uint8_t> commands;
  Header(commands, 21, 1);
  // The record holds the source handle and rectangle, the target handle and rectangle, then one
  // 32-bit value. Handles go in at their native width.
  Put(commands, source);
  for (int32_t v : {0, 0, static_cast<int32_t>(side), static_cast<int32_t>(side)})
    Put(commands, v);
  Put(commands, target);
  for (int32_t v : {0, 0, static_cast<int32_t>(2 * side), static_cast<int32_t>(2 * side)})
    Put(commands, v);
  Put(commands, uint32_t{2});
  for (auto _ : state)
    benchmark::DoNotOptimize(driver.Run(commands));
  // Counts target pixels: the target is twice as wide and twice as high, so side 32 gives 4 * 32 *
  // 32 = 4096.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * side * side);
  // The driver outlives this function, which the library may call several times, so textures left
  // here would pile up.
  PdResourceBlock destroy = {source, E_FAIL};
  driver.table.destroySurface(&destroy);
  destroy = {target, E_FAIL};
  driver.table.destroySurface(&destroy);
}
BENCHMARK(BM_StretchBilinear)->Arg(32)->Arg(128);

}  // namespace
