#include "devicecontext.h"

#include <rastercore/private.h>

#include "adapter.h"
#include "sharedheap.h"
#include "texture.h"
#include "vertexbuffer.h"

namespace polydriver {

namespace {

DeviceContext* g_firstLiveContext = nullptr;

// The context that is about to go lets go of the objects it has bound, which live on in
// the context that replaces it: the platform would keep an object alive for as long as a
// destroyed context holds it bound, past its deletion. The white images of its own
// texture 0 go too: the platform does not free them with a context whose objects live on.
void ReleaseBindings() {
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

DeviceContext::DeviceContext() {
  nextLive_ = g_firstLiveContext;
  if (nextLive_)
    nextLive_->previousLive_ = this;
  g_firstLiveContext = this;
  // The screen projection maps pretransformed x and y once its scale and
  // sign are filled in; depth goes from [0, 1] to [-1, 1].
  screenProjection_[10] = 2.0f;
  screenProjection_[12] = -1.0f;
  screenProjection_[13] = 1.0f;
  screenProjection_[14] = -1.0f;
  screenProjection_[15] = 1.0f;
  stages_[1].generationIndex = 1;
  stages_[1].coordIndex = 1;
  // Until the runtime sets them, the transforms are the identity, as GL's own matrices
  // and software vertex processing take them.
  world_ = IdentityTransform(0);
  view_ = IdentityTransform(1);
  projection_ = IdentityTransform(2);
  for (uint32_t stage = 0; stage < kStageCount; ++stage) {
    stages_[stage].transform = IdentityTransform(3 + stage);
    stages_[stage].transformFormat = kValueFormatFloat;
  }
}

DeviceContext::~DeviceContext() {
  (previousLive_ ? previousLive_->nextLive_ : g_firstLiveContext) = nextLive_;
  if (nextLive_)
    nextLive_->previousLive_ = previousLive_;
  LinkBackBuffer(nullptr);
  TheSharedHeap().Free(presentRects_);
  framebuffer_.Delete(glDeleteFramebuffersOES);
}

HRESULT DeviceContext::Init(Adapter* adapter, PdWord, PdWord swapEffect, PdWord interval) {
  adapter_ = adapter;
  swapEffect_ = static_cast<uint32_t>(swapEffect);
  presentationInterval_ = static_cast<uint32_t>(interval);
  return S_OK;
}

uint32_t DeviceContext::GetPresentRects(const PresentRect** source,
                                        const PresentRect** destination) const {
  *source = presentCount_ ? presentRects_ : nullptr;
  *destination = presentCount_ ? presentRects_ + presentCapacity_ : nullptr;
  return presentCount_;
}

HRESULT DeviceContext::BindBackBuffer(RenderSurface* surface) {
  Adapter* adapter = adapter_;
  if (!adapter || !surface)
    return E_FAIL;
  // The pixels a held lock hands out go with the EGL context that is about to be
  // replaced, while the runtime may still write them: no new context until each is back.
  if (RenderSurface::LiveLocksHeld() != 0)
    return RESULT_INVALID_CALL;
  // The framebuffer of an earlier back buffer goes while its context is still current.
  framebuffer_.Delete(glDeleteFramebuffersOES);
  EGLDisplay display = adapter->Display();
  if (adapter->Context() != EGL_NO_CONTEXT && eglGetCurrentContext() == adapter->Context())
    ReleaseBindings();
  // One EGL context and window surface for the process: a new back buffer replaces them.
  if (adapter->WindowSurface() != EGL_NO_SURFACE) {
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, adapter->WindowSurface());
    adapter->SetWindowSurface(EGL_NO_SURFACE, nullptr);
  }
  // The new context shares the objects of the one it replaces: the textures, buffers and
  // renderbuffers of every resource, and the framebuffers of other device contexts, live
  // on under their names. Only when it cannot share does it start without them.
  const EGLContext previous = adapter->Context();
  EGLContext context = eglCreateContext(display, adapter->Config(), previous, nullptr);
  const bool shares = previous != EGL_NO_CONTEXT && context != EGL_NO_CONTEXT;
  if (context == EGL_NO_CONTEXT && previous != EGL_NO_CONTEXT)
    context = eglCreateContext(display, adapter->Config(), EGL_NO_CONTEXT, nullptr);
  if (previous != EGL_NO_CONTEXT) {
    eglDestroyContext(display, previous);
    adapter->SetContext(EGL_NO_CONTEXT, false);
  }
  if (context == EGL_NO_CONTEXT)
    return E_FAIL;
  adapter->SetContext(context, shares);
  EGLSurface window = eglCreateWindowSurface(
      display, adapter->Config(), reinterpret_cast<EGLNativeWindowType>(surface), nullptr);
  if (window == EGL_NO_SURFACE)
    return E_FAIL;
  adapter->SetWindowSurface(window, surface);
  if (!eglMakeCurrent(display, window, window, context))
    return E_FAIL;

  framebuffer_.Make(glGenFramebuffersOES);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_.Get());
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                               0);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                               0);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);

  rcSetAPIModeFn setApiMode = reinterpret_cast<rcSetAPIModeFn>(eglGetProcAddress("glSetAPIMode"));
  rcInitShaderStateD3DMFn initShaderState =
      reinterpret_cast<rcInitShaderStateD3DMFn>(eglGetProcAddress("glInitShaderStateD3DM"));
  if (!setApiMode || !initShaderState)
    return E_FAIL;
  setApiMode(1);
  initShaderState();

  glClearColorx(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // A stage with no texture of its own samples white.
  static const GLubyte kWhite[4] = {255, 255, 255, 255};
  glActiveTexture(GL_TEXTURE1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
  glActiveTexture(GL_TEXTURE0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
  // The new GL context starts from GL's own matrices: it gets this context's
  // transforms, the projection through the runtime's depth range, as the
  // software vertex processing maps them.
  screenProjectionActive_ = 0;
  SetTransform(world_);
  SetTransform(projection_);

  LinkBackBuffer(surface);
  return S_OK;
}

void DeviceContext::LinkBackBuffer(RenderSurface* surface) {
  // rastercore asks a back buffer's linked context for the present rectangles: only the
  // context's last back buffer keeps the link, and the link goes with either of them.
  if (backBuffer_ && backBuffer_->LinkedContext() == this)
    backBuffer_->SetLinkedContext(nullptr);
  backBuffer_ = surface;
  if (surface)
    surface->SetLinkedContext(this);
}

void DeviceContext::UnbindEverywhere(const DriverResource* gone) {
  for (DeviceContext* c = g_firstLiveContext; c; c = c->nextLive_)
    c->Unbind(gone);
}

void DeviceContext::UnbindTextureEverywhere(const TextureChain* chain) {
  for (DeviceContext* c = g_firstLiveContext; c; c = c->nextLive_)
    c->UnbindTexture(chain);
}

// Each binding of the resource becomes what the runtime would get by setting none: a
// context without a render target takes no clears or draws, one without a depth-stencil
// surface no depth or stencil work, and one without a stream or index buffer draws
// nothing from it.
void DeviceContext::Unbind(const DriverResource* gone) {
  if (!gone)
    return;
  if (renderTarget_ == gone) {
    if (renderTarget_->RenderbufferName() != 0)
      DetachFromFramebuffer(GL_COLOR_ATTACHMENT0_OES);
    renderTarget_ = nullptr;
  }
  if (depthStencil_ == gone) {
    if (depthStencil_->RenderbufferName() != 0)
      DetachFromFramebuffer(GL_DEPTH_ATTACHMENT_OES);
    depthStencil_ = nullptr;
  }
  if (streamBuffer_ == gone) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    streamBuffer_ = nullptr;
  }
  if (indexBuffer_ == gone) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indexBuffer_ = nullptr;
  }
  if (backBuffer_ == gone)
    backBuffer_ = nullptr;  // the surface's link to this context goes with the surface
}

// A stage whose texture is gone is a stage that was never given one: its name is 0 and
// its unit samples as the stage's operations then say.
void DeviceContext::UnbindTexture(const TextureChain* chain) {
  for (uint32_t stage = 0; stage < kStageCount; ++stage) {
    if (!chain || stageChain_[stage] != chain)
      continue;
    stageChain_[stage] = nullptr;
    stageTexture_[stage] = 0;
    const uint32_t active = activeStage_;
    SelectStage(stage);
    UpdateStageEnable(stages_[stage]);
    SelectStage(active);
  }
}

void DeviceContext::DetachFromFramebuffer(GLenum attachment) {
  // GL lets go of a deleted renderbuffer or texture only in the framebuffer bound at the
  // time; the context's own framebuffer may not be the one bound.
  if (!framebuffer_.IsLive())
    return;
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_.Get());
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, attachment, GL_RENDERBUFFER_OES, 0);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(bound));
}

HRESULT DeviceContext::ProcessCommands(const uint8_t* buffer, uintptr_t start, uintptr_t end) {
  if (!buffer)
    return E_FAIL;
  uintptr_t offset = start;
  while (offset < end) {
    // A header or item cut off by the end of the buffer makes the stream
    // malformed: nothing past the end is read.
    if (end - offset < kCommandHeaderBytes)
      return E_FAIL;
    const uint8_t* header = buffer + offset;
    const uint32_t opcode = header[0];
    const uint32_t count = static_cast<uint32_t>(header[2]) | static_cast<uint32_t>(header[3]) << 8;
    if (opcode > kOpLast)
      return E_FAIL;
    uintptr_t consumed = 0;
    const uintptr_t available = end - offset - kCommandHeaderBytes;
    HRESULT result =
        ExecuteRecord(opcode, count, header + kCommandHeaderBytes, available, &consumed);
    if (FAILED(result))
      return result;
    offset += kCommandHeaderBytes + consumed;
  }
  return S_OK;
}

namespace {

// The byte size of an item of a fixed size; 0 for opcodes whose size depends
// on the item.
uintptr_t FixedItemBytes(uint32_t opcode) {
  switch (opcode) {
    case kOpCopyRects:
      return item::kCopyBytes;
    case kOpSetRenderTarget:
      return item::kTargetBytes;
    case kOpSetRenderState:
      return 8;
    case kOpSetTransform:
      return sizeof(TransformRecord);
    case kOpSetViewport:
      return 24;
    case kOpSetMaterial:
      return 56;
    case kOpSkipped10:
    case kOpSkipped13:
      return 4;
    case kOpSetTextureStageState:
      return item::kStageStateBytes;
    case kOpProcessVertices:
      return item::kProcessBytes;
    case kOpDrawPrimitive:
      return 12;
    case kOpDrawIndexedPrimitive:
      return 24;
    case kOpSetStreamSource:
      return item::kStreamBytes;
    case kOpSetIndices:
      return item::kIndicesBytes;
    case kOpColorFill:
      return item::kFillBytes;
    case kOpStretchRect:
      return item::kStretchBytes;
    default:
      return 0;
  }
}

// The size of the item at `data`, or 0 when it does not fit in `available`
// bytes or its kind is unknown.
uintptr_t ItemBytes(uint32_t opcode, const uint8_t* data, uintptr_t available) {
  uintptr_t bytes = FixedItemBytes(opcode);
  if (bytes == 0) {
    ItemReader head(data, available);
    uint64_t variable = 0;
    switch (opcode) {
      case kOpPresent:
        if (available < item::kPresentClipRects)
          return 0;
        variable = item::kPresentClipRects + uint64_t{kRectBytes} * head.U32(item::kPresentCount);
        break;
      case kOpClear:
        if (available < item::kClearRects)
          return 0;
        variable = item::kClearRects + uint64_t{kRectBytes} * head.U32(item::kClearCount);
        break;
      case kOpLight: {
        if (available < item::kLightShortBytes)
          return 0;
        const uint32_t kind = head.U32(4);
        variable = kind <= 1 ? item::kLightShortBytes : kind <= 3 ? item::kLightLongBytes : 0;
        break;
      }
      case kOpSkipped14: {
        if (available < 8)
          return 0;
        const uint32_t kind = head.U32(4);
        variable = kind == 0 ? 8 : kind == 1 ? 1032 : 0;
        break;
      }
      default:
        return 0;
    }
    if (variable > available)
      return 0;
    bytes = static_cast<uintptr_t>(variable);
  }
  return bytes <= available ? bytes : 0;
}

}  // namespace

HRESULT DeviceContext::ExecuteRecord(uint32_t opcode, uint32_t count, const uint8_t* items,
                                     uintptr_t available, uintptr_t* consumed) {
  if (opcode == kOpBeginScene || opcode == kOpEndScene) {
    inScene_ = opcode == kOpBeginScene;  // no items, whatever the count says
    return S_OK;
  }
  uintptr_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uintptr_t bytes = ItemBytes(opcode, items + used, available - used);
    if (bytes == 0)
      return E_FAIL;
    ExecuteItem(opcode, ItemReader(items + used, bytes));
    used += bytes;
  }
  *consumed = used;
  return S_OK;
}

void DeviceContext::ExecuteItem(uint32_t opcode, const ItemReader& item) {
  switch (opcode) {
    case kOpPresent:
      Present(item);
      break;
    case kOpCopyRects:
      CopyRects(item);
      break;
    case kOpClear:
      Clear(item);
      break;
    case kOpSetRenderTarget:
      SetRenderTarget(item);
      break;
    case kOpSetRenderState:
      SetRenderState(item.U32(0), item.U32(4));
      break;
    case kOpSetTransform: {
      TransformRecord record;
      item.Copy(0, &record, sizeof record);
      SetTransform(record);
      break;
    }
    case kOpSetViewport: {
      Viewport viewport;
      item.Copy(0, &viewport, sizeof viewport);
      SetViewport(viewport);
      break;
    }
    case kOpSetMaterial: {
      MaterialRecord material;
      item.Copy(0, &material, sizeof material);
      SetMaterial(material, item.U32(sizeof material));
      break;
    }
    case kOpLight:
      ExecuteLightItem(item);
      break;
    case kOpSetTextureStageState:
      SetTextureStageState(item.U16(0), item.U16(2), item.Word(item::kStageStateValue));
      break;
    case kOpProcessVertices:
      ProcessVertices(item);
      break;
    case kOpDrawPrimitive:
      DrawPrimitive(item);
      break;
    case kOpDrawIndexedPrimitive:
      DrawIndexedPrimitive(item);
      break;
    case kOpSetStreamSource:
      SetStreamSource(item);
      break;
    case kOpSetIndices:
      SetIndices(item);
      break;
    case kOpColorFill:
      ColorFill(item);
      break;
    case kOpStretchRect:
      StretchRect(item);
      break;
    default:
      break;  // records the driver steps over
  }
}

void DeviceContext::ExecuteLightItem(const ItemReader& item) {
  const uint32_t index = item.U32(0);
  const uint32_t kind = item.U32(4);
  if (kind <= 1) {
    EnableLight(index, kind == 0);
    return;
  }
  LightRecord light;
  item.Copy(item::kLightRecord, &light, sizeof light);
  SetLight(index, light, item.U32(item::kLightFormat));
  EnableLight(index, kind == 2);
}

void DeviceContext::SetRenderTarget(const ItemReader& item) {
  DriverResource* target = item.Handle<DriverResource>(0);
  DriverResource* depthStencil = item.Handle<DriverResource>(kHandleBytes);
  if (inScene_ || !target || (target->GetType() != 1 && target->GetType() != 3))
    return;
  RenderSurface* surface = static_cast<RenderSurface*>(target);
  // A surface on the EGL window buffers is drawn through framebuffer 0.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES,
                       surface->RenderbufferName() == 0 ? 0 : framebuffer_.Get());
  renderTarget_ = surface;
  surface->AttachToFramebuffer();
  UpdateTransformMode();
  if (!depthStencil) {
    depthStencil_ = nullptr;
  } else if (depthStencil->GetType() == 1) {
    depthStencil_ = static_cast<RenderSurface*>(depthStencil);
    depthStencil_->AttachToFramebuffer();
  }
}

void DeviceContext::ApplyStageBindings() {
  if (!streamBuffer_)
    return;
  TextureStageBinding bindings[kStageCount];
  for (uint32_t stage = 0; stage < kStageCount; ++stage) {
    bindings[stage].texCoordIndex = stages_[stage].coordIndex;
    bindings[stage].cameraSpacePosition = stages_[stage].cameraSpacePosition != 0;
  }
  streamBuffer_->Bind(bindings);
}

void DeviceContext::SetStreamSource(const ItemReader& item) {
  if (item.U32(0) != 0)
    return;
  DriverResource* buffer = item.Handle<DriverResource>(item::kStreamBuffer);
  if (!buffer) {
    if (streamBuffer_)
      glBindBuffer(GL_ARRAY_BUFFER, 0);
    streamBuffer_ = nullptr;
    return;
  }
  if (buffer->GetType() != 6) {
    streamBuffer_ = nullptr;
    return;
  }
  streamBuffer_ = static_cast<VertexBuffer*>(buffer);
  ApplyStageBindings();
  UpdateTransformMode();
}

void DeviceContext::SetIndices(const ItemReader& item) {
  DriverResource* buffer = item.Handle<DriverResource>(0);
  if (!buffer) {
    if (indexBuffer_)
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indexBuffer_ = nullptr;
    return;
  }
  if (buffer->GetType() != 7)
    return;
  indexBuffer_ = static_cast<IndexBuffer*>(buffer);
  indexBuffer_->Bind(nullptr);
}

HRESULT DeviceContext::ValidateDevice(PdWord* passes) const {
  bool valid = streamBuffer_ != nullptr;
  for (const TextureStageRecord& stage : stages_)
    if (StageUsesArgument(stage, kStageArgSpecular))
      valid = false;
  *passes = valid ? 1 : 0;
  return valid ? S_OK : RESULT_INVALID_CALL;
}

}  // namespace polydriver
