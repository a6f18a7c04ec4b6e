/*
 * Turns untransformed vertices into screen-space ones on the CPU. ProcessVertices checks the
 * command, copies the device state, builds a processor and runs it over both locked buffers. The
 * constructor does the work shared by all vertices: combined matrices, viewport scale, material
 * and lights. Process then handles one vertex at a time, writing its position, its lit colours
 * when lighting is on, and its texture coordinates. Process changes no member, so vertices do not
 * depend on each other.
 */
#include "swvertex.h"

#include <math.h>
#include <string.h>

#include "vertexbuffer.h"

namespace polydriver {

namespace {

constexpr uint32_t kFlagsDoNotCopyData = 1;
constexpr uint32_t kMaterialSourceDiffuse = 1;
constexpr uint32_t kMaterialSourceSpecular = 2;
constexpr uint32_t kLightPoint = 1;
constexpr uint32_t kLightDirectional = 3;

// Reads and writes a value of the vertex data at `p`, which need not be aligned.
template <typename T>
T Read(const uint8_t* p) {
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void Write(uint8_t* p, T value) {
  memcpy(p, &value, sizeof value);
}

// Converts to 16.16, so 1.5 becomes 98304. Values too large for the format saturate instead of
// wrapping to the other sign.
int32_t FloatToFixed(float value) {
  return SaturatingFloatToInt(value * 65536.0f);
}

// One 8-bit channel of a packed colour. Sums of lights go above 1, and
// light colours may be negative: the channel saturates so that it never
// spills into its neighbours.
uint32_t ColorChannel(float value) {
  // Written as a negated comparison so that NaN also ends up as 0 and never reaches the integer
  // conversion.
  if (!(value > 0.0f))
    return 0;
  if (value >= 1.0f)
    return 255;
  return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// Alpha goes in the top byte, then red, green and blue. Colour (1, 0.5, 0) with alpha 1 packs to
// 0xFFFF8000, since 0.5 * 255 + 0.5 truncates to 128.
uint32_t PackColor(const float* rgb, float alpha) {
  return ColorChannel(alpha) << 24 | ColorChannel(rgb[0]) << 16 | ColorChannel(rgb[1]) << 8 |
         ColorChannel(rgb[2]);
}

// out = m x (v0, v1, v2, 1), `rows` rows.
void TransformPoint(const float* m, const float* v, float* out, int rows) {
  for (int r = 0; r < rows; ++r)
    out[r] = m[MatrixIndex(r, 0)] * v[0] + m[MatrixIndex(r, 1)] * v[1] +
             m[MatrixIndex(r, 2)] * v[2] + m[MatrixIndex(r, 3)];
}

float Dot3(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Normalises in float; a zero vector stays zero. Used for eye-space
// directions, whose lengths may exceed the 16.16 range.
void NormalizeFloat3(float* v) {
  const float length = sqrtf(Dot3(v, v));
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i)
      v[i] /= length;
}

// Both encodings take three consecutive 32-bit words, so the triple covers 12 bytes whichever way
// it is stored.
void ReadTriple(const uint8_t* p, bool fixed, float* out) {
  for (int i = 0; i < 3; ++i)
    out[i] = fixed ? FixedToFloat(Read<int32_t>(p + 4 * i)) : Read<float>(p + 4 * i);
}

}  // namespace

SoftwareVertexProcessor::SoftwareVertexProcessor(const SoftwareVertexState& state,
                                                 const VertexLayout& source,
                                                 const VertexLayout& destination)
    : state_(state),
      source_(source),
      destination_(destination),
      sourceHasNormals_(source.NormalKind() == 1 || source.NormalKind() == 2) {
  // Maps x / w and y / w from -1..1 to pixels. The negative y scale turns the upward axis into
  // rows counted from the top. For a 640 x 480 viewport at the origin the scales are 320 and -240
  // and the offsets 320 and 240, so (1, 1) lands on (640, 0).
  const Viewport& vp = state.viewport;
  scaleX_ = static_cast<float>(vp.width) * 0.5f;
  scaleY_ = static_cast<float>(vp.height) * -0.5f;
  offsetX_ = static_cast<float>(vp.x) + scaleX_;
  offsetY_ = static_cast<float>(vp.y) - scaleY_;
  depthScale_ = vp.maxDepth - vp.minDepth;
  depthOffset_ = vp.minDepth;

  // The world-view product has to come first: the full projection, the normal matrix and the light
  // setup below all read it.
  MultiplyTaggedMatrices4(worldView_, state.view, state.world);
  MultiplyTaggedMatrixByFloat4(worldViewProjection_, state.projection, worldView_);

  const MaterialRecord& m = state.material;
  for (int i = 0; i < 4; ++i) {
    materialDiffuse_[i] = TaggedWord(m.diffuse[i], state.materialFormat);
    materialAmbient_[i] = TaggedWord(m.ambient[i], state.materialFormat);
    materialSpecular_[i] = TaggedWord(m.specular[i], state.materialFormat);
  }
  materialPower_ = TaggedWord(m.power, state.materialFormat);

  memset(normalMatrix_, 0, sizeof normalMatrix_);
  // Clearing leaves both lights disabled, with isPoint false and a zero vector, which PrepareLight
  // relies on for the fields it does not set.
  memset(lights_, 0, sizeof lights_);
  if (state.lighting) {
    if (sourceHasNormals_)
      PrepareNormalMatrix();
    for (int i = 0; i < 2; ++i)
      PrepareLight(i);
  }
  for (int set = 0; set < 2; ++set)
    PrepareTextureTransform(set, state.texture[set]);
}

// The inverse is computed in 16.16, so world-view elements outside about -32768..32768 saturate
// before the inversion. The result returns to float for use in TransformPoint.
void SoftwareVertexProcessor::PrepareNormalMatrix() {
  int32_t fixed[16], inverse[16];
  for (int i = 0; i < 16; ++i)
    fixed[i] = FloatToFixed(worldView_[i]);
  InvertMatrix4Fixed(fixed, inverse);
  for (int i = 0; i < 16; ++i)
    normalMatrix_[i] = FixedToFloat(inverse[i]);
}

void SoftwareVertexProcessor::PrepareLight(int index) {
  PreparedLight& out = lights_[index];
  out.enabled = state_.lightEnabled[index];
  if (!out.enabled)
    return;
  const LightRecord& light = state_.lights[index];
  const uint32_t format = state_.lightFormat[index];
  for (int i = 0; i < 4; ++i) {
    out.ambient[i] = TaggedWord(light.ambient[i], format);
    out.diffuse[i] = TaggedWord(light.diffuse[i], format);
    out.specular[i] = TaggedWord(light.specular[i], format);
  }
  float v[3];
  if (light.type == kLightPoint) {
    for (int i = 0; i < 3; ++i)
      v[i] = TaggedWord(light.position[i], format);
    float eye[4];
    TransformPoint(worldView_, v, eye, 4);
    for (int i = 0; i < 3; ++i)
      out.vector[i] = eye[i] / eye[3];
    out.isPoint = true;
  } else if (light.type == kLightDirectional) {
    // The stored direction points away from the light, so it is negated to point towards it. Only
    // the upper 3 x 3 part of the view matrix is used, as a direction must not be translated. With
    // an identity view, direction (0, 0, 1) becomes (0, 0, -1), which fully lights a normal of (0,
    // 0, -1).
    for (int i = 0; i < 3; ++i)
      v[i] = TaggedWord(light.direction[i], format);
    for (int r = 0; r < 3; ++r) {
      float sum = 0.0f;
      for (int c = 0; c < 3; ++c)
        sum += TaggedValue(state_.view, MatrixIndex(r, c)) * v[c];
      out.vector[r] = -sum;
    }
    NormalizeVector3(out.vector);
  }
  // Other kinds (spot lights) have no direction here: they add their
  // ambient colour only, the direction staying zero.
}

void SoftwareVertexProcessor::PrepareTextureTransform(int set, const TransformRecord& record) {
  for (int i = 0; i < 16; ++i)
    texture_[set][i] = TaggedValue(record, i);
}

// The position is decoded once from the start of the source vertex and shared by projection and
// lighting. The two pointers must each have a full vertex of their layout behind them; nothing is
// bounds-checked here.
void SoftwareVertexProcessor::Process(const uint8_t* source, uint8_t* destination) const {
  float position[3];
  ReadTriple(source, source_.PositionKind() == 1, position);
  float clip[4];
  TransformPoint(worldViewProjection_, position, clip, 4);
  WritePosition(clip, destination);
  if (state_.lighting)
    LightVertex(position, source, destination);
  TransformTexCoords(source, destination);
}

void SoftwareVertexProcessor::WritePosition(const float* clip, uint8_t* destination) const {
  const float x = clip[0], y = clip[1], z = clip[2], w = clip[3];
  // A vertex is outside when x, y or z leaves the range -w..w. With x = 3 and w = 2, w - x is -1
  // and the test holds; a value exactly on the boundary still counts as inside.
  const bool outside =
      w - x < 0.0f || w + x < 0.0f || w - y < 0.0f || w + y < 0.0f || w - z < 0.0f || w + z < 0.0f;
  float out[4];
  if (destination_.HasDiffuse() && state_.clipping && outside) {
    out[0] = x * w;
    out[1] = y * w;
    out[2] = z * w;
    out[3] = w;
  } else {
    // The fourth component written is 1 / w, which a pretransformed vertex carries for
    // perspective-correct interpolation. In a 640 x 480 viewport at the origin, x = 1, y = 1 and w
    // = 2 give x = 480, y = 120 and 0.5 as the fourth value.
    const float q = 1.0f / w;
    out[0] = x * q * scaleX_ + offsetX_;
    out[1] = y * q * scaleY_ + offsetY_;
    out[2] = z * q * depthScale_ + depthOffset_;
    out[3] = q;
  }
  // Position kind 2 is stored as 16.16 and kind 3 as float; ProcessVertices admits no other
  // destination kind. Both take 16 bytes.
  const bool fixed = destination_.PositionKind() == 2;
  for (int i = 0; i < 4; ++i) {
    if (fixed)
      Write<uint32_t>(destination + 4 * i, static_cast<uint32_t>(FloatToFixed(out[i])));
    else
      Write<float>(destination + 4 * i, out[i]);
  }
}

// Points each output either at a material colour or at one of the caller's two vertex buffers, so
// those buffers must live as long as the pointers are used. A vertex buffer is filled only when
// the source has that colour.
void SoftwareVertexProcessor::SelectColorSources(const uint8_t* source, const float** diffuse,
                                                 const float** specular, const float** ambient,
                                                 float* vertexDiffuse,
                                                 float* vertexSpecular) const {
  *diffuse = materialDiffuse_;
  *specular = materialSpecular_;
  *ambient = materialAmbient_;
  if (!state_.colorVertex)
    return;
  const bool hasDiffuse = source_.HasDiffuse();
  const bool hasSpecular = source_.HasSpecular();
  if (hasDiffuse)
    ArgbToFloat4(Read<uint32_t>(source + source_.NormalEndOffset()), vertexDiffuse);
  if (hasSpecular)
    ArgbToFloat4(Read<uint32_t>(source + source_.DiffuseEndOffset()), vertexSpecular);
  // A choice that names a colour the vertex lacks, or any other source value, leaves the material
  // colour in place.
  auto pick = [&](uint32_t materialSource, const float** chosen) {
    if (materialSource == kMaterialSourceDiffuse && hasDiffuse)
      *chosen = vertexDiffuse;
    else if (materialSource == kMaterialSourceSpecular && hasSpecular)
      *chosen = vertexSpecular;
  };
  pick(state_.diffuseSource, diffuse);
  pick(state_.specularSource, specular);
  pick(state_.ambientSource, ambient);
}

// Works in eye space. Ambient and diffuse light add up in one colour and specular light in
// another, and neither is limited until PackColor, so bright lights can sum past 1 without
// disturbing the loop.
void SoftwareVertexProcessor::LightVertex(const float* position, const uint8_t* source,
                                          uint8_t* destination) const {
  float eye[4];
  TransformPoint(worldView_, position, eye, 4);
  if (eye[3] != 0.0f)
    for (int i = 0; i < 3; ++i)
      eye[i] /= eye[3];

  float normal[3] = {0.0f, 0.0f, 0.0f};
  if (sourceHasNormals_) {
    float n[3];
    // Normal kind 2 is the fixed-point one, while for source positions it is kind 1; the two
    // encodings are numbered differently.
    ReadTriple(source + source_.PositionSize(), source_.NormalKind() == 2, n);
    // TransformPoint also adds the fourth column, which is zero in these three rows when the
    // matrix is the inverse transpose of an affine world-view.
    TransformPoint(normalMatrix_, n, normal, 3);
  }

  float vertexDiffuse[4], vertexSpecular[4];
  const float *diffuseSource, *specularSource, *ambientSource;
  SelectColorSources(source, &diffuseSource, &specularSource, &ambientSource, vertexDiffuse,
                     vertexSpecular);

  constexpr float kInverse255 = 1.0f / 255.0f;
  float diffuse[3], specular[3] = {0.0f, 0.0f, 0.0f};
  // The global ambient colour is held in bytes, hence the division by 255: a byte of 51 times a
  // source of 0.5 contributes 0.1.
  for (int c = 0; c < 3; ++c)
    diffuse[c] = static_cast<float>(state_.ambient[c]) * ambientSource[c] * kInverse255;
  const float alpha = ambientSource[3];

  // Without a local viewer, all vertices share one direction to the eye, along negative z. With
  // one, the direction runs from the vertex to the eye-space origin, which is the negated
  // position.
  float viewer[3] = {0.0f, 0.0f, -1.0f};
  if (state_.localViewer) {
    for (int i = 0; i < 3; ++i)
      viewer[i] = -eye[i];
    NormalizeFloat3(viewer);
  }

  for (const PreparedLight& light : lights_) {
    if (!light.enabled)
      continue;
    float toLight[3];
    memcpy(toLight, light.vector, sizeof toLight);
    if (light.isPoint) {
      for (int i = 0; i < 3; ++i)
        toLight[i] = light.vector[i] - eye[i];
      NormalizeFloat3(toLight);
    }
    // Light ambient needs no direction, so it is added before the normal check and still reaches
    // vertices that have no normals.
    for (int c = 0; c < 3; ++c)
      diffuse[c] += light.ambient[c] * ambientSource[c];
    if (!sourceHasNormals_)
      continue;
    // A light facing away gives a negative value and adds no diffuse or specular. A spot light's
    // zero vector gives 0, with the same result.
    const float facing = Dot3(normal, toLight);
    if (destination_.HasDiffuse()) {
      const float d = facing > 0.0f ? facing : 0.0f;
      for (int c = 0; c < 3; ++c)
        diffuse[c] += light.diffuse[c] * d * diffuseSource[c];
    }
    if (destination_.HasSpecular() && facing > 0.0f) {
      float half[3];
      for (int i = 0; i < 3; ++i)
        half[i] = viewer[i] + toLight[i];
      NormalizeVector3(half);
      float e = Dot3(normal, half);
      // A negative base with a fractional exponent would make pow return NaN, which would then
      // spread through the specular sum. With e = 0.5 and power 2 the highlight is 0.25; with
      // power 0 it is 1 for every e.
      if (e < 0.0f)
        e = 0.0f;
      const float highlight = static_cast<float>(pow(e, static_cast<double>(materialPower_)));
      for (int c = 0; c < 3; ++c)
        specular[c] += light.specular[c] * highlight * specularSource[c];
    }
  }

  if (destination_.HasDiffuse())
    Write<uint32_t>(destination + destination_.NormalEndOffset(), PackColor(diffuse, alpha));
  if (destination_.HasSpecular())
    Write<uint32_t>(destination + destination_.DiffuseEndOffset(), PackColor(specular, 0.0f));
}

void SoftwareVertexProcessor::TransformTexCoords(const uint8_t* source,
                                                 uint8_t* destination) const {
  for (uint32_t set = 0; set < 2; ++set) {
    const uint32_t count = destination_.TexCoordFormatIfPresent(set);
    if (count == 0)
      continue;
    // Only the set's own coordinates are read; the ones it lacks count as 0,
    // so a short set never reads into the next field or past the vertex.
    float s[3] = {0.0f, 0.0f, 0.0f};
    const uint32_t own = source_.TexCoordFormatIfPresent(set);
    const uint8_t* in = source + source_.TexCoordOffset(set);
    for (uint32_t i = 0; i < own && i < 3; ++i)
      s[i] = Read<float>(in + 4 * i);
    // The fourth column is added in full, as if the coordinate had a trailing 1. A row with scale
    // 2 on s and 0.25 in that column turns s = 0.5 into 1.25.
    const float* t = texture_[set];
    uint8_t* out = destination + destination_.TexCoordOffset(set);
    for (uint32_t i = 0; i < count && i < 4; ++i) {
      const int r = static_cast<int>(i);
      Write<float>(out + 4 * i, t[MatrixIndex(r, 0)] * s[0] + t[MatrixIndex(r, 1)] * s[1] +
                                    t[MatrixIndex(r, 2)] * s[2] + t[MatrixIndex(r, 3)]);
    }
  }
}

// Everything is validated before either buffer is locked, so a rejected command returns with both
// buffers untouched.
void DeviceContext::ProcessVertices(const ItemReader& item) {
  const uint32_t start = item.U32(0);
  const uint32_t destinationIndex = item.U32(4);
  const uint32_t count = item.U32(8);
  DriverResource* resource = item.Handle<DriverResource>(item::kProcessDest);
  const uint32_t flags = item.U32(item::kProcessFlags);

  if (!streamBuffer_ || !resource || resource->GetType() != 6)
    return;
  VertexBuffer& source = *streamBuffer_;
  VertexBuffer& destination = *static_cast<VertexBuffer*>(resource);
  const VertexLayout& in = source.Layout();
  const VertexLayout& out = destination.Layout();
  // The source must hold an untransformed position, kind 0 or 1, and the destination a
  // four-component one, kind 2 or 3, to match what Process reads and writes.
  if (in.PositionKind() > 1 || out.PositionKind() < 2 || out.PositionKind() > 3)
    return;
  const uint32_t sourceCount = source.VertexCount();
  const uint32_t destinationCount = destination.VertexCount();
  // The sums are made in 64 bits so they cannot wrap. Start 10 with count 0xFFFFFFFF gives
  // 4294967305 and is refused, where a 32-bit sum would give 9 and pass.
  if (start >= sourceCount || destinationIndex >= destinationCount ||
      uint64_t{start} + count > sourceCount ||
      uint64_t{destinationIndex} + count > destinationCount || flags >= 2)
    return;
  if (flags == kFlagsDoNotCopyData)
    return;
  if (in.TexCoordFormatIfPresent(0) != out.TexCoordFormatIfPresent(0) ||
      in.TexCoordFormatIfPresent(1) != out.TexCoordFormatIfPresent(1))
    return;

  // This local copy must stay declared ahead of the processor, which holds a reference to it for
  // the whole loop.
  SoftwareVertexState state;
  state.world = world_;
  state.view = view_;
  state.projection = projection_;
  state.viewport = EffectiveViewport();
  state.lighting = lightingEnabled_ != 0;
  state.colorVertex = colorVertex_ != 0;
  state.localViewer = localViewer_ != 0;
  state.clipping = renderState36_ != 0;
  memcpy(state.ambient, ambient_, sizeof state.ambient);
  state.diffuseSource = diffuseSource_;
  state.specularSource = specularSource_;
  state.ambientSource = ambientSource_;
  state.material = material_;
  state.materialFormat = materialFormat_;
  for (int i = 0; i < 2; ++i) {
    state.lights[i] = lights_[i];
    state.lightFormat[i] = lightFormat_[i];
    state.lightEnabled[i] = lightEnabled_[i] != 0;
    state.texture[i] = stages_[i].transform;
  }
  const SoftwareVertexProcessor processor(state, in, out);

  const uint32_t sourceStride = source.VertexSize();
  const uint32_t destinationStride = destination.VertexSize();
  LockResult sourceLock = {0, nullptr};
  LockResult destinationLock = {0, nullptr};
  // The first field carries the byte offset of the first vertex, so the loop can index from 0.
  // Start 10 with a 24-byte stride locks at byte 240.
  const LockArea sourceArea = {static_cast<intptr_t>(uint64_t{start} * sourceStride), 0, 0, 0};
  const LockArea destinationArea = {
      static_cast<intptr_t>(uint64_t{destinationIndex} * destinationStride), 0, 0, 0};
  // A buffer the runtime holds locked, or one without storage, is left alone.
  const HRESULT sourceLocked = source.Lock(sourceArea, 0, &sourceLock);
  if (sourceLocked == RESULT_ALREADY_LOCKED)
    return;
  const HRESULT destinationLocked = destination.Lock(destinationArea, 0, &destinationLock);
  // RESULT_ALREADY_LOCKED means the lock belongs to someone else, and an Unlock here would end it.
  // After any other result the destination is unlocked, even if nothing was processed.
  if (destinationLocked != RESULT_ALREADY_LOCKED) {
    if (sourceLocked == S_OK && destinationLocked == S_OK) {
      const uint8_t* from = static_cast<const uint8_t*>(sourceLock.pointer);
      uint8_t* to = static_cast<uint8_t*>(destinationLock.pointer);
      for (uint32_t i = 0; i < count; ++i)
        processor.Process(from + uintptr_t{i} * sourceStride,
                          to + uintptr_t{i} * destinationStride);
    }
    destination.Unlock();
  }
  // The stream buffer is unlocked last, so it stays the bound array buffer.
  source.Unlock();
}

}  // namespace polydriver
