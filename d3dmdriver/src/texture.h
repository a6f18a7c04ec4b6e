// Textures: one GL texture per TextureChain, one TextureLevel per mip level.
// A level keeps its pixels in a SharedHeap shadow and uploads the whole
// level at creation and at every unlock. Destroying the last level of a
// chain deletes the GL texture and the chain.
#pragma once

#include <new>

#include "glname.h"
#include "rendersurface.h"

namespace polydriver {

class TextureLevel;
struct TextureStageRecord;

class TextureChain {
 public:
  static constexpr uint32_t kMaxLevels = 11;

  explicit TextureChain(uint32_t levelCount);
  ~TextureChain();

  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;

  uint32_t Texture() const { return texture_.Get(); }
  uint32_t LevelCount() const { return levelCount_; }
  TextureLevel* Level(uint32_t index) const {
    return index < kMaxLevels ? levels_[index] : nullptr;
  }
  void SetLevel(uint32_t index, TextureLevel* level);
  // Empties the slot when it holds this level; true when no slot is left occupied.
  bool ReleaseLevel(uint32_t index, const TextureLevel* level);

  TextureChain(const TextureChain&) = delete;
  TextureChain& operator=(const TextureChain&) = delete;

 private:
  GlName texture_;
  uint32_t levelCount_;
  TextureLevel* levels_[kMaxLevels] = {};
};

class TextureLevel : public RenderSurface {
 public:
  ~TextureLevel() override;
  HRESULT Lock(const LockArea& area, PdWord flags, LockResult* out) override;
  HRESULT Unlock() override;
  uint32_t GetType() const override { return 3; }
  void Bind(const TextureStageBinding*) override {}
  HRESULT AttachToFramebuffer() override;
  virtual HRESULT InitLevel(PdWord width, PdWord height, uint32_t level, uint32_t format,
                            uint32_t pool, uint32_t usage, uint32_t type, Adapter* adapter,
                            TextureChain* chain);

  // Binds the stages' textures and sets this stage's sampler state on the
  // texture of its unit; nothing for a level without a chain.
  void ApplySamplerState(const uint32_t* names, const TextureStageRecord* records, uint32_t stage);

  TextureChain* Chain() const { return chain_; }
  // Forgets the chain without touching it (the chain's owner releases the slot).
  void DetachFromChain() { chain_ = nullptr; }
  uint32_t LevelIndex() const { return level_; }

 private:
  void Upload();

  uint32_t glInternalFormat_ = 0;
  uint32_t level_ = 0;
  TextureChain* chain_ = nullptr;
  uint32_t glFormat_ = 0;
  uint32_t glType_ = 0;
};

}  // namespace polydriver
