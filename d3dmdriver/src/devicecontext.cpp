#include "devicecontext.h"

#include <rastercore/private.h>

#include "adapter.h"
#include "sharedheap.h"

namespace polydriver {

DeviceContext::~DeviceContext() {
  TheSharedHeap().Free(presentRects_);
  if (framebuffer_) {
    GLuint name = framebuffer_;
    glDeleteFramebuffersOES(1, &name);
  }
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
  *destination = presentCount_ ? presentRects_ + presentCount_ : nullptr;
  return presentCount_;
}

HRESULT DeviceContext::BindBackBuffer(RenderSurface* surface) {
  Adapter* adapter = adapter_;
  if (!adapter || !surface)
    return E_FAIL;
  EGLDisplay display = adapter->Display();
  // One EGL context and window surface for the process: a new back buffer replaces them.
  if (adapter->WindowSurface() != EGL_NO_SURFACE) {
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, adapter->WindowSurface());
    adapter->SetWindowSurface(EGL_NO_SURFACE);
  }
  if (adapter->Context() != EGL_NO_CONTEXT) {
    eglDestroyContext(display, adapter->Context());
    adapter->SetContext(EGL_NO_CONTEXT);
  }
  EGLContext context = eglCreateContext(display, adapter->Config(), EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT)
    return E_FAIL;
  adapter->SetContext(context);
  EGLSurface window = eglCreateWindowSurface(
      display, adapter->Config(), reinterpret_cast<EGLNativeWindowType>(surface), nullptr);
  if (window == EGL_NO_SURFACE)
    return E_FAIL;
  adapter->SetWindowSurface(window);
  if (!eglMakeCurrent(display, window, window, context))
    return E_FAIL;

  GLuint framebuffer = 0;
  glGenFramebuffersOES(1, &framebuffer);
  framebuffer_ = framebuffer;
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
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

  surface->SetLinkedContext(this);
  return S_OK;
}

}  // namespace polydriver
