/*
 * Carries out the driver entries that concern the adapter, contexts and resources. Init builds, in
 * order, the capability words, the EGL display with its one display mode, the format list and two
 * small lists, and last the primary surface, which depends on the capabilities and the mode.
 * Create requests turn a data block into a new driver object whose address becomes the handle;
 * later requests cast that handle back. The adapter also keeps non-owning notes of the front
 * surface, the window's owner and the texture chain being built, so a dying object must be
 * forgotten here before its memory goes.
 */
#include "adapter.h"

#include <rastercore/private.h>
#include <string.h>
#include <wincore/runtime.h>

#include <new>

#include "devicecontext.h"
#include "glname.h"
#include "texture.h"
#include "vertexbuffer.h"
#include "windowcallbacks.h"

namespace polydriver {

namespace {

// Set by the Adapter constructor and cleared by ReleaseResources; it does not own the object.
Adapter* g_adapter = nullptr;

// Only the first depth-stencil surface since load goes on the EGL window's buffers.
bool g_firstDepthStencil = true;

// Capability words reported to the runtime. Word 4 bit 0 is the primary
// surface's pool and bit 12 the render targets' pool; word 32 is the number of
// texture stages.
const uint32_t kDefaultCaps[PD_ADAPTER_CAPS_WORDS] = {
    0,   0,          0x80000001, 0x1009080C, 0x00042BEA, 0x6F,       0x00280081, 255,    2047, 2047,
    7,   255,        0x00084208, 0x4007,     0x03030300, 0x03000300, 23,         13,     1024, 1024,
    128, 1024,       1,          0xFFFF,     0xFFFFF800, 0xFFFFF800, 2048,       2048,   0,    255,
    255, 0x02803BFE, 2,          2,          59,         2,          0x8000,     0xFFFF, 0,
};

// The surface formats: format, resource-type mask, usage mask.
const PdSurfaceFormatEntry kSurfaceFormats[] = {
    {D3DMFMT_R5G6B5, 10, 8},   {D3DMFMT_R5G6B5, 50, 1},   {D3DMFMT_A4R4G4B4, 10, 8},
    {D3DMFMT_A1R5G5B5, 10, 8}, {D3DMFMT_A8R8G8B8, 10, 8}, {D3DMFMT_R8G8B8, 10, 8},
    {D3DMFMT_D16, 4, 0},
};
constexpr uint32_t kSurfaceFormatCount = sizeof kSurfaceFormats / sizeof kSurfaceFormats[0];

// Constructed at load, which is what makes TheAdapter() return non-null, and destroyed at unload.
// Construction touches no EGL state; that waits for Init.
Adapter g_staticAdapter;

// Copies one record or list into a caller's buffer. A null buffer, an absent list and a zero
// length are all skipped, so memcpy is not handed a null pointer. The buffer's size is not known
// here: the caller must have made room for the whole list.
template <typename T>
void CopyOut(T* destination, const void* source, size_t bytes) {
  if (destination && source && bytes)
    memcpy(destination, source, bytes);
}

}  // namespace

Adapter* TheAdapter() {
  return g_adapter;
}

// Yields 0 when no adapter exists, so objects that outlive it can still ask.
uint32_t CurrentGlGeneration() {
  return g_adapter ? g_adapter->GlGeneration() : 0;
}

uint32_t CurrentGlContextGeneration() {
  return g_adapter ? g_adapter->ContextGeneration() : 0;
}

Adapter::Adapter() {
  g_adapter = this;
}

Adapter::~Adapter() {
  if (context_ != EGL_NO_CONTEXT) {
    // The context is released first because EGL puts off destroying a surface or context for as
    // long as it is current on a thread.
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (window_ != EGL_NO_SURFACE)
      eglDestroySurface(display_, window_);
    eglDestroyContext(display_, context_);
    context_ = EGL_NO_CONTEXT;
    // With no window recorded, the ForgetSurface call made later by ReleaseResources does not
    // destroy the same EGL surface again.
    SetWindowSurface(EGL_NO_SURFACE, nullptr);
  }
  eglTerminate(display_);
  ReleaseResources();
}

// Each step runs only if the one before gave S_OK, and the first failure is returned with the
// earlier steps' results left in place. The steps free their old lists before allocating, so Init
// can run again on the same adapter.
HRESULT Adapter::Init(PdWord a, PdWord b) {
  HRESULT result = SetDefaultCaps(a, b);
  if (result == S_OK)
    result = InitEgl();
  if (result == S_OK)
    result = ChooseConfig();
  if (result == S_OK)
    result = InitLists();
  if (result != S_OK)
    return result;
  wcFree(byteBlock_);
  byteBlock_ = nullptr;
  byteBlockLength_ = 0;
  wordA_ = 0;
  wordB_ = 0;
  // Must come last: it reads caps_ for the pool and modes_ for the size and format.
  return CreatePrimarySurface(currentMode_);
}

HRESULT Adapter::SetDefaultCaps(PdWord, PdWord) {
  for (int i = 0; i < PD_ADAPTER_CAPS_WORDS; ++i)
    caps_.words[i] = kDefaultCaps[i];
  return S_OK;
}

HRESULT Adapter::InitEgl() {
  display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display_ == EGL_NO_DISPLAY)
    return E_FAIL;
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display_, &major, &minor))
    return E_FAIL;
  if (!eglInitializeD3DM(display_, WindowIsValid, WindowGetSize, WindowGetOrigin,
                         WindowGetPresentRects))
    return E_FAIL;
  wcFree(modes_);
  modeCount_ = 1;
  modes_ = static_cast<PdDisplayMode*>(wcMalloc(sizeof(PdDisplayMode)));
  // The count goes back to 0 with the null pointer, so GetAdapterInfo does not report a mode that
  // has no record.
  if (!modes_) {
    modeCount_ = 0;
    return E_OUTOFMEMORY;
  }
  // The only mode is the screen as it measures now, in 5-6-5; the primary surface takes its size
  // and format from this record.
  modes_[0].width = static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
  modes_[0].height = static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
  modes_[0].refreshRate = 0;
  modes_[0].format = D3DMFMT_R5G6B5;
  currentMode_ = 0;
  return S_OK;
}

HRESULT Adapter::ChooseConfig() {
  const EGLint attributes[] = {EGL_RED_SIZE,   5,  EGL_GREEN_SIZE,   6, EGL_BLUE_SIZE, 5,
                               EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 4, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display_, attributes, &config_, 1, &count))
    return E_FAIL;
  wcFree(formats_);
  formatCount_ = kSurfaceFormatCount;
  formats_ = static_cast<PdSurfaceFormatEntry*>(wcMalloc(sizeof kSurfaceFormats));
  if (!formats_) {
    formatCount_ = 0;
    return E_OUTOFMEMORY;
  }
  // The list is a heap copy of the constant table, because FreeLists releases it with wcFree like
  // the others.
  memcpy(formats_, kSurfaceFormats, sizeof kSurfaceFormats);
  return S_OK;
}

HRESULT Adapter::InitLists() {
  wcFree(firstList_);
  wcFree(secondList_);
  firstList_ = static_cast<uint32_t*>(wcMalloc(sizeof(uint32_t)));
  secondList_ = static_cast<uint32_t*>(wcMalloc(sizeof(uint32_t)));
  // Each count follows its own allocation, so if just one of the two fails, the other list still
  // agrees with its count.
  firstListCount_ = firstList_ ? 1 : 0;
  secondListCount_ = secondList_ ? 1 : 0;
  if (!firstList_ || !secondList_)
    return E_OUTOFMEMORY;
  firstList_[0] = 0;
  secondList_[0] = 0;
  return S_OK;
}

// Replaces the primary surface. The old one goes before the new one is made, so after a bad mode
// index, a failed allocation or a failed Init the adapter has no primary at all.
HRESULT Adapter::CreatePrimarySurface(uint32_t modeIndex) {
  if (primary_) {
    // Front and window references are dropped while the pointer is still valid.
    ForgetSurface(primary_);
    delete primary_;
    primary_ = nullptr;
  }
  if (modeIndex >= modeCount_)
    return E_FAIL;
  RenderSurface* surface = new (std::nothrow) RenderSurface;
  if (!surface)
    return E_OUTOFMEMORY;
  const PdDisplayMode& mode = modes_[modeIndex];
  HRESULT result = surface->Init(mode.width, mode.height, mode.format, caps_.words[4] & 1, 0,
                                 kSurfacePrimary, true, this);
  if (FAILED(result)) {
    delete surface;
    return result;
  }
  primary_ = surface;
  // Has to be set before SetFrontSurface, which compares the surface with the mode currentMode_
  // selects.
  currentMode_ = modeIndex;
  return SetFrontSurface(primary_);
}

HRESULT Adapter::GetAdapterInfo(PdAdapterInfoBlock* block) {
  CopyOut(block->identifier, identifier_, sizeof identifier_);
  CopyOut(block->caps, &caps_, sizeof caps_);
  CopyOut(block->modes, modes_, modeCount_ * sizeof(PdDisplayMode));
  CopyOut(block->formats, formats_, formatCount_ * sizeof(PdSurfaceFormatEntry));
  CopyOut(block->firstList, firstList_, firstListCount_ * sizeof(uint32_t));
  CopyOut(block->secondList, secondList_, secondListCount_ * sizeof(uint32_t));
  CopyOut(block->byteBlock, byteBlock_, byteBlockLength_);
  block->modeCount = modeCount_;
  block->currentMode = currentMode_;
  block->formatCount = formatCount_;
  block->firstListCount = firstListCount_;
  block->secondListCount = secondListCount_;
  block->byteBlockLength = byteBlockLength_;
  block->wordA = wordA_;
  block->wordB = wordB_;
  return S_OK;
}

// The handle is cleared first and filled in only after Init succeeds, so a failed request leaves a
// null context in the block.
HRESULT Adapter::CreateContext(PdCreateContextBlock* block) {
  block->context = nullptr;
  DeviceContext* context = new (std::nothrow) DeviceContext;
  if (!context)
    return E_OUTOFMEMORY;
  HRESULT result =
      context->Init(this, block->passedOn, block->swapEffect, block->presentationInterval);
  if (FAILED(result)) {
    delete context;
    return result;
  }
  block->context = context;
  return result;
}

HRESULT Adapter::DestroyContext(PdDestroyContextBlock* block) {
  // Deleting null does nothing, so a null handle also ends in S_OK.
  delete static_cast<DeviceContext*>(block->context);
  return S_OK;
}

// Builds a mip chain over several requests, one level each. Level 0 creates the chain and parks it
// in pendingChain_, later levels join it, and the last index closes it. With levelCount 3, level 0
// makes the chain, level 1 is added, and level 2 is added and clears pendingChain_ because 2 + 1
// == 3.
HRESULT Adapter::CreateTextureLevel(PdCreateSurfaceBlock* block, RenderSurface** made) {
  // A chain has 1 to 11 levels, and each level lies inside its chain.
  if (block->levelCount == 0 || block->levelCount > TextureChain::kMaxLevels ||
      block->level >= block->levelCount)
    return E_FAIL;
  uint32_t level = static_cast<uint32_t>(block->level);
  if (level == 0) {
    TextureChain* chain = new (std::nothrow) TextureChain(static_cast<uint32_t>(block->levelCount));
    if (!chain)
      return E_OUTOFMEMORY;
    pendingChain_ = chain;
  }
  TextureChain* chain = pendingChain_;
  // The check above used this request's own levelCount, which may differ from the one the chain
  // was made with: level 3 of 5 passes there but is refused by a pending chain of 3 levels.
  if (!chain || level >= chain->LevelCount())
    return E_FAIL;  // no chain under construction for this level
  if (chain->Level(level))
    return E_FAIL;  // the chain holds this level already
  TextureLevel* texture = new (std::nothrow) TextureLevel;
  if (!texture) {
    // Only a chain made by this very call is thrown away. When a higher level runs out of memory,
    // the chain stays pending with the levels it has.
    if (level == 0 && !chain->Level(0)) {
      pendingChain_ = nullptr;
      delete chain;
    }
    return E_OUTOFMEMORY;
  }
  *made = texture;
  chain->SetLevel(level, texture);
  HRESULT result = texture->InitLevel(
      block->width, block->height, level, static_cast<uint32_t>(block->format),
      static_cast<uint32_t>(block->pool), static_cast<uint32_t>(block->usage), 3, this, chain);
  if (FAILED(result)) {
    // The failed level leaves its chain, and the chain stops being under
    // construction; a chain with no level left goes with it.
    texture->DetachFromChain();
    pendingChain_ = nullptr;
    if (chain->ReleaseLevel(level, texture))
      delete chain;
    // The texture is not deleted here: *made still points to it, and CreateSurface deletes it on
    // failure.
    return result;
  }
  // The highest index ends construction whether or not the levels between are filled, so it has to
  // arrive last; a level sent after it finds no pending chain.
  if (level + 1 == chain->LevelCount())
    pendingChain_ = nullptr;
  return result;
}

// The surface is handed out through *made before Init, so whether Init or BindBackBuffer fails,
// CreateSurface has the pointer and deletes it.
HRESULT Adapter::CreateBackBuffer(PdCreateSurfaceBlock* block, RenderSurface** made) {
  DeviceContext* context = static_cast<DeviceContext*>(block->deviceContext);
  if (!context)
    return E_FAIL;
  RenderSurface* surface = new (std::nothrow) RenderSurface;
  if (!surface)
    return E_OUTOFMEMORY;
  *made = surface;
  HRESULT result =
      surface->Init(block->width, block->height, static_cast<uint32_t>(block->format), 0,
                    static_cast<uint32_t>(block->usage), kSurfaceBackBuffer, true, this);
  if (FAILED(result))
    return result;
  return context->BindBackBuffer(surface);
}

// Each case leaves its object in `made` even when Init fails, and the common tail either deletes
// it or publishes it. The starting E_FAIL answers unknown resource types and a primary request
// with no primary surface.
HRESULT Adapter::CreateSurface(PdCreateSurfaceBlock* block) {
  DriverResource* made = nullptr;
  RenderSurface* surface = nullptr;
  HRESULT result = E_FAIL;
  const uint32_t format = static_cast<uint32_t>(block->format);
  const uint32_t usage = static_cast<uint32_t>(block->usage);
  const uint32_t pool = static_cast<uint32_t>(block->pool);
  switch (block->resourceType) {
    case PD_RESOURCE_RENDER_TARGET:
      if (!(made = surface = new (std::nothrow) RenderSurface)) {
        result = E_OUTOFMEMORY;
        break;
      }
      result = surface->Init(block->width, block->height, format, (caps_.words[4] >> 12) & 1, usage,
                             kSurfaceRenderTarget, false, this);
      break;
    case PD_RESOURCE_DEPTH_STENCIL: {
      bool onEgl = g_firstDepthStencil;
      // Spent by the first request itself, before it is known whether the surface can be made.
      g_firstDepthStencil = false;
      if (!(made = surface = new (std::nothrow) RenderSurface)) {
        result = E_OUTOFMEMORY;
        break;
      }
      result = surface->Init(block->width, block->height, format, 0, usage, kSurfaceDepthStencil,
                             onEgl, this);
      break;
    }
    case PD_RESOURCE_TEXTURE:
      result = CreateTextureLevel(block, &surface);
      made = surface;
      break;
    case PD_RESOURCE_PRIMARY:
      if (!primary_)
        break;
      // Hands out the adapter's own surface and reports its real properties in place of the
      // requested ones. It returns directly because nothing was made, which the tail would take
      // for a failure.
      block->resource = primary_;
      block->format = primary_->Format();
      block->width = primary_->Width();
      block->height = primary_->Height();
      block->byteSize = primary_->ByteSize();
      block->pool = primary_->Pool();
      return S_OK;
    case PD_RESOURCE_BACK_BUFFER:
      result = CreateBackBuffer(block, &surface);
      made = surface;
      break;
    case PD_RESOURCE_VERTEX_BUFFER: {
      VertexBuffer* buffer = new (std::nothrow) VertexBuffer;
      made = buffer;
      result = buffer ? buffer->Init(block->byteSize, static_cast<uint32_t>(block->vertexFormat),
                                     pool, this)
                      : E_OUTOFMEMORY;
      break;
    }
    case PD_RESOURCE_INDEX_BUFFER: {
      IndexBuffer* buffer = new (std::nothrow) IndexBuffer;
      made = buffer;
      result = buffer ? buffer->Init(block->byteSize, format, pool, this) : E_OUTOFMEMORY;
      break;
    }
    default:
      break;
  }
  if (FAILED(result) || !made) {
    delete made;
    block->resource = nullptr;
    // A success code without an object is turned into E_FAIL, so success implies a valid handle.
    return FAILED(result) ? result : E_FAIL;
  }
  block->resource = made;
  // Size and pool are read back from the object, since they may differ from what was asked for.
  block->byteSize = made->ByteSize();
  block->pool = made->Pool();
  return result;
}

HRESULT Adapter::DestroySurface(PdResourceBlock* block) {
  DriverResource* resource = static_cast<DriverResource*>(block->resource);
  // The primary surface belongs to the adapter although its handle was given out, so a request to
  // destroy it succeeds and leaves it alive.
  if (resource && resource != primary_)
    delete resource;  // its destructor tells the adapter
  return S_OK;
}

HRESULT Adapter::LockSurface(PdLockSurfaceBlock* block) {
  DriverResource* resource = static_cast<DriverResource*>(block->resource);
  if (!resource)
    return E_FAIL;
  LockArea area = {block->area.rect.left, block->area.rect.top, block->area.rect.right,
                   block->area.rect.bottom};
  // Starts empty, so a Lock that fails without filling it gives the caller a null pointer and a
  // zero pitch.
  LockResult out = {0, nullptr};
  HRESULT result = resource->Lock(area, block->flags, &out);
  block->pitchOrSize = out.pitchOrSize;
  block->pointer = out.pointer;
  return result;
}

HRESULT Adapter::UnlockSurface(PdResourceBlock* block) {
  DriverResource* resource = static_cast<DriverResource*>(block->resource);
  return resource ? resource->Unlock() : RESULT_INVALID_CALL;
}

// Nothing is done to the resource: kinds 1 and 2 only check that it exists and lies in pool 2, and
// kind 0 is accepted without looking at it.
HRESULT Adapter::ManageResource(PdManageResourceBlock* block) {
  switch (block->requestKind) {
    case 0:
      return S_OK;
    case 1:
    case 2: {
      const DriverResource* resource = static_cast<const DriverResource*>(block->resource);
      return resource && resource->Pool() == 2 ? S_OK : RESULT_INVALID_CALL;
    }
    default:
      return RESULT_UNSUPPORTED;
  }
}

// The loop does not stop at a match, so the last row naming both format and type decides. For
// R5G6B5 and type 1, rows with type masks 10 and 50 both have bit 1 set; the second has usage mask
// 1, so usage 1 gives true and usage 8 false. Usage bits other than 1 and 8 are ignored, and types
// from 32 up are refused before the shift, which would be undefined.
bool Adapter::IsFormatSupported(uint32_t format, uint32_t usage, uint32_t type) const {
  bool supported = false;
  for (uint32_t i = 0; i < formatCount_; ++i) {
    const PdSurfaceFormatEntry& entry = formats_[i];
    if (entry.format != format || type >= 32 || !(entry.resourceTypeMask & (1u << type)))
      continue;
    supported =
        !((usage & 1) && !(entry.usageMask & 1)) && !((usage & 8) && !(entry.usageMask & 8));
  }
  return supported;
}

// Accepts only a surface that matches the current mode exactly in size and format; on failure the
// previous front surface stays.
HRESULT Adapter::SetFrontSurface(RenderSurface* surface) {
  if (!surface || currentMode_ >= modeCount_)
    return E_FAIL;
  const PdDisplayMode& mode = modes_[currentMode_];
  if (surface->Width() != mode.width || surface->Height() != mode.height ||
      surface->Format() != mode.format)
    return E_FAIL;
  front_ = surface;
  return S_OK;
}

void Adapter::ForgetChain(const TextureChain* chain) {
  if (pendingChain_ == chain)
    pendingChain_ = nullptr;
}

void Adapter::ForgetSurface(const RenderSurface* surface) {
  // The primary takes over as front surface, unless it is the one going away.
  if (front_ == surface)
    front_ = surface != primary_ ? primary_ : nullptr;
  if (window_ != EGL_NO_SURFACE && windowOwner_ == surface) {
    // Destroying the current draw surface only marks it: GL keeps drawing into it until
    // the next back buffer is bound, but nothing presents it or asks its window again.
    eglDestroySurface(display_, window_);
    SetWindowSurface(EGL_NO_SURFACE, nullptr);
  }
}

// Pointers and counts are reset together, so later queries see empty lists.
void Adapter::FreeLists() {
  wcFree(modes_);
  wcFree(formats_);
  wcFree(firstList_);
  wcFree(secondList_);
  wcFree(byteBlock_);
  modes_ = nullptr;
  formats_ = nullptr;
  firstList_ = nullptr;
  secondList_ = nullptr;
  byteBlock_ = nullptr;
  modeCount_ = formatCount_ = firstListCount_ = secondListCount_ = byteBlockLength_ = 0;
}

void Adapter::ReleaseResources() {
  // Cleared before the primary is deleted, so code reached from its destructor gets null from
  // TheAdapter() and generation 0. The comparison leaves the pointer alone if another adapter has
  // since taken it over.
  if (g_adapter == this)
    g_adapter = nullptr;
  if (primary_) {
    RenderSurface* primary = primary_;
    // With primary_ already null, ForgetSurface sets front_ to null if this surface was in front.
    primary_ = nullptr;
    ForgetSurface(primary);
    delete primary;
  }
  FreeLists();
}

}  // namespace polydriver
