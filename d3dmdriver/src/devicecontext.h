// DeviceContext: the driver's rendering context. It holds the fixed-function
// state the runtime sets, the bound render target, depth-stencil surface,
// vertex and index buffers, the two texture stages, the context's GL
// framebuffer object and the pending present rectangles, and it executes the
// runtime's command buffers by translating their records into GL ES calls.
//
// Use: Init after construction; BindBackBuffer when the runtime makes the
// context's back buffer (this sets up the process's EGL context and window
// surface); then ProcessCommands for each command buffer and ValidateDevice
// on request. The handlers of the records are grouped by area:
// devicecontext.cpp (dispatch, targets and buffers), renderstate.cpp,
// texturestage.cpp, transforms.cpp (transforms, lights, materials, drawing),
// blits.cpp (clears, fills, copies and present) and swvertex.cpp (vertices
// transformed and lit on the CPU).
#pragma once

#include "commandrecord.h"
#include "drivermath.h"
#include "driverobject.h"
#include "glname.h"
#include "rendersurface.h"

namespace polydriver {

class VertexBuffer;
class IndexBuffer;
class TextureChain;

// A rectangle of a present: left, top, right, bottom.
struct PresentRect {
  int32_t left, top, right, bottom;
};

// The runtime's light record (92 bytes): type (1 point, 2 spot, 3
// directional), colours, position, direction, range and attenuations, each a
// float or a 16.16 value by the light's value format.
struct LightRecord {
  uint32_t type;
  uint32_t diffuse[4];
  uint32_t specular[4];
  uint32_t ambient[4];
  uint32_t position[3];
  uint32_t direction[3];
  uint32_t range;
  uint32_t attenuation[3];
};
static_assert(sizeof(LightRecord) == 92, "light record");

// The runtime's material (52 bytes): diffuse, ambient, specular as r, g, b, a,
// then the power.
struct MaterialRecord {
  uint32_t diffuse[4];
  uint32_t ambient[4];
  uint32_t specular[4];
  uint32_t power;
};
static_assert(sizeof(MaterialRecord) == 52, "material record");

// The state of one texture stage (160 bytes): the GL sampler values, the
// runtime's filter values, the combiner operations and arguments, the
// texture transform and the coordinate routing.
struct TextureStageRecord {
  uint32_t glWrapS, glWrapT;
  uint32_t glMinFilter, glMagFilter;
  uint32_t minFilter, magFilter, mipFilter;
  uint32_t colorOp, alphaOp;
  uint32_t colorArg1, colorArg2, colorArg0;
  uint32_t alphaArg1, alphaArg2, alphaArg0;
  uint32_t colorSelectsArg2, alphaSelectsArg2;
  uint32_t cameraSpacePosition;
  TransformRecord transform;
  uint32_t transformFormat;
  uint32_t parameter2804;
  uint32_t parameter2805;
  uint16_t generationIndex;
  uint16_t coordIndex;
};
static_assert(sizeof(TextureStageRecord) == 160, "texture-stage record");

struct Viewport {
  int32_t x, y, width, height;
  float minDepth, maxDepth;
};

// The runtime's argument and operation numbers of texture stages.
constexpr uint32_t kStageArgumentMask = 0x0F;
constexpr uint32_t kStageArgTexture = 2;
constexpr uint32_t kStageArgSpecular = 4;
constexpr uint32_t kStageOpDisable = 1;
constexpr uint32_t kStageCount = 2;

// Maps of the runtime's blend factors and stencil operations onto GL's.
uint32_t MapBlendFactor(uint32_t value);
uint32_t MapStencilOp(uint32_t value);
// 0xAARRGGBB to r, g, b, a in [0, 1].
void ArgbToFloat4(uint32_t argb, float* out);
// The GL minification filter of a runtime filter and mip filter.
uint32_t MapTextureFilter(uint32_t filter, uint32_t mip);
// Whether the stage's colour or alpha operation reads the argument.
bool StageUsesArgument(const TextureStageRecord& record, uint32_t argument);

// Clips a rectangle to a surface in place, ordering its corners first.
void ClipRectToSurface(PresentRect* rect, const RenderSurface& surface);
// Copies the overlap of two rectangles' sizes row by row, without conversion.
uint32_t CopySurfaceRect(RenderSurface* source, const PresentRect& sourceRect,
                         RenderSurface* destination, const PresentRect& destinationRect);
// Rescales a rectangle into another (filter 1 point, others bilinear).
uint32_t StretchBilinear(RenderSurface* source, const PresentRect& sourceRect,
                         RenderSurface* destination, const PresentRect& destinationRect,
                         uint32_t filter);
// The channels of one pixel of the format: r, g, b and, for formats with
// alpha, a.
void UnpackPixel(const uint8_t* pixel, uint32_t format, uint16_t* out);

class DeviceContext : public DriverObject {
 public:
  DeviceContext();
  ~DeviceContext() override;
  HRESULT Reserved() override { return E_FAIL; }
  virtual HRESULT Init(Adapter* adapter, PdWord firstWord, PdWord swapEffect, PdWord interval);

  HRESULT BindBackBuffer(RenderSurface* surface);
  // Called while a resource is being destroyed: no live context holds it any longer as
  // its render target, depth-stencil surface, stream or index buffer or back buffer, so
  // each of those bindings reads as none from then on (the runtime may destroy what a
  // context still has bound).
  static void UnbindEverywhere(const DriverResource* gone);
  // Called while a texture chain is being freed: no stage of a live context samples it.
  static void UnbindTextureEverywhere(const TextureChain* chain);
  HRESULT ProcessCommands(const uint8_t* buffer, uintptr_t start, uintptr_t end);
  HRESULT ValidateDevice(PdWord* passes) const;

  // The pending present rectangles; 0 when none are pending.
  uint32_t GetPresentRects(const PresentRect** source, const PresentRect** destination) const;

  uint32_t Framebuffer() const { return framebuffer_.Get(); }
  uint32_t SwapEffect() const { return swapEffect_; }
  bool InScene() const { return inScene_ != 0; }
  RenderSurface* RenderTarget() const { return renderTarget_; }
  RenderSurface* DepthStencil() const { return depthStencil_; }
  VertexBuffer* StreamBuffer() const { return streamBuffer_; }
  IndexBuffer* Indices() const { return indexBuffer_; }
  const TextureStageRecord& Stage(uint32_t stage) const { return stages_[stage & 1]; }

  // Command handlers, one item each.
  void SetRenderTarget(const ItemReader& item);
  void SetStreamSource(const ItemReader& item);
  void SetIndices(const ItemReader& item);
  void SetRenderState(uint32_t state, uint32_t value);
  void SetTextureStageState(uint32_t stage, uint32_t state, PdWord value);
  void SetTransform(const TransformRecord& record);
  void SetViewport(const Viewport& viewport);
  // The viewport the runtime set last, or the whole render target until it sets one.
  Viewport EffectiveViewport() const;
  void UpdateTransformMode();
  void SetMaterial(const MaterialRecord& material, uint32_t valueFormat);
  void EnableLight(uint32_t index, bool on);
  void SetLight(uint32_t index, const LightRecord& light, uint32_t valueFormat);
  void DrawPrimitive(const ItemReader& item);
  void DrawIndexedPrimitive(const ItemReader& item);
  void ProcessVertices(const ItemReader& item);
  void Present(const ItemReader& item);
  void Clear(const ItemReader& item);
  void ColorFill(const ItemReader& item);
  void CopyRects(const ItemReader& item);
  void StretchRect(const ItemReader& item);
  HRESULT ReservePresentRects(uint32_t count);

 private:
  // Executes one record's items; E_FAIL for a malformed stream.
  HRESULT ExecuteRecord(uint32_t opcode, uint32_t count, const uint8_t* items, uintptr_t available,
                        uintptr_t* consumed);
  void ExecuteItem(uint32_t opcode, const ItemReader& item);
  void ExecuteLightItem(const ItemReader& item);

  // Gives GL the arrays of this context's stream buffer, as its stages read them. Device
  // contexts share GL's arrays: each draw gives its own again, since another context may
  // have given others since, or destroyed the buffer they came from.
  void ApplyStageBindings();
  void SetColorOp(uint32_t stage, uint32_t op);
  void SetAlphaOp(uint32_t stage, uint32_t op);
  void MapCombineArgument(uint32_t stage, uint32_t argument, uint32_t sourceName,
                          uint32_t operandName);
  void UpdateStageEnable(const TextureStageRecord& record);
  void SelectStage(uint32_t stage);
  void SetTextureCoordIndex(TextureStageRecord& record, uint32_t value);
  void SetStencilFunc();
  void SetDepthBias();

  // Gives GL the effective viewport, unless the screen projection is in force.
  void ApplyViewport();
  void LoadMatrix(uint32_t valueFormat, const uint32_t* values);
  void MultMatrix(uint32_t valueFormat, const uint32_t* values);
  // Whether the `count` indices from `start` of the index buffer lie below `vertexCount`.
  bool IndicesInside(uint32_t start, uint64_t count, uint64_t vertexCount);
  void DrawEmulatedTriangles(uint32_t type, uint32_t start, uint32_t count, const uint16_t* indices,
                             uint32_t indexedStart);

  void PresentRects(const ItemReader& item, RenderSurface* source);
  // Makes the surface this context's back buffer (NULL: none), unlinking the previous one.
  void LinkBackBuffer(RenderSurface* surface);
  void Unbind(const DriverResource* gone);
  void UnbindTexture(const TextureChain* chain);
  // Detaches what the context's framebuffer holds at the attachment point, so that it
  // keeps no surface that is going.
  void DetachFromFramebuffer(GLenum attachment);

  Adapter* adapter_ = nullptr;
  uint32_t inScene_ = 0;
  uint32_t lightingEnabled_ = 0;
  uint32_t colorVertex_ = 0;
  uint32_t specularEnable_ = 0;
  uint32_t localViewer_ = 0;
  LightRecord lights_[2] = {};
  uint32_t lightFormat_[2] = {kValueFormatFloat, kValueFormatFloat};
  uint32_t lightEnabled_[2] = {0, 0};
  uint8_t ambient_[4] = {0, 0, 0, 0};  // r, g, b, a
  uint32_t diffuseSource_ = 1;
  uint32_t specularSource_ = 2;
  uint32_t ambientSource_ = 0;
  MaterialRecord material_ = {};
  uint32_t materialFormat_ = kValueFormatFloat;  // of the last material accepted
  RenderSurface* renderTarget_ = nullptr;
  RenderSurface* depthStencil_ = nullptr;
  VertexBuffer* streamBuffer_ = nullptr;
  IndexBuffer* indexBuffer_ = nullptr;
  uint32_t fillMode_ = 3;
  uint32_t cullMode_ = 3;
  uint32_t swapEffect_ = 0;
  uint32_t presentationInterval_ = 0;
  TransformRecord view_ = {};
  TransformRecord world_ = {};
  TransformRecord projection_ = {};
  float screenProjection_[16] = {};
  Viewport viewport_ = {};
  bool viewportSet_ = false;
  uint32_t renderState36_ = 0;
  uint32_t sourceBlend_ = 0;
  uint32_t destinationBlend_ = 0;
  uint32_t alphaFunction_ = 8;
  uint32_t alphaReference_ = 0;
  uint32_t stencilFunction_ = 0;
  uint32_t stencilReference_ = 0;
  uint32_t stencilMask_ = 0;
  uint32_t stencilFail_ = 0;
  uint32_t stencilDepthFail_ = 0;
  uint32_t stencilPass_ = 0;
  uint32_t activeStage_ = 0;
  uint32_t screenProjectionActive_ = 0;
  PresentRect* presentRects_ = nullptr;  // sources then destinations, one heap block
  uint32_t presentCount_ = 0;
  uint32_t presentCapacity_ = 0;
  TextureStageRecord stages_[kStageCount] = {};
  uint32_t stageTexture_[kStageCount] = {0, 0};
  const TextureChain* stageChain_[kStageCount] = {nullptr, nullptr};  // whose texture each is
  float slopeScaledDepthBias_ = 0.0f;
  float depthBias_ = 0.0f;
  GlName framebuffer_;
  RenderSurface* backBuffer_ = nullptr;  // the last back buffer bound, linked to this context
  // The list of live contexts, which destroyed resources are unbound from.
  DeviceContext* previousLive_ = nullptr;
  DeviceContext* nextLive_ = nullptr;
};

}  // namespace polydriver
