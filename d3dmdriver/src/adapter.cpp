#include "adapter.h"

namespace polydriver {

namespace {

Adapter* g_adapter = nullptr;

// Capability words reported to the runtime. Word 4 bit 0 is the primary
// surface's pool and bit 12 the render targets' pool; word 32 is the number of
// texture stages.
const uint32_t kDefaultCaps[PD_ADAPTER_CAPS_WORDS] = {
    0,   0,          0x80000001, 0x1009080C, 0x00042BEA, 0x6F,       0x00280081, 255,    2047, 2047,
    7,   255,        0x00084208, 0x4007,     0x03030300, 0x03000300, 23,         13,     1024, 1024,
    128, 1024,       1,          0xFFFF,     0xFFFFF800, 0xFFFFF800, 2048,       2048,   0,    255,
    255, 0x02803BFE, 2,          2,          59,         2,          0x8000,     0xFFFF, 0,
};

Adapter g_staticAdapter;

}  // namespace

Adapter* TheAdapter() {
  return g_adapter;
}

Adapter::Adapter() {
  g_adapter = this;
}

Adapter::~Adapter() {
  ReleaseResources();
}

HRESULT Adapter::Init(PdWord a, PdWord b) {
  return SetDefaultCaps(a, b);
}

HRESULT Adapter::SetDefaultCaps(PdWord, PdWord) {
  for (int i = 0; i < PD_ADAPTER_CAPS_WORDS; ++i)
    caps_.words[i] = kDefaultCaps[i];
  return S_OK;
}

void Adapter::ReleaseResources() {
  if (g_adapter == this)
    g_adapter = nullptr;
}

}  // namespace polydriver
