// libFuzzer entry for the driver's entry table, played as the runtime plays it: device
// contexts and resources made and destroyed, locked, written and unlocked, and command
// buffers on them, in any order the input gives.
//
// Once: the library is attached and initialised through D3DM_Initialize. Each input is a
// sequence of operations, each an operation byte and its arguments (missing bytes read
// as 0):
//   0 make a device context: swap effect (byte % 6) -> the first free of 4 context slots
//   1 destroy the device context of slot (byte % 4)
//   2 make a resource -> the first free of 16 resource slots: type (byte % 8), format
//     (byte, from kFormats), usage (byte, from kUsages), width and height (a byte each,
//     from 0 to 249 or one of kLargeSides), level and level count (byte % 12 each), pool
//     (byte % 4), byte size (u16, from 0 to 65519 or one of kLargeSizes), vertex format
//     (byte, from kVertexFormats; its last entry reads a u32), device context (byte % 5,
//     4 none)
//   3 destroy the resource of slot (byte % 16)
//   4 lock the resource of slot (byte % 16): left, top, right, bottom (signed u16 each;
//     buffers take left as the byte offset), flags (byte), pattern (byte); a successful
//     lock has the whole area it hands out written with the pattern, as the runtime
//     would, and is held until unlocked
//   5 unlock the resource of slot (byte % 16), writing its held area once more first
//   6 run a command buffer on the context of slot (byte % 5, 4 none): length (u16 % 2048)
//     and that many bytes, the command fuzzer's records whose handle fields hold resource
//     slot numbers (0 none, k slot k - 1)
//   7 ask the adapter: kind (byte % 3): 0 adapter information, 1 validate the context of
//     slot (byte % 5), 2 a resource request of kind (byte % 4) on slot (byte % 16)
// The primary comes back as the same handle each time it is asked for, so two slots may
// hold it: a lock is the handle's, and unlocking or destroying it through either slot ends
// the writes through both. At the end every resource is unlocked and what the input made
// is destroyed, resources first, so that inputs do not depend on one another.
#include <polydriver/d3dm.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "driverentry.h"
#include "fuzz_encoding.h"
#include "runtimeblocks.h"

namespace {

constexpr size_t kContextSlots = 4;
constexpr size_t kResourceSlots = 16;

const PdWord kFormats[] = {D3DMFMT_R5G6B5,
                           D3DMFMT_A4R4G4B4,
                           D3DMFMT_A1R5G5B5,
                           D3DMFMT_A8R8G8B8,
                           D3DMFMT_R8G8B8,
                           D3DMFMT_D16,
                           D3DMFMT_INDEX16,
                           D3DMFMT_INDEX32,
                           D3DMFMT_X8R8G8B8,
                           D3DMFMT_UNKNOWN,
                           D3DMFMT_X1R5G5B5,
                           30,
                           40};
const PdWord kUsages[] = {0, 1, 8, 9};
const PdWord kLargeSides[] = {240, 320, 1024, 2048, 0x10001, ~PdWord{0}};
const PdWord kLargeSizes[] = {0x10000,    0x100000,   0x1000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                              0x20000000, 12 * 70000, 0xFFFE,    0x3FFFFFFF, 0x40000000, 0xC0000000,
                              28,         48,         1,         3};
const PdWord kVertexFormats[] = {
    0x43, 0x143, 0x2C8, 0x11, 0x02,  0x00,  0x142, 0x20100, 0x04, 0x03,
    0x12, 0x1C3, 0x40,  0x18, 0x4C8, 0x801, 0x3,   0x10F,   0 /* a u32 follows */};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool Done() const { return at >= size; }
  uint8_t U8() { return at < size ? data[at++] : 0; }
  // Low byte first; the reads are sequenced so that every compiler reads the same value.
  uint16_t U16() {
    const uint16_t low = U8();
    return static_cast<uint16_t>(low | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }
  template <typename T, size_t N>
  T Pick(const T (&table)[N]) {
    return table[U8() % N];
  }
  // An entry of the table, or a u32 of the input for its last entry.
  template <size_t N>
  PdWord PickOrRead(const PdWord (&table)[N]) {
    const size_t index = U8() % N;
    return index + 1 < N ? table[index] : U32();
  }
};

// A lock the runtime holds: the rows it may write.
struct HeldLock {
  uint8_t* pointer = nullptr;
  size_t pitch = 0;
  size_t rows = 0;
  size_t rowBytes = 0;
  uint8_t pattern = 0;
};

struct Resource {
  PdHandle handle = nullptr;
  PdWord type = 0;
  PdWord format = 0;
  HeldLock lock;
};

struct Driver {
  DriverFunctionTable table;
  PdHandle contexts[kContextSlots] = {};
  Resource resources[kResourceSlots];
  PdHandle primary = nullptr;  // once asked for: destroying it leaves it to the driver
};

// The bytes of a pixel of the format, as the runtime knows them.
size_t PixelBytes(PdWord format) {
  switch (format) {
    case D3DMFMT_R8G8B8:
      return 3;
    case D3DMFMT_A8R8G8B8:
    case D3DMFMT_X8R8G8B8:
      return 4;
    case D3DMFMT_R5G6B5:
    case D3DMFMT_X1R5G5B5:
    case D3DMFMT_A1R5G5B5:
    case D3DMFMT_A4R4G4B4:
    case D3DMFMT_D16:
      return 2;
    default:
      return 0;
  }
}

bool IsBuffer(PdWord type) {
  return type == PD_RESOURCE_VERTEX_BUFFER || type == PD_RESOURCE_INDEX_BUFFER;
}

// Writes the held area: words of the pattern's kind (floats for vertices among them).
void Write(const HeldLock& lock) {
  for (size_t row = 0; row < lock.rows; ++row) {
    uint8_t* line = lock.pointer + row * lock.pitch;
    for (size_t i = 0; i < lock.rowBytes; ++i) {
      const size_t word = i / 4;
      uint32_t value;
      switch (lock.pattern % 4) {
        case 0:
          value = 0;
          break;
        case 1:
          value = static_cast<uint32_t>(word) * 0x01010101u;
          break;
        case 2: {
          const float f = static_cast<float>(word % 64) - 8.0f;
          memcpy(&value, &f, 4);
          break;
        }
        default:
          value = word % 3 ? 0xFFFFFFFFu : 0x0000FFFFu;
          break;
      }
      line[i] = static_cast<uint8_t>(value >> (8 * (i % 4)));
    }
  }
}

Driver* SetUp() {
  static Driver d;
  fuzzing::AttachDriver("polydriver entry fuzzer", &d.table);
  return &d;
}

PdHandle ContextAt(const Driver& d, size_t slot) {
  return slot < kContextSlots ? d.contexts[slot] : nullptr;
}

void MakeContext(Driver& d, Reader& in) {
  PdCreateContextBlock create = {0, in.U8() % 6u, 1, nullptr, E_FAIL};
  for (PdHandle& slot : d.contexts) {
    if (slot)
      continue;
    d.table.createContext(&create);
    slot = create.result == S_OK ? create.context : nullptr;
    return;
  }
}

void DestroyContext(Driver& d, size_t slot) {
  if (!d.contexts[slot])
    return;
  PdDestroyContextBlock destroy = {d.contexts[slot], E_FAIL};
  d.table.destroyContext(&destroy);
  d.contexts[slot] = nullptr;
}

PdWord Side(Reader& in) {
  const uint8_t b = in.U8();
  return b < 250 ? b : kLargeSides[b - 250];
}

void MakeResource(Driver& d, Reader& in) {
  PdCreateSurfaceBlock block;
  memset(&block, 0, sizeof block);
  block.resourceType = in.U8() % 8u;
  block.format = in.Pick(kFormats);
  block.usage = in.Pick(kUsages);
  block.width = Side(in);
  block.height = Side(in);
  block.level = in.U8() % 12u;
  block.levelCount = in.U8() % 12u;
  block.pool = in.U8() % 4u;
  const uint16_t size = in.U16();
  block.byteSize = size < 0xFFF0 ? size : kLargeSizes[size - 0xFFF0];
  block.vertexFormat = in.PickOrRead(kVertexFormats);
  block.deviceContext = ContextAt(d, in.U8() % 5u);
  block.result = E_FAIL;
  for (Resource& slot : d.resources) {
    if (slot.handle)
      continue;
    d.table.createSurface(&block);
    if (block.result == S_OK && block.resource) {
      slot.handle = block.resource;
      slot.type = block.resourceType;
      slot.format = block.format;  // the primary's comes back in the block
      if (block.resourceType == PD_RESOURCE_PRIMARY)
        d.primary = block.resource;
    }
    return;
  }
}

// The runtime writes no more through a lock of the handle once it is unlocked or gone.
void ForgetLock(Driver& d, PdHandle handle) {
  for (Resource& r : d.resources)
    if (r.handle == handle)
      r.lock = HeldLock();
}

void DestroyResource(Driver& d, Resource& r) {
  if (!r.handle)
    return;
  ForgetLock(d, r.handle);
  PdResourceBlock destroy = {r.handle, E_FAIL};
  d.table.destroySurface(&destroy);
  r = Resource();
}

void Lock(Driver& d, Resource& r, Reader& in) {
  PdLockSurfaceBlock lock;
  memset(&lock, 0, sizeof lock);
  lock.area.rect.left = static_cast<int16_t>(in.U16());
  lock.area.rect.top = static_cast<int16_t>(in.U16());
  lock.area.rect.right = static_cast<int16_t>(in.U16());
  lock.area.rect.bottom = static_cast<int16_t>(in.U16());
  if (IsBuffer(r.type))
    lock.area.offset = static_cast<PdWord>(lock.area.rect.left);
  lock.flags = in.U8();
  const uint8_t pattern = in.U8();
  lock.resource = r.handle;
  lock.result = E_FAIL;
  if (!r.handle)
    return;
  d.table.lockSurface(&lock);
  if (lock.result != S_OK || !lock.pointer)
    return;
  HeldLock held;
  held.pointer = static_cast<uint8_t*>(lock.pointer);
  held.pattern = pattern;
  if (IsBuffer(r.type)) {
    // The lock hands out the buffer from the offset to its end.
    held.rows = 1;
    held.rowBytes = lock.pitchOrSize - lock.area.offset;
  } else {
    const PdLockRect& rect = lock.area.rect;
    held.rows = static_cast<size_t>(rect.bottom - rect.top);
    held.rowBytes = static_cast<size_t>(rect.right - rect.left) * PixelBytes(r.format);
    held.pitch = lock.pitchOrSize;
  }
  Write(held);
  r.lock = held;
}

void Unlock(Driver& d, Resource& r) {
  if (!r.handle)
    return;
  if (r.lock.pointer)
    Write(r.lock);
  ForgetLock(d, r.handle);
  PdResourceBlock unlock = {r.handle, E_FAIL};
  d.table.unlockSurface(&unlock);
}

void RunCommands(Driver& d, Reader& in) {
  const PdHandle context = ContextAt(d, in.U8() % 5u);
  size_t length = in.U16() % 2048u;
  if (length > in.size - in.at)
    length = in.at < in.size ? in.size - in.at : 0;
  std::vector<PdHandle> handles;
  for (const Resource& r : d.resources)
    handles.push_back(r.handle);
  const std::vector<uint8_t> commands = fuzzing::Encode(handles, in.data + in.at, length);
  in.at += length;
  fuzzing::RunExact(d.table, context, commands);
}

void Ask(Driver& d, Reader& in) {
  switch (in.U8() % 3) {
    case 0: {
      PdAdapterCaps caps;
      PdDisplayMode modes[4];
      PdSurfaceFormatEntry formats[16];
      PdAdapterInfoBlock info;
      memset(&info, 0, sizeof info);
      d.table.getAdapterInfo(&info);  // the counts first
      if (info.modeCount <= 4 && info.formatCount <= 16) {
        info.caps = &caps;
        info.modes = modes;
        info.formats = formats;
        d.table.getAdapterInfo(&info);
      }
      break;
    }
    case 1: {
      PdValidateDeviceBlock validate = {ContextAt(d, in.U8() % 5u), 0, E_FAIL};
      d.table.validateDevice(&validate);
      break;
    }
    default: {
      PdManageResourceBlock manage;
      memset(&manage, 0, sizeof manage);
      manage.requestKind = in.U8() % 4u;
      manage.resource = d.resources[in.U8() % kResourceSlots].handle;
      d.table.manageResource(&manage);
      break;
    }
  }
}

void Clean(Driver& d) {
  std::vector<PdHandle> handles = {d.primary};  // it outlives being destroyed
  for (Resource& r : d.resources) {
    handles.push_back(r.handle);
    r.lock = HeldLock();
  }
  for (PdHandle handle : handles) {
    if (handle) {
      PdResourceBlock unlock = {handle, E_FAIL};
      d.table.unlockSurface(&unlock);
    }
  }
  for (Resource& r : d.resources)
    DestroyResource(d, r);
  for (size_t slot = 0; slot < kContextSlots; ++slot)
    DestroyContext(d, slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Driver* driver = SetUp();
  Driver& d = *driver;
  Reader in = {data, size};
  while (!in.Done()) {
    switch (in.U8() % 8) {
      case 0:
        MakeContext(d, in);
        break;
      case 1:
        DestroyContext(d, in.U8() % kContextSlots);
        break;
      case 2:
        MakeResource(d, in);
        break;
      case 3:
        DestroyResource(d, d.resources[in.U8() % kResourceSlots]);
        break;
      case 4: {
        Resource& r = d.resources[in.U8() % kResourceSlots];
        Lock(d, r, in);
        break;
      }
      case 5:
        Unlock(d, d.resources[in.U8() % kResourceSlots]);
        break;
      case 6:
        RunCommands(d, in);
        break;
      default:
        Ask(d, in);
        break;
    }
  }
  Clean(d);
  return 0;
}
