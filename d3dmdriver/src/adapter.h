// The driver's one process-wide adapter: the EGL display and configuration,
// the process's EGL context and window surface, the capabilities and lists
// reported to the runtime, the primary and front surfaces, the texture chain
// under construction, and the adapter-level entries of the driver table.
//
// A static Adapter is constructed when the library loads and publishes itself
// in the process-wide adapter pointer; D3DM_Initialize runs Init; DllMain's
// process detach calls ReleaseResources; the static's destructor releases the
// EGL objects and terminates the display.
#pragma once

#include <EGL/egl.h>
#include <polydriver/d3dm.h>

namespace polydriver {

class RenderSurface;
class TextureChain;

class Adapter {
 public:
  Adapter();
  virtual ~Adapter();

  virtual HRESULT Init(PdWord a, PdWord b);
  virtual HRESULT InitEgl();
  virtual HRESULT ChooseConfig();
  virtual HRESULT SetDefaultCaps(PdWord a, PdWord b);
  virtual HRESULT InitLists();

  HRESULT CreatePrimarySurface(uint32_t modeIndex);
  HRESULT GetAdapterInfo(PdAdapterInfoBlock* block);
  HRESULT CreateContext(PdCreateContextBlock* block);
  HRESULT DestroyContext(PdDestroyContextBlock* block);
  HRESULT CreateSurface(PdCreateSurfaceBlock* block);
  HRESULT DestroySurface(PdResourceBlock* block);
  HRESULT LockSurface(PdLockSurfaceBlock* block);
  HRESULT UnlockSurface(PdResourceBlock* block);
  HRESULT ManageResource(PdManageResourceBlock* block);
  bool IsFormatSupported(uint32_t format, uint32_t usage, uint32_t type) const;
  HRESULT SetFrontSurface(RenderSurface* surface);
  void OnPresentInterval(uint32_t) {}
  void ReleaseResources();

  const PdAdapterCaps& Caps() const { return caps_; }
  RenderSurface* PrimarySurface() const { return primary_; }
  RenderSurface* FrontSurface() const { return front_; }
  TextureChain* PendingChain() const { return pendingChain_; }
  // A chain that is being freed stops being the chain under construction.
  void ForgetChain(const TextureChain* chain);
  // A surface that is being freed stops being the front surface (the primary takes its
  // place) and, for a back buffer, the native window of the window surface, which is
  // destroyed with it.
  void ForgetSurface(const RenderSurface* surface);

  EGLDisplay Display() const { return display_; }
  EGLConfig Config() const { return config_; }
  EGLContext Context() const { return context_; }
  EGLSurface WindowSurface() const { return window_; }
  // Starts using `context`. One made sharing the objects of the context it replaces keeps
  // their names alive; any other starts a new generation of GL object names (GlName).
  void SetContext(EGLContext context, bool sharesObjects) {
    context_ = context;
    if (context == EGL_NO_CONTEXT)
      return;
    ++contextGeneration_;
    if (!sharesObjects)
      ++glGeneration_;
  }
  uint32_t GlGeneration() const { return glGeneration_; }
  uint32_t ContextGeneration() const { return contextGeneration_; }
  // The window surface and the back buffer whose address is its native window.
  void SetWindowSurface(EGLSurface window, const RenderSurface* nativeWindow) {
    window_ = window;
    windowOwner_ = nativeWindow;
  }

  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

 private:
  HRESULT CreateTextureLevel(PdCreateSurfaceBlock* block, RenderSurface** made);
  HRESULT CreateBackBuffer(PdCreateSurfaceBlock* block, RenderSurface** made);
  void FreeLists();

  uint8_t identifier_[PD_ADAPTER_IDENTIFIER_BYTES] = {};
  PdAdapterCaps caps_ = {};
  uint32_t modeCount_ = 0;
  PdDisplayMode* modes_ = nullptr;
  uint32_t currentMode_ = 0;
  uint32_t formatCount_ = 0;
  PdSurfaceFormatEntry* formats_ = nullptr;
  uint32_t firstListCount_ = 0;
  uint32_t* firstList_ = nullptr;
  uint32_t wordA_ = 0;
  uint32_t wordB_ = 0;
  uint32_t secondListCount_ = 0;
  uint32_t* secondList_ = nullptr;
  uint32_t byteBlockLength_ = 0;
  uint8_t* byteBlock_ = nullptr;
  TextureChain* pendingChain_ = nullptr;
  RenderSurface* primary_ = nullptr;
  RenderSurface* front_ = nullptr;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface window_ = EGL_NO_SURFACE;
  const RenderSurface* windowOwner_ = nullptr;
  uint32_t glGeneration_ = 0;
  uint32_t contextGeneration_ = 0;
};

// The adapter the driver-table entries use; NULL once its resources are released.
Adapter* TheAdapter();

}  // namespace polydriver
