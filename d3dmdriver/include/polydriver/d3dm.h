// The driver's interface to the 3-D mobile runtime: the one export
// D3DM_Initialize, the table of eleven driver entry points it fills, the data
// block each entry receives, the records copied out by the adapter entry and
// the result codes.
//
// Every data block is a sequence of machine words: word k sits at byte offset
// k * sizeof(void*), so on the 32-bit handheld each offset is the runtime's.
// A result code is a 32-bit value held in the first bytes of its word.
// Handles of device contexts and resources are the driver objects' addresses.
//
// How the runtime uses it:
//   1. D3DM_Initialize(&table, 0, 0) initialises the adapter and fills table.
//   2. Each entry is called with its block; it stores a result code in the
//      block's result word and returns 1.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#define POLYDRIVER_API __attribute__((visibility("default")))

// Result codes beyond the common ones of <windows.h> (S_OK, E_FAIL, E_OUTOFMEMORY).
#define RESULT_UNSUPPORTED ((HRESULT)0x8D3D0828L)
#define RESULT_INVALID_CALL ((HRESULT)0x8D3D086DL)
#define RESULT_ALREADY_LOCKED ((HRESULT)0x8D3D086EL)

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t PdWord;
typedef void* PdHandle;

// Resource types of a surface request.
enum {
  PD_RESOURCE_RENDER_TARGET = 1,
  PD_RESOURCE_DEPTH_STENCIL = 2,
  PD_RESOURCE_TEXTURE = 3,
  PD_RESOURCE_PRIMARY = 4,
  PD_RESOURCE_BACK_BUFFER = 5,
  PD_RESOURCE_VERTEX_BUFFER = 6,
  PD_RESOURCE_INDEX_BUFFER = 7
};

// Format values of the runtime.
enum {
  D3DMFMT_UNKNOWN = 0,
  D3DMFMT_R8G8B8 = 1,
  D3DMFMT_A8R8G8B8 = 2,
  D3DMFMT_X8R8G8B8 = 3,
  D3DMFMT_R5G6B5 = 4,
  D3DMFMT_X1R5G5B5 = 5,
  D3DMFMT_A1R5G5B5 = 6,
  D3DMFMT_A4R4G4B4 = 7,
  D3DMFMT_D16 = 24,
  D3DMFMT_INDEX16 = 27,
  D3DMFMT_INDEX32 = 28,
  D3DMFMT_D3DMVALUE_FLOAT = 30,
  D3DMFMT_D3DMVALUE_FIXED = 31
};

// Records copied out by the adapter-information entry (plain 32-bit fields).
typedef struct PdDisplayMode {
  uint32_t width;
  uint32_t height;
  uint32_t refreshRate;
  uint32_t format;
} PdDisplayMode;

typedef struct PdSurfaceFormatEntry {
  uint32_t format;
  uint32_t resourceTypeMask;  // bit t: resource type t may use the format
  uint32_t usageMask;         // usage bits 1 and 8
} PdSurfaceFormatEntry;

#define PD_ADAPTER_CAPS_WORDS 39
#define PD_ADAPTER_IDENTIFIER_BYTES 2088

typedef struct PdAdapterCaps {
  uint32_t words[PD_ADAPTER_CAPS_WORDS];
} PdAdapterCaps;

// Entry 0. Each non-NULL buffer receives its copy; the counts are always written.
typedef struct PdAdapterInfoBlock {
  void* identifier;
  PdAdapterCaps* caps;
  PdWord modeCount;
  PdDisplayMode* modes;
  PdWord currentMode;
  PdWord formatCount;
  PdSurfaceFormatEntry* formats;
  PdWord firstListCount;
  uint32_t* firstList;
  PdWord secondListCount;
  uint32_t* secondList;
  PdWord byteBlockLength;
  uint8_t* byteBlock;
  PdWord wordA;
  PdWord wordB;
  HRESULT result;
} PdAdapterInfoBlock;

// Entry 1.
typedef struct PdCreateContextBlock {
  PdWord passedOn;
  PdWord swapEffect;
  PdWord presentationInterval;
  PdHandle context;
  HRESULT result;
} PdCreateContextBlock;

// Entry 2.
typedef struct PdDestroyContextBlock {
  PdHandle context;
  HRESULT result;
} PdDestroyContextBlock;

// Entry 3.
typedef struct PdCreateSurfaceBlock {
  PdWord resourceType;
  PdWord format;
  PdWord unused;
  PdWord usage;
  PdWord pool;
  PdWord byteSize;
  PdWord vertexFormat;
  PdWord width;
  PdWord height;
  PdWord level;
  PdWord levelCount;
  PdHandle deviceContext;
  PdHandle resource;
  HRESULT result;
} PdCreateSurfaceBlock;

// Entries 4 and 6.
typedef struct PdResourceBlock {
  PdHandle resource;
  HRESULT result;
} PdResourceBlock;

// Entry 5: a rectangle for surfaces; buffers read their byte offset from the first word.
typedef struct PdLockRect {
  intptr_t left;
  intptr_t top;
  intptr_t right;
  intptr_t bottom;
} PdLockRect;

typedef struct PdLockSurfaceBlock {
  union {
    PdLockRect rect;
    PdWord offset;
  } area;
  PdWord pitchOrSize;
  void* pointer;
  PdHandle resource;
  PdWord flags;
  HRESULT result;
} PdLockSurfaceBlock;

// Entry 7.
typedef struct PdProcessCommandsBlock {
  PdHandle context;
  const void* commands;
  PdWord startOffset;
  PdWord endOffset;
  HRESULT result;
} PdProcessCommandsBlock;

// Entry 8.
typedef struct PdValidateDeviceBlock {
  PdHandle context;
  PdWord passes;
  HRESULT result;
} PdValidateDeviceBlock;

// Entry 9: only the result word is known.
typedef struct PdUnsupportedBlock {
  PdWord unknown[4];
  HRESULT result;
} PdUnsupportedBlock;

// Entry 10.
typedef struct PdManageResourceBlock {
  PdWord requestKind;
  PdWord notRead0;
  PdWord notRead1;
  PdHandle resource;
  PdWord notRead2;
  HRESULT result;
} PdManageResourceBlock;

typedef DWORD (*PdGetAdapterInfoFn)(PdAdapterInfoBlock* block);
typedef DWORD (*PdCreateContextFn)(PdCreateContextBlock* block);
typedef DWORD (*PdDestroyContextFn)(PdDestroyContextBlock* block);
typedef DWORD (*PdCreateSurfaceFn)(PdCreateSurfaceBlock* block);
typedef DWORD (*PdDestroySurfaceFn)(PdResourceBlock* block);
typedef DWORD (*PdLockSurfaceFn)(PdLockSurfaceBlock* block);
typedef DWORD (*PdUnlockSurfaceFn)(PdResourceBlock* block);
typedef DWORD (*PdProcessCommandsFn)(PdProcessCommandsBlock* block);
typedef DWORD (*PdValidateDeviceFn)(PdValidateDeviceBlock* block);
typedef DWORD (*PdUnsupportedFn)(PdUnsupportedBlock* block);
typedef DWORD (*PdManageResourceFn)(PdManageResourceBlock* block);

// The runtime's table of driver entry points, in the runtime's order.
typedef struct DriverFunctionTable {
  PdGetAdapterInfoFn getAdapterInfo;
  PdCreateContextFn createContext;
  PdDestroyContextFn destroyContext;
  PdCreateSurfaceFn createSurface;
  PdDestroySurfaceFn destroySurface;
  PdLockSurfaceFn lockSurface;
  PdUnlockSurfaceFn unlockSurface;
  PdProcessCommandsFn processCommands;
  PdValidateDeviceFn validateDevice;
  PdUnsupportedFn unsupported;
  PdManageResourceFn manageResource;
} DriverFunctionTable;

// Initialises the adapter and fills the table: 1, or 0 (table untouched) when
// the adapter cannot be initialised. a and b are passed on and not used.
POLYDRIVER_API BOOL D3DM_Initialize(DriverFunctionTable* table, PdWord a, PdWord b);

#ifdef __cplusplus
}  // extern "C"
#endif

#define PD_WORD_OFFSET(k) ((k) * sizeof(void*))
#define PD_ASSERT_WORD(type, field, k) \
  static_assert(offsetof(type, field) == PD_WORD_OFFSET(k), #type "." #field)

PD_ASSERT_WORD(PdAdapterInfoBlock, caps, 1);
PD_ASSERT_WORD(PdAdapterInfoBlock, currentMode, 4);
PD_ASSERT_WORD(PdAdapterInfoBlock, byteBlock, 12);
PD_ASSERT_WORD(PdAdapterInfoBlock, result, 15);
PD_ASSERT_WORD(PdCreateContextBlock, context, 3);
PD_ASSERT_WORD(PdCreateContextBlock, result, 4);
PD_ASSERT_WORD(PdDestroyContextBlock, result, 1);
PD_ASSERT_WORD(PdCreateSurfaceBlock, byteSize, 5);
PD_ASSERT_WORD(PdCreateSurfaceBlock, levelCount, 10);
PD_ASSERT_WORD(PdCreateSurfaceBlock, resource, 12);
PD_ASSERT_WORD(PdCreateSurfaceBlock, result, 13);
PD_ASSERT_WORD(PdResourceBlock, result, 1);
PD_ASSERT_WORD(PdLockSurfaceBlock, pitchOrSize, 4);
PD_ASSERT_WORD(PdLockSurfaceBlock, pointer, 5);
PD_ASSERT_WORD(PdLockSurfaceBlock, resource, 6);
PD_ASSERT_WORD(PdLockSurfaceBlock, result, 8);
PD_ASSERT_WORD(PdProcessCommandsBlock, result, 4);
PD_ASSERT_WORD(PdValidateDeviceBlock, result, 2);
PD_ASSERT_WORD(PdUnsupportedBlock, result, 4);
PD_ASSERT_WORD(PdManageResourceBlock, resource, 3);
PD_ASSERT_WORD(PdManageResourceBlock, result, 5);
static_assert(sizeof(DriverFunctionTable) == 11 * sizeof(void*), "driver table");
static_assert(sizeof(PdDisplayMode) == 16, "display mode record");
static_assert(sizeof(PdSurfaceFormatEntry) == 12, "format entry record");
static_assert(sizeof(PdAdapterCaps) == 156, "capabilities record");

#if UINTPTR_MAX == 0xFFFFFFFFu
// The runtime's byte offsets on the 32-bit handheld.
static_assert(offsetof(PdUnsupportedBlock, result) == 16, "entry 9 result at byte 16");
static_assert(offsetof(PdAdapterInfoBlock, result) == 60, "adapter info block");
static_assert(offsetof(PdCreateContextBlock, result) == 16, "create context block");
static_assert(offsetof(PdCreateSurfaceBlock, resource) == 48, "create surface block");
static_assert(offsetof(PdCreateSurfaceBlock, result) == 52, "create surface block");
static_assert(offsetof(PdLockSurfaceBlock, pointer) == 20, "lock block");
static_assert(offsetof(PdLockSurfaceBlock, result) == 32, "lock block");
static_assert(offsetof(PdProcessCommandsBlock, result) == 16, "process commands block");
static_assert(offsetof(PdValidateDeviceBlock, result) == 8, "validate block");
static_assert(offsetof(PdManageResourceBlock, result) == 20, "manage resource block");
static_assert(sizeof(DriverFunctionTable) == 44, "driver table");
#endif
