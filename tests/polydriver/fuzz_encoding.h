// What the driver's fuzzers share: the library attached and initialised as the runtime
// does it, and command buffers in the runtime's record layout (item sizes and handle
// fields per opcode), re-encoded for the build the fuzzer runs in and run from a heap
// block of exactly their size.
#pragma once

#include <polydriver/d3dm.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "driverentry.h"

namespace fuzzing {

// A harness that cannot play the runtime tests nothing: it stops the fuzzer loudly.
[[noreturn]] inline void SetUpFailed(const char* fuzzer) {
  fprintf(stderr, "%s: the driver could not be set up\n", fuzzer);
  abort();
}

// Attaches the library and has D3DM_Initialize fill the table, once per process.
inline void AttachDriver(const char* fuzzer, DriverFunctionTable* table) {
  static int instance = 0;
  if (!polydriver::DllMain(&instance, DLL_PROCESS_ATTACH, nullptr) || !D3DM_Initialize(table, 0, 0))
    SetUpFailed(fuzzer);
}

constexpr size_t kRuntimeWord = 4;  // a handle field of the 32-bit runtime
constexpr size_t kHandle = sizeof(void*);

// Appends the native encoding of a handle field that holds a resource number: 0 none,
// k names handles[k - 1], larger numbers wrap.
inline void PutHandle(const std::vector<PdHandle>& handles, uint32_t number,
                      std::vector<uint8_t>* out) {
  const size_t count = handles.size() + 1;
  const PdHandle handle = number % count ? handles[number % count - 1] : nullptr;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&handle);
  out->insert(out->end(), bytes, bytes + kHandle);
}

inline uint32_t Word(const uint8_t* p) {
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

inline ItemShape ShapeOf(uint32_t opcode, const uint8_t* item, size_t available) {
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
inline void PutItem(const std::vector<PdHandle>& handles, uint32_t opcode, const uint8_t* item,
                    const ItemShape& shape, std::vector<uint8_t>* out) {
  size_t at = 0;
  for (int h = 0; h <= shape.handleCount; ++h) {
    const size_t next = h < shape.handleCount ? shape.handles[h] : shape.bytes;
    out->insert(out->end(), item + at, item + next);
    if (h == shape.handleCount)
      break;
    PutHandle(handles, Word(item + next), out);
    at = next + kRuntimeWord;
  }
  if (opcode == 12 && shape.handleCount == 0)  // a value field: zero-extended
    out->insert(out->end(), kHandle - kRuntimeWord, 0);
}

// A command buffer laid out as the 32-bit runtime lays it out, with resource numbers in
// its handle fields, re-encoded for this build: the records it can frame get the handles'
// addresses (handle fields widen to the machine word on wider builds); whatever follows
// the first record it cannot frame is kept as it came (cut short on wider builds, where
// its layout would differ).
inline std::vector<uint8_t> Encode(const std::vector<PdHandle>& handles, const uint8_t* data,
                                   size_t size) {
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
        PutItem(handles, opcode, data + at, shape, &out);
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

// Runs the bytes on the context from a heap block of exactly their size, so that any read
// past their end is caught.
inline void RunExact(const DriverFunctionTable& table, PdHandle context,
                     const std::vector<uint8_t>& bytes) {
  uint8_t* exact = new uint8_t[bytes.empty() ? 1 : bytes.size()];
  if (!bytes.empty())
    memcpy(exact, bytes.data(), bytes.size());
  PdProcessCommandsBlock block = {context, exact, 0, bytes.size(), E_FAIL};
  table.processCommands(&block);
  delete[] exact;
}

}  // namespace fuzzing
