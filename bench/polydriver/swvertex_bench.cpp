// Speed of software vertex processing: vertices per second transformed only,
// and transformed and lit by a point and a directional light with specular.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "swvertex.h"

namespace {

using namespace polydriver;

constexpr uint32_t kSourceFvf = 0x08 | 0x40 | 0x100;  // xyz, normal, diffuse, one set
constexpr uint32_t kDestinationFvf =
    0x03 | 0x40 | 0x80 | 0x100;  // xyzw, diffuse, specular, one set
constexpr int kVertices = 1024;

// Copies the bit pattern without breaking aliasing rules; 1.0f becomes 0x3F800000.
uint32_t Bits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

void FloatRecord(TransformRecord* record, const float* values) {
  for (int i = 0; i < 16; ++i)
    record->values[i] = Bits(values[i]);
  // Records hold raw 32-bit words, so the format must be set to say that they are floats.
  record->valueFormat = kValueFormatFloat;
}

void Color(uint32_t* out, float r, float g, float b, float a) {
  out[0] = Bits(r);
  out[1] = Bits(g);
  out[2] = Bits(b);
  out[3] = Bits(a);
}

SoftwareVertexState MakeState(bool lighting) {
  SoftwareVertexState s;
  // Fields not assigned below stay zero, such as the x and y of the light directions; all-zero
  // bits are also 0.0f.
  memset(&s, 0, sizeof s);
  const float world[16] = {0.9f, 0.1f,  -0.3f, 0, -0.1f, 1.1f,  0.2f, 0,
                           0.3f, -0.2f, 0.8f,  0, 0.2f,  -0.1f, 0.3f, 1};
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
  // Translations sit in the last row, so vectors multiply from the left. Depth is (1.05 z - 1.05)
  // / z, which is 0 at z = 1 and 1 at z = 21. The view matrix adds 4 to z, which puts the
  // generated vertices between 4.4 and 4.9, well inside that range.
  const float projection[16] = {1.6f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.05f, 1, 0, 0, -1.05f, 0};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  FloatRecord(&s.world, world);
  FloatRecord(&s.view, view);
  FloatRecord(&s.projection, projection);
  FloatRecord(&s.texture[0], identity);
  FloatRecord(&s.texture[1], identity);
  s.viewport = {0, 0, 320, 240, 0.0f, 1.0f};
  s.lighting = lighting;
  s.localViewer = true;
  s.ambient[0] = s.ambient[1] = s.ambient[2] = 0x20;
  s.diffuseSource = 1;
  s.specularSource = 2;
  s.materialFormat = kValueFormatFloat;
  Color(s.material.diffuse, 0.8f, 0.6f, 0.4f, 1);
  Color(s.material.ambient, 0.5f, 0.5f, 0.5f, 1);
  Color(s.material.specular, 0.6f, 0.6f, 0.6f, 1);
  s.material.power = Bits(8.0f);
  for (int i = 0; i < 2; ++i) {
    LightRecord& l = s.lights[i];
    l.type = i == 0 ? 1 : 3;
    Color(l.diffuse, 0.5f, 0.5f, 0.5f, 1);
    Color(l.specular, 0.4f, 0.4f, 0.4f, 1);
    Color(l.ambient, 0.1f, 0.1f, 0.1f, 1);
    // Both lights receive a position and a direction, although a directional light has no use for
    // a position.
    l.position[0] = Bits(1);
    l.position[1] = Bits(2);
    l.position[2] = Bits(-3);
    l.direction[2] = Bits(1);
    s.lightFormat[i] = kValueFormatFloat;
    s.lightEnabled[i] = true;
  }
  return s;
}

void Process(benchmark::State& bench, bool lighting) {
  const VertexLayout source(kSourceFvf), destination(kDestinationFvf);
  std::vector<uint8_t> in(source.VertexSize() * kVertices);
  std::vector<uint8_t> out(destination.VertexSize() * kVertices);
  for (int i = 0; i < kVertices; ++i) {
    const float t = static_cast<float>(i) / kVertices;
    // The normal (0.6, 0, -0.8) has unit length, as 0.36 + 0.64 = 1. Element 6 is filler that is
    // not copied; elements 7 and 8 are the texture coordinates.
    const float fields[9] = {t - 0.5f, 0.5f - t, t * t, 0.6f, 0.0f, -0.8f, 0, t, 1 - t};
    uint8_t* p = &in[i * source.VertexSize()];
    // The offsets follow kSourceFvf: position and normal fill bytes 0 to 23, the colour 24 to 27
    // and the texture coordinates 28 to 35. A change of format means changing these copies too.
    memcpy(p, fields, 24);
    // Adding i varies the low bytes only: the last vertex gets 0xFF80847F, so alpha stays 0xFF.
    const uint32_t color = 0xFF808080u + static_cast<uint32_t>(i);
    memcpy(p + 24, &color, 4);
    memcpy(p + 28, fields + 7, 8);
  }
  const SoftwareVertexState state = MakeState(lighting);
  for (auto _ : bench) {
    // Constructed in every iteration, so its setup is timed too, spread over 1024 vertices.
    const SoftwareVertexProcessor processor(state, source, destination);
    for (int i = 0; i < kVertices; ++i)
      processor.Process(&in[i * source.VertexSize()], &out[i * destination.VertexSize()]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * kVertices);
}

void BM_TransformOnly(benchmark::State& bench) {
  Process(bench, false);
}
BENCHMARK(BM_TransformOnly);

void BM_TransformAndLight(benchmark::State& bench) {
  Process(bench, true);
}
BENCHMARK(BM_TransformAndLight);

}  // namespace
