/*
 * Keeps each texture level's pixels in a shadow block of the shared heap and copies them into a GL
 * texture. Lock hands out the shadow, and Unlock uploads the level, so GL sees CPU writes only
 * after Unlock. The levels of one texture share a chain that owns the GL name; the last level to
 * be destroyed deletes it. GL calls here need the owning context current.
 */
#include "texture.h"

#include <rastercore/private.h>
#include <wincore/runtime.h>

#include "adapter.h"
#include "devicecontext.h"
#include "formatinfo.h"
#include "sharedheap.h"

namespace polydriver {

namespace {

struct GlTextureFormat {
  uint32_t format;
  GLenum internalFormat;
  GLenum type;
  GLenum pixelFormat;
};

// A format without a row here cannot become a texture level, because InitLevel fails when the
// lookup returns null.
const GlTextureFormat kGlTextureFormats[] = {
    {D3DMFMT_R8G8B8, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB},
    {D3DMFMT_A8R8G8B8, 0x8058 /* GL_RGBA8 */, 0x8367 /* GL_UNSIGNED_INT_8_8_8_8_REV */, GL_RGBA},
    {D3DMFMT_X8R8G8B8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB},
    {D3DMFMT_R5G6B5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB},
    {D3DMFMT_A1R5G5B5, GL_RGBA, 0x8366 /* GL_UNSIGNED_SHORT_1_5_5_5_REV */, GL_RGBA},
    {D3DMFMT_A4R4G4B4, GL_RGBA, 0x8365 /* GL_UNSIGNED_SHORT_4_4_4_4_REV */, GL_RGBA},
};

const GlTextureFormat* FindGlFormat(uint32_t format) {
  for (const GlTextureFormat& entry : kGlTextureFormats)
    if (entry.format == format)
      return &entry;
  return nullptr;
}

}  // namespace

TextureChain::TextureChain(uint32_t levelCount) : levelCount_(levelCount) {
  texture_.Make(glGenTextures);
}

TextureChain::~TextureChain() {
  // Device contexts drop the chain first, while its texture name still exists.
  DeviceContext::UnbindTextureEverywhere(this);
  texture_.Delete(glDeleteTextures);
}

// As this form is noexcept, a null from wcMalloc makes the new expression yield null without
// running the constructor, so callers must test the result.
void* TextureChain::operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return wcMalloc(bytes);
}
void TextureChain::operator delete(void* block) noexcept {
  wcFree(block);
}
void TextureChain::operator delete(void* block, const std::nothrow_t&) noexcept {
  wcFree(block);
}

void TextureChain::SetLevel(uint32_t index, TextureLevel* level) {
  if (index < kMaxLevels)
    levels_[index] = level;
}

// The slot is cleared only if it still holds this level, so a replaced level cannot evict its
// successor. The result tells whether the chain is now empty: with levels 0 and 1 set, releasing 0
// gives false and then releasing 1 gives true.
bool TextureChain::ReleaseLevel(uint32_t index, const TextureLevel* level) {
  if (index < kMaxLevels && levels_[index] == level)
    levels_[index] = nullptr;
  for (TextureLevel* occupied : levels_)
    if (occupied)
      return false;
  return true;
}

TextureLevel::~TextureLevel() {
  // Unbound while it is still whole (the surface's own destructor finds nothing left).
  DeviceContext::UnbindEverywhere(this);
  if (chain_ && chain_->ReleaseLevel(level_, this)) {
    // The adapter must forget the chain before the delete, or it could keep a dangling pointer.
    if (Adapter* adapter = TheAdapter())
      adapter->ForgetChain(chain_);
    delete chain_;
  }
}

HRESULT TextureLevel::InitLevel(PdWord width, PdWord height, uint32_t level, uint32_t format,
                                uint32_t pool, uint32_t usage, uint32_t type, Adapter* adapter,
                                TextureChain* chain) {
  const GlTextureFormat* gl = FindGlFormat(format);
  if (!adapter || !adapter->IsFormatSupported(format, usage, type) || !gl)
    return E_FAIL;
  // From here the level takes part in the chain's lifetime: even if a later step fails, its
  // destructor may delete the chain.
  chain_ = chain;
  pool_ = pool;
  level_ = level;
  usage_ = usage;
  kind_ = kSurfaceTexture;
  adapter_ = adapter;
  HRESULT result = SetLayout(width, height, format, 1);
  if (FAILED(result))
    return result;
  glInternalFormat_ = gl->internalFormat;
  glFormat_ = gl->pixelFormat;
  glType_ = gl->type;
  // SetLayout has to run first, since it computes the byte size requested here.
  shadow_ = TheSharedHeap().Alloc(byteSize_);
  if (!shadow_)
    return E_OUTOFMEMORY;
  pixels_ = static_cast<uint8_t*>(shadow_);
  // This first upload gives the GL level its size and format before anyone locks it.
  Upload();
  return S_OK;
}

// Uploads the whole level from the shadow into the chain's texture and
// leaves the caller's texture binding as it was.
void TextureLevel::Upload() {
  GLint saved = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
  glBindTexture(GL_TEXTURE_2D, chain_->Texture());
  // GL copies the pixels during the call, so the shadow can be written again straight afterwards.
  // The whole level is sent, however small the locked rectangle was.
  glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level_), static_cast<GLint>(glInternalFormat_),
               static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), 0, glFormat_, glType_,
               shadow_);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved));
}

HRESULT TextureLevel::Lock(const LockArea& area, PdWord, LockResult* out) {
  if (locked_)
    return RESULT_ALREADY_LOCKED;
  if (!shadow_ || !IsInside(area, width_, height_))
    return E_FAIL;
  return HandOutLock(area, out);
}

HRESULT TextureLevel::Unlock() {
  if (!chain_ || !shadow_)
    return E_FAIL;
  // The upload precedes the lock check, so an unmatched Unlock also sends the shadow before it
  // answers RESULT_INVALID_CALL.
  Upload();
  if (!locked_)
    return RESULT_INVALID_CALL;
  locked_ = 0;
  return S_OK;
}

HRESULT TextureLevel::AttachToFramebuffer() {
  if (!chain_)
    return S_OK;
  // Unlike Upload, this leaves the chain's texture bound, so the caller's 2D texture binding
  // changes.
  glBindTexture(GL_TEXTURE_2D, chain_->Texture());
  glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                            chain_->Texture(), static_cast<GLint>(level_));
  glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  return S_OK;
}

}  // namespace polydriver
