// Software vertex processing: the process-vertices command transforms, lights
// and projects vertices of the stream vertex buffer on the CPU, in
// single-precision floats, and writes them pretransformed into a destination
// vertex buffer that the screen projection then draws.
#include <math.h>
#include <string.h>

#include "devicecontext.h"
#include "formatinfo.h"
#include "vertexbuffer.h"

namespace polydriver {

namespace {

float BitsToFloat(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// A value of a record tagged float (30) or 16.16 (31).
float ValueOf(uint32_t raw, uint32_t format) {
  return format == kValueFormatFloat ? BitsToFloat(raw) : FixedToFloat(static_cast<int32_t>(raw));
}

// 16.16 of a float, saturated to the 32-bit range.
int32_t ToFixed(float value) {
  const double scaled = static_cast<double>(value) * 65536.0;
  if (!(scaled > INT32_MIN))  // NaN too
    return scaled > 0 ? INT32_MAX : INT32_MIN;
  if (scaled >= 2147483647.0)
    return INT32_MAX;
  return static_cast<int32_t>(scaled);
}

float ReadFloat(const uint8_t* p) {
  float value;
  memcpy(&value, p, sizeof value);
  return value;
}

float ReadFixed(const uint8_t* p) {
  int32_t value;
  memcpy(&value, p, sizeof value);
  return FixedToFloat(value);
}

void Transform4(const float* m, const float* v, float* out) {
  for (int r = 0; r < 4; ++r)
    out[r] = m[MatrixIndex(r, 0)] * v[0] + m[MatrixIndex(r, 1)] * v[1] +
             m[MatrixIndex(r, 2)] * v[2] + m[MatrixIndex(r, 3)] * v[3];
}

float Dot3(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

struct Color {
  float r, g, b, a;
};

Color UnpackArgb(uint32_t argb) {
  const float k = 1.0f / 255.0f;
  return {static_cast<float>((argb >> 16) & 0xFF) * k, static_cast<float>((argb >> 8) & 0xFF) * k,
          static_cast<float>(argb & 0xFF) * k, static_cast<float>(argb >> 24) * k};
}

Color ColorOf(const uint32_t* values, uint32_t format) {
  return {ValueOf(values[0], format), ValueOf(values[1], format), ValueOf(values[2], format),
          ValueOf(values[3], format)};
}

// One channel of an output colour word: value x 255 + 0.5 truncated, kept
// within the channel so that no channel spills into its neighbour.
uint32_t ChannelByte(float value) {
  const float scaled = value * 255.0f + 0.5f;
  if (!(scaled > 0.0f))
    return 0;
  return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

uint32_t PackArgb(float r, float g, float b, float a) {
  return ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

// A light prepared in eye space.
struct EyeLight {
  bool enabled;
  uint32_t type;
  float vector[3];  // eye position (point) or direction towards the light (directional)
  Color ambient, diffuse, specular;
};

}  // namespace

void DeviceContext::ProcessVertices(const ItemReader& item) {
  const uint64_t start = item.U32(0);
  const uint64_t destIndex = item.U32(4);
  const uint64_t count = item.U32(8);
  DriverResource* destResource = item.Handle<DriverResource>(item::kProcessDest);
  const uint32_t flags = item.U32(item::kProcessFlags);
  if (!streamBuffer_ || !destResource || destResource->GetType() != 6)
    return;
  VertexBuffer& source = *streamBuffer_;
  VertexBuffer& dest = *static_cast<VertexBuffer*>(destResource);
  const VertexLayout& in = source.Layout();
  const VertexLayout& out = dest.Layout();
  if (in.PositionKind() > 1 || (out.PositionKind() != 2 && out.PositionKind() != 3))
    return;
  const uint32_t inSize = FvfVertexSize(in.Fvf()), outSize = FvfVertexSize(out.Fvf());
  const uint64_t sourceCount = inSize ? source.ByteSize() / inSize : 0;
  const uint64_t destCount = outSize ? dest.ByteSize() / outSize : 0;
  if (start >= sourceCount || destIndex >= destCount || start + count > sourceCount ||
      destIndex + count > destCount || flags >= 2 || flags == 1)
    return;

  // Viewport mapping.
  const float sx = static_cast<float>(viewport_.width) * 0.5f;
  const float sy = static_cast<float>(viewport_.height) * -0.5f;
  const float ox = static_cast<float>(viewport_.x) + sx;
  const float oy = static_cast<float>(viewport_.y) - sy;
  const float depthScale = viewport_.maxDepth - viewport_.minDepth;
  const float depthOffset = viewport_.minDepth;

  float wv[16], wvp[16];
  MultiplyTaggedMatrices4(wv, view_, world_);
  MultiplyTaggedMatrixByFloat4(wvp, projection_, wv);

  for (uint32_t set = 0; set < 2; ++set)
    if (in.TexCoordFormatIfPresent(set) != out.TexCoordFormatIfPresent(set))
      return;

  const bool hasNormals = in.NormalKind() == 1 || in.NormalKind() == 2;
  const bool lighting = lightingEnabled_ != 0;
  float normalMatrix[16] = {};
  EyeLight lights[2] = {};
  if (lighting && hasNormals) {
    int32_t fixedWv[16], inverse[16];
    for (int i = 0; i < 16; ++i)
      fixedWv[i] = ToFixed(wv[i]);
    InvertMatrix4Fixed(fixedWv, inverse);
    for (int i = 0; i < 16; ++i)
      normalMatrix[i] = inverse[i] ? FixedToFloat(inverse[i]) : 0.0f;
  }
  if (lighting) {
    for (uint32_t i = 0; i < 2; ++i) {
      const LightRecord& l = lights_[i];
      const uint32_t f = lightFormat_[i];
      EyeLight& e = lights[i];
      e.enabled = lightEnabled_[i] != 0;
      e.type = l.type;
      e.ambient = ColorOf(l.ambient, f);
      e.diffuse = ColorOf(l.diffuse, f);
      e.specular = ColorOf(l.specular, f);
      if (!e.enabled || !hasNormals)
        continue;
      if (l.type == 1) {
        const float position[4] = {ValueOf(l.position[0], f), ValueOf(l.position[1], f),
                                   ValueOf(l.position[2], f), 1.0f};
        float eye[4];
        Transform4(wv, position, eye);
        for (int k = 0; k < 3; ++k)
          e.vector[k] = eye[3] != 0.0f ? eye[k] / eye[3] : eye[k];
      } else if (l.type == 3) {
        const float d[3] = {ValueOf(l.direction[0], f), ValueOf(l.direction[1], f),
                            ValueOf(l.direction[2], f)};
        for (int r = 0; r < 3; ++r)
          e.vector[r] = -(TaggedValue(view_, MatrixIndex(r, 0)) * d[0] +
                          TaggedValue(view_, MatrixIndex(r, 1)) * d[1] +
                          TaggedValue(view_, MatrixIndex(r, 2)) * d[2]);
        NormalizeVector3(e.vector);
      }
    }
  }

  const uint32_t inStride = source.VertexSize(), outStride = dest.VertexSize();
  LockResult from = {0, nullptr}, to = {0, nullptr};
  const LockArea fromArea = {static_cast<intptr_t>(start * inStride), 0, 0, 0};
  const LockArea toArea = {static_cast<intptr_t>(destIndex * outStride), 0, 0, 0};
  if (source.Lock(fromArea, 0, &from) != S_OK) {
    if (source.IsLocked())
      source.Unlock();
    return;
  }
  if (dest.Lock(toArea, 0, &to) != S_OK) {
    if (dest.IsLocked())
      dest.Unlock();
    source.Unlock();
    return;
  }
  const uint8_t* src = static_cast<const uint8_t*>(from.pointer);
  uint8_t* dst = static_cast<uint8_t*>(to.pointer);

  const uint32_t mf = materialFormat_;
  const Color materialDiffuse = ColorOf(material_.diffuse, mf);
  const Color materialAmbient = ColorOf(material_.ambient, mf);
  const Color materialSpecular = ColorOf(material_.specular, mf);
  const double power = ValueOf(material_.power, mf);
  const bool destDiffuse = out.HasDiffuse(), destSpecular = out.HasSpecular();

  for (uint64_t v = 0; v < count; ++v, src += inStride, dst += outStride) {
    float position[4] = {0, 0, 0, 1};
    for (int k = 0; k < 3; ++k)
      position[k] = in.PositionKind() == 0 ? ReadFloat(src + 4 * k) : ReadFixed(src + 4 * k);
    float clip[4];
    Transform4(wvp, position, clip);
    const float X = clip[0], Y = clip[1], Z = clip[2], W = clip[3];
    const bool outside = W - X < 0 || W + X < 0 || W - Y < 0 || W + Y < 0 || W - Z < 0 || W + Z < 0;
    float screen[4];
    if (destDiffuse && renderState36_ && outside) {
      screen[0] = X * W, screen[1] = Y * W, screen[2] = Z * W, screen[3] = W;
    } else {
      const float q = 1.0f / W;
      screen[0] = X * q * sx + ox;
      screen[1] = Y * q * sy + oy;
      screen[2] = Z * q * depthScale + depthOffset;
      screen[3] = q;
    }
    for (int k = 0; k < 4; ++k) {
      if (out.PositionKind() == 3) {
        memcpy(dst + 4 * k, &screen[k], 4);
      } else {
        const int32_t fixed = ToFixed(screen[k]);
        memcpy(dst + 4 * k, &fixed, 4);
      }
    }

    if (lighting) {
      float eye[4];
      Transform4(wv, position, eye);
      if (eye[3] != 0.0f)
        for (int k = 0; k < 3; ++k)
          eye[k] /= eye[3];
      float normal[4] = {0, 0, 0, 1};
      if (hasNormals) {
        const uint8_t* n = src + in.PositionSize();
        float raw[4] = {0, 0, 0, 1};
        for (int k = 0; k < 3; ++k)
          raw[k] = in.NormalKind() == 1 ? ReadFloat(n + 4 * k) : ReadFixed(n + 4 * k);
        Transform4(normalMatrix, raw, normal);
      }
      uint32_t word = 0;
      const bool vertexDiffuse = in.HasDiffuse(), vertexSpecular = in.HasSpecular();
      Color d = {}, s = {};
      if (vertexDiffuse) {
        memcpy(&word, src + in.NormalEndOffset(), 4);
        d = UnpackArgb(word);
      }
      if (vertexSpecular) {
        memcpy(&word, src + in.DiffuseEndOffset(), 4);
        s = UnpackArgb(word);
      }
      auto pick = [&](uint32_t choice, const Color& material) {
        if (!colorVertex_)
          return material;
        if (choice == 1 && vertexDiffuse)
          return d;
        if (choice == 2 && vertexSpecular)
          return s;
        return material;
      };
      const Color diffuseSource = pick(diffuseSource_, materialDiffuse);
      const Color specularSource = pick(specularSource_, materialSpecular);
      const Color ambientSource = pick(ambientSource_, materialAmbient);
      const float k = 1.0f / 255.0f;
      float diffuse[3] = {ambient_[0] * ambientSource.r * k, ambient_[1] * ambientSource.g * k,
                          ambient_[2] * ambientSource.b * k};
      float specular[3] = {0, 0, 0};
      for (const EyeLight& light : lights) {
        if (!light.enabled)
          continue;
        diffuse[0] += light.ambient.r * ambientSource.r;
        diffuse[1] += light.ambient.g * ambientSource.g;
        diffuse[2] += light.ambient.b * ambientSource.b;
        if (!hasNormals || (light.type != 1 && light.type != 3))
          continue;
        float toLight[3];
        if (light.type == 1) {
          for (int c = 0; c < 3; ++c)
            toLight[c] = light.vector[c] - eye[c];
          NormalizeVector3(toLight);
        } else {
          memcpy(toLight, light.vector, sizeof toLight);
        }
        const float nl = Dot3(normal, toLight);
        if (destDiffuse) {
          const float f = nl > 0 ? nl : 0;
          diffuse[0] += light.diffuse.r * f * diffuseSource.r;
          diffuse[1] += light.diffuse.g * f * diffuseSource.g;
          diffuse[2] += light.diffuse.b * f * diffuseSource.b;
        }
        if (destSpecular && nl > 0) {
          float viewer[3] = {0, 0, -1};
          if (localViewer_) {
            viewer[0] = -eye[0], viewer[1] = -eye[1], viewer[2] = -eye[2];
            NormalizeVector3(viewer);
          }
          float half[3] = {viewer[0] + toLight[0], viewer[1] + toLight[1], viewer[2] + toLight[2]};
          NormalizeVector3(half);
          const float e = Dot3(normal, half);
          const float f = static_cast<float>(pow(e > 0 ? e : 0.0, power));
          specular[0] += light.specular.r * f * specularSource.r;
          specular[1] += light.specular.g * f * specularSource.g;
          specular[2] += light.specular.b * f * specularSource.b;
        }
      }
      if (destDiffuse) {
        const uint32_t packed = PackArgb(diffuse[0], diffuse[1], diffuse[2], ambientSource.a);
        memcpy(dst + out.NormalEndOffset(), &packed, 4);
      }
      if (destSpecular) {
        const uint32_t packed = PackArgb(specular[0], specular[1], specular[2], 0.0f);
        memcpy(dst + out.DiffuseEndOffset(), &packed, 4);
      }
    }

    for (uint32_t set = 0; set < 2; ++set) {
      const uint32_t coordinates = out.TexCoordFormatIfPresent(set);
      if (!coordinates)
        continue;
      // The source set has as many coordinates as the destination's; the
      // missing ones count as 0 so that nothing past the set is read.
      float st[3] = {0, 0, 0};
      for (uint32_t c = 0; c < coordinates; ++c)
        st[c] = ReadFloat(src + in.TexCoordOffset(set) + 4 * c);
      const TransformRecord& t = stages_[set].transform;
      for (uint32_t i = 0; i < coordinates; ++i) {
        const float value =
            TaggedValue(t, MatrixIndex(i, 0)) * st[0] + TaggedValue(t, MatrixIndex(i, 1)) * st[1] +
            TaggedValue(t, MatrixIndex(i, 2)) * st[2] + TaggedValue(t, MatrixIndex(i, 3));
        memcpy(dst + out.TexCoordOffset(set) + 4 * i, &value, 4);
      }
    }
  }
  source.Unlock();
  dest.Unlock();
}

}  // namespace polydriver
