// Transforms, lights, materials and drawing: the runtime's fixed-function
// transform and lighting state on GL ES matrices and lights, the screen
// projection used while the stream holds pretransformed vertices, and draws
// from the bound vertex and index buffers. GL ES has no point or wireframe
// fill mode, so triangles in those modes are culled here, in window space,
// and drawn as points or lines through a temporary index list.
#include <rastercore/private.h>
#include <string.h>

#include "devicecontext.h"
#include "formatinfo.h"
#include "sharedheap.h"
#include "vertexbuffer.h"

namespace polydriver {

namespace {

// The values index the table in SolidMode, and the draws test for triangles with a comparison
// against kTriangleList, so the triangle types must stay last.
enum PrimitiveType : uint32_t {
  kPointList = 1,
  kLineList = 2,
  kLineStrip = 3,
  kTriangleList = 4,
  kTriangleStrip = 5,
  kTriangleFan = 6,
};

constexpr uint32_t kFillPoint = 1;
// One past the largest 16-bit vertex number. A draw whose start plus vertex count is exactly
// 0x10000 still fits, since its last vertex is 65535.
constexpr uint64_t kEmulatedVertexLimit = 0x10000;
constexpr uint32_t kFillSolid = 3;

bool IsDriverValueFormat(uint32_t format) {
  return format == kValueFormatFloat || format == kValueFormatFixed;
}

// The vertices (or indices) a primitive count uses; 0 for an unknown type.
uint64_t ElementsUsed(uint32_t type, uint32_t count) {
  // Worked out in 64 bits so that a huge count cannot wrap round and pass the range checks. Four
  // triangles take 12 vertices as a list but 6 as a strip or fan.
  switch (type) {
    case kPointList:
      return count;
    case kLineList:
      return 2ull * count;
    case kLineStrip:
      return uint64_t{count} + 1;
    case kTriangleList:
      return 3ull * count;
    case kTriangleStrip:
    case kTriangleFan:
      return uint64_t{count} + 2;
    default:
      return 0;
  }
}

GLenum SolidMode(uint32_t type) {
  static const GLenum kModes[7] = {
      0, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
  return type < 7 ? kModes[type] : 0;
}

// The CPU copy of the storage of a buffer object.
const uint8_t* MapBuffer(GLenum target, uint32_t name) {
  // The buffer stays bound to the target afterwards. The pointer starts as null, so it stays null
  // if the call below stores nothing, and users of the result test for that.
  glBindBuffer(target, name);
  void* storage = nullptr;
  glPrivateEntrypoint2KVR(target, &storage);
  return static_cast<const uint8_t*>(storage);
}

// Gives GL a record's 16 values through the float or the 16.16 form of a matrix call.
void SendMatrix(uint32_t valueFormat, const uint32_t* values, void (*asFloat)(const GLfloat*),
                void (*asFixed)(const GLfixed*)) {
  // The words already hold the bits of the format named, so they are copied and not converted.
  // Whatever is not float is taken as 16.16, so callers check the format first.
  if (valueFormat == kValueFormatFloat) {
    float m[16];
    memcpy(m, values, sizeof m);
    asFloat(m);
  } else {
    GLfixed m[16];
    memcpy(m, values, sizeof m);
    asFixed(m);
  }
}

}  // namespace

// Replaces the matrix of whichever matrix mode is current; the caller chooses the mode.
void DeviceContext::LoadMatrix(uint32_t valueFormat, const uint32_t* values) {
  SendMatrix(valueFormat, values, glLoadMatrixf, glLoadMatrixx);
}

// GL multiplies on the right, so the matrix given here reaches a vertex before the one already
// loaded.
void DeviceContext::MultMatrix(uint32_t valueFormat, const uint32_t* values) {
  SendMatrix(valueFormat, values, glMultMatrixf, glMultMatrixx);
}

// Keeps the record and loads it into GL. UpdateTransformMode passes the stored records back in to
// restore GL after the screen projection, so a call with an unchanged record must still load it.
void DeviceContext::SetTransform(const TransformRecord& record) {
  const uint32_t format = record.valueFormat;
  if (!IsDriverValueFormat(format))
    return;
  switch (record.type) {
    case 0:
    case 1:
      (record.type == 0 ? world_ : view_) = record;
      // GL holds the screen projection now. The record is kept and UpdateTransformMode loads it
      // when untransformed vertices return.
      if (screenProjectionActive_)
        return;
      glMatrixMode(GL_MODELVIEW);
      // The view is loaded first and the world multiplied onto it, so vertices pass through the
      // world matrix first. A change to either one reloads both.
      LoadMatrix(format, view_.values);
      MultMatrix(format, world_.values);
      return;
    case 2: {
      projection_ = record;
      if (screenProjectionActive_)
        return;
      // z' = 2z - w maps the runtime's depth range [0, 1] onto GL's [-1, 1].
      uint32_t depthRange[16] = {};
      const bool isFloat = format == kValueFormatFloat;
      const uint32_t one = isFloat ? FloatToBits(1.0f) : 0x10000;
      // The matrix is column-major: element 10 scales z and element 14 takes w away. With w = 1, a
      // depth of 0 becomes -1, 0.25 becomes -0.5 and 1 stays 1.
      depthRange[0] = depthRange[5] = depthRange[15] = one;
      depthRange[10] = isFloat ? FloatToBits(2.0f) : 0x20000;
      depthRange[14] = isFloat ? FloatToBits(-1.0f) : static_cast<uint32_t>(-0x10000);
      glMatrixMode(GL_PROJECTION);
      // Loaded before the projection so that it acts on the projection's result.
      LoadMatrix(format, depthRange);
      MultMatrix(format, projection_.values);
      return;
    }
    case 3:
    case 4: {
      const uint32_t stage = record.type - 3;
      TextureStageRecord& r = stages_[stage];
      r.transform = record;
      r.transformFormat = format;
      // Each unit has its own texture matrix, so the unit is switched without SelectStage and put
      // back at the end.
      glActiveTexture(GL_TEXTURE0 + stage);
      glMatrixMode(GL_TEXTURE);
      LoadMatrix(format, record.values);
      // Multiplied after the stage's matrix, the model-view applies first: object-space positions
      // become camera-space ones, and the stage's transform then works on those.
      if (r.cameraSpacePosition) {
        uint32_t modelView[16];
        if (format == kValueFormatFloat) {
          float m[16];
          glGetFloatv(GL_MODELVIEW_MATRIX, m);
          memcpy(modelView, m, sizeof m);
        } else {
          GLfixed m[16];
          glGetFixedv(GL_MODELVIEW_MATRIX, m);
          memcpy(modelView, m, sizeof m);
        }
        MultMatrix(format, modelView);
      }
      // Puts back the unit that activeStage_ stands for; otherwise SelectStage could skip a switch
      // that is needed.
      glActiveTexture(GL_TEXTURE0 + activeStage_);
      return;
    }
    default:
      return;  // 5 and 6 accepted and ignored, others refused
  }
}

namespace {

// GL counts viewport rows from the bottom: the target's height less the viewport's bottom
// edge, formed wide; false when it does not fit GL's integers.
bool GlViewportY(const Viewport& viewport, uint32_t targetHeight, GLint* y) {
  // On a target 480 high, a viewport at y 10 with height 100 gives row 370. The 64-bit sum holds
  // extreme values that the range test then refuses.
  const int64_t wide = int64_t{targetHeight} - viewport.y - viewport.height;
  if (wide < INT32_MIN || wide > INT32_MAX)
    return false;
  *y = static_cast<GLint>(wide);
  return true;
}

}  // namespace

void DeviceContext::SetViewport(const Viewport& viewport) {
  // The check comes before anything is stored, so a refused viewport leaves the old one in force.
  // Without a target, or under the screen projection, it is stored unchecked and ApplyViewport
  // checks it when it is used.
  GLint y = 0;
  if (renderTarget_ && !screenProjectionActive_ &&
      !GlViewportY(viewport, renderTarget_->Height(), &y))
    return;  // refused: GL cannot be given it
  viewport_ = viewport;
  viewportSet_ = true;
  ApplyViewport();
}

Viewport DeviceContext::EffectiveViewport() const {
  // Until a viewport has been set, the whole of the current target is used with depth 0 to 1, so
  // the default follows a change of target.
  if (viewportSet_)
    return viewport_;
  Viewport whole = {0, 0, 0, 0, 0.0f, 1.0f};
  if (renderTarget_) {
    whole.width = static_cast<int32_t>(renderTarget_->Width());
    whole.height = static_cast<int32_t>(renderTarget_->Height());
  }
  return whole;
}

void DeviceContext::ApplyViewport() {
  // Pretransformed vertices need the full-target viewport that UpdateTransformMode set; the stored
  // one is applied when that mode ends.
  if (!renderTarget_ || screenProjectionActive_)
    return;
  const Viewport viewport = EffectiveViewport();
  GLint y = 0;
  if (!GlViewportY(viewport, renderTarget_->Height(), &y))
    return;  // set for another target: this one cannot take it
  glViewport(viewport.x, y, viewport.width, viewport.height);
  glDepthRangef(viewport.minDepth, viewport.maxDepth);
}

// Brings the culled face, matrices and viewport in line with the current target and the stream's
// kind of position, so it needs both to be set.
void DeviceContext::UpdateTransformMode() {
  if (!streamBuffer_ || !renderTarget_)
    return;
  // The EGL window buffers have row 0 at the top, so y flips there and the
  // culled face with it.
  const bool onWindow = renderTarget_->RenderbufferName() == 0;
  const float sign = onWindow ? -1.0f : 1.0f;
  if (onWindow)
    glCullFace(cullMode_ == 2 ? GL_FRONT : GL_BACK);
  else
    glCullFace(cullMode_ == 2 ? GL_BACK : GL_FRONT);

  if (streamBuffer_->Layout().PositionKind() < 2) {
    if (screenProjectionActive_) {
      // Cleared first, because SetTransform and ApplyViewport do not touch GL while it is set.
      screenProjectionActive_ = 0;
      // Loading the view also multiplies in the stored world matrix, so the world needs no call of
      // its own.
      SetTransform(view_);
      SetTransform(projection_);
      ApplyViewport();
    }
    return;
  }
  const float width = static_cast<float>(renderTarget_->Width());
  const float height = static_cast<float>(renderTarget_->Height());
  // Pretransformed positions are in pixels of the whole target, so the stored viewport is
  // bypassed.
  glViewport(0, 0, static_cast<GLsizei>(renderTarget_->Width()),
             static_cast<GLsizei>(renderTarget_->Height()));
  // Pixels are scaled to GL's -1 to 1. On a window 480 high, sign is -1, so y becomes 1 - 2y/480:
  // row 0 goes to 1 and row 480 to -1. Off screen the signs are reversed and row 0 goes to -1.
  screenProjection_[0] = 2.0f / width;
  screenProjection_[5] = 2.0f * sign / height;
  screenProjection_[13] = -sign;
  // The model-view must be the identity, or the last world and view would move positions that are
  // already in pixels.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(screenProjection_);
  screenProjectionActive_ = 1;
}

void DeviceContext::SetMaterial(const MaterialRecord& material, uint32_t valueFormat) {
  material_ = material;
  if (!IsDriverValueFormat(valueFormat))
    return;
  materialFormat_ = valueFormat;
  const uint32_t* colors[3] = {material.ambient, material.diffuse, material.specular};
  const GLenum names[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
  for (int i = 0; i < 3; ++i) {
    if (valueFormat == kValueFormatFloat) {
      float v[4];
      memcpy(v, colors[i], sizeof v);
      glMaterialfv(GL_FRONT_AND_BACK, names[i], v);
    } else {
      GLfixed v[4];
      memcpy(v, colors[i], sizeof v);
      glMaterialxv(GL_FRONT_AND_BACK, names[i], v);
    }
  }
  // The power is in the same value format as the colours, but this call takes a float.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, TaggedWord(material.power, valueFormat));
}

void DeviceContext::EnableLight(uint32_t index, bool on) {
  // There are two light slots, 0 and 1; a higher index would run past lightEnabled_.
  if (index > 1)
    return;
  lightEnabled_[index] = on;
  if (on)
    glEnable(GL_LIGHT0 + index);
  else
    glDisable(GL_LIGHT0 + index);
}

void DeviceContext::SetLight(uint32_t index, const LightRecord& light, uint32_t valueFormat) {
  if (!IsDriverValueFormat(valueFormat) || index > 1)
    return;
  lights_[index] = light;
  lightFormat_[index] = valueFormat;
  const GLenum name = GL_LIGHT0 + index;
  const bool isFloat = valueFormat == kValueFormatFloat;
  // Copies four words whatever the parameter, so the values passed must have four elements; the
  // positions below are filled up to four for that reason.
  auto lightv = [&](GLenum pname, const uint32_t* values) {
    if (isFloat) {
      float v[4];
      memcpy(v, values, sizeof v);
      glLightfv(name, pname, v);
    } else {
      GLfixed v[4];
      memcpy(v, values, sizeof v);
      glLightxv(name, pname, v);
    }
  };
  lightv(GL_AMBIENT, light.ambient);
  lightv(GL_DIFFUSE, light.diffuse);
  lightv(GL_SPECULAR, light.specular);
  // The scalars are in the light's value format as well.
  glLightf(name, GL_CONSTANT_ATTENUATION, TaggedWord(light.attenuation[0], valueFormat));
  glLightf(name, GL_LINEAR_ATTENUATION, TaggedWord(light.attenuation[1], valueFormat));
  glLightf(name, GL_QUADRATIC_ATTENUATION, TaggedWord(light.attenuation[2], valueFormat));
  glD3DMLightRange(name, TaggedWord(light.range, valueFormat));
  if (light.type == 1) {
    // A fourth component of 1 makes it a light at a place. GL transforms the position by the
    // model-view current at this call, so a later change of view does not move the light until it
    // is set again.
    const uint32_t position[4] = {light.position[0], light.position[1], light.position[2],
                                  isFloat ? FloatToBits(1.0f) : 0x10000u};
    lightv(GL_POSITION, position);
  } else if (light.type == 3) {
    // A fourth component of 0 makes it a directional light. GL wants the vector towards the light,
    // so the direction is negated: a 16.16 component of 0x10000 becomes 0xFFFF0000, which is -1.
    uint32_t position[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
      position[i] =
          isFloat ? FloatToBits(-BitsToFloat(light.direction[i])) : 0u - light.direction[i];
    lightv(GL_POSITION, position);
    // At a cutoff of 180 GL applies no spotlight falloff, so the light is not narrowed to a cone.
    glLightf(name, GL_SPOT_CUTOFF, 180.0f);
    glLightf(name, GL_SPOT_EXPONENT, 128.0f);
  }
}

void DeviceContext::DrawPrimitive(const ItemReader& item) {
  const uint32_t type = item.U32(0);
  const uint32_t start = item.U32(4);
  const uint32_t count = item.U32(8);
  // Without a render target nothing receives the draw (the runtime's target may have been
  // destroyed while bound).
  if (!inScene_ || !streamBuffer_ || !renderTarget_)
    return;
  const uint32_t vertexCount = streamBuffer_->VertexCount();
  if (start >= vertexCount)
    return;
  // With 10 vertices in the buffer and a start of 4, a list of two triangles needs 6 and just
  // fits; three triangles need 9 and are refused whole, not cut short.
  const uint64_t vertices = ElementsUsed(type, count);
  if (vertices == 0 || start + vertices > vertexCount)
    return;
  ApplyStageBindings();
  // Points and lines go straight to GL in every fill mode; only triangles need the emulation.
  if (type < kTriangleList || fillMode_ == kFillSolid) {
    glDrawArrays(SolidMode(type), static_cast<GLint>(start), static_cast<GLsizei>(vertices));
    return;
  }
  if (start + vertices > kEmulatedVertexLimit)
    return;  // the emulated list holds 16-bit vertex numbers
  // With no index data, the emulation uses the positions in the stream as vertex numbers.
  DrawEmulatedTriangles(type, start, count, nullptr, 0);
}

void DeviceContext::DrawIndexedPrimitive(const ItemReader& item) {
  const uint32_t type = item.U32(0);
  // Held in 64 bits so that the sums in the range check below cannot wrap.
  const uint64_t base = item.U32(4);
  const uint64_t vertexCountUsed = item.U32(8);
  const uint32_t startIndex = item.U32(12);
  const uint32_t count = item.U32(16);
  const uint64_t minIndex = item.U32(20);
  if (!inScene_ || !streamBuffer_ || !indexBuffer_ || !renderTarget_)
    return;
  const uint64_t vertexCount = streamBuffer_->VertexCount();
  if (base + minIndex >= vertexCount || base + minIndex + vertexCountUsed > vertexCount)
    return;
  const uint64_t indices = ElementsUsed(type, count);
  // Sets how many indices the buffer holds: 12 bytes make six 16-bit indices, so a start of 3
  // leaves room for one triangle of a list.
  const uint32_t indexBytes = indexBuffer_->Format() == D3DMFMT_INDEX32 ? 4 : 2;
  if (indices == 0 || indexBuffer_->ByteSize() / indexBytes < startIndex + indices)
    return;
  if (!IndicesInside(startIndex, indices, vertexCount))
    return;  // GL would read vertices past the stream buffer
  // Another index buffer's lock or creation may have bound itself since.
  indexBuffer_->Bind(nullptr);
  ApplyStageBindings();
  if (type < kTriangleList || fillMode_ == kFillSolid) {
    GLenum mode = SolidMode(type);
    // Lines in point mode show only their vertices, which needs no list: the same indices are
    // drawn as points.
    if (type != kPointList && type < kTriangleList && fillMode_ == kFillPoint)
      mode = GL_POINTS;
    // With an index buffer bound, GL takes the pointer argument as a byte offset: start index 10
    // becomes 20.
    glDrawElements(mode, static_cast<GLsizei>(indices), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t{2} * startIndex));
    return;
  }
  const uint16_t* data = reinterpret_cast<const uint16_t*>(
      MapBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_->BufferName()));
  if (!data)
    return;
  // Here the start counts indices, not vertices. The vertex limit of DrawPrimitive is not needed,
  // as the numbers read are already 16 bits wide.
  DrawEmulatedTriangles(type, startIndex, count, data, 1);
}

bool DeviceContext::IndicesInside(uint32_t start, uint64_t count, uint64_t vertexCount) {
  // The index buffer knows the largest index of its last unlock; only one holding a
  // larger index, or locked now, has the indices of the draw looked at.
  if (!indexBuffer_->IsLocked() && indexBuffer_->LargestIndex() < vertexCount)
    return true;
  // Reads the indices themselves, and relies on the caller having checked that the range lies
  // within the index buffer. If there is nothing to read, the draw is refused.
  const uint16_t* data = reinterpret_cast<const uint16_t*>(
      MapBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_->BufferName()));
  if (!data)
    return false;
  for (uint64_t i = start; i < start + count; ++i)
    if (data[i] >= vertexCount)
      return false;
  return true;
}

// Writes the corners or edges of each triangle that survives culling into a 16-bit list and draws
// that. The start counts indices when indexed is set and vertices otherwise; the caller has
// checked the range.
void DeviceContext::DrawEmulatedTriangles(uint32_t type, uint32_t start, uint32_t count,
                                          const uint16_t* indices, uint32_t indexed) {
  const bool points = fillMode_ == kFillPoint;
  // Three corners as points, or three edges with two ends each as lines.
  const uint32_t perTriangle = points ? 3 : 6;
  // Sized as if no triangle were culled, so the loop needs no bounds check. 100 triangles drawn as
  // lines take 2 * 6 * 100 = 1200 bytes.
  const uint64_t listBytes = uint64_t{2} * perTriangle * count;
  if (listBytes > UINT32_MAX)
    return;
  uint16_t* list = static_cast<uint16_t*>(TheSharedHeap().Alloc(static_cast<size_t>(listBytes)));
  // A count of 0 asks for no bytes, so a null list is a failure only when bytes were asked for.
  if (!list && listBytes)
    return;

  float matrix[16];
  int32_t viewport[4] = {0, 0, 0, 0};
  const uint8_t* vertices = nullptr;
  const uint32_t stride = streamBuffer_->VertexSize();
  const uint32_t vertexCount = streamBuffer_->VertexCount();
  const uint32_t positionKind = streamBuffer_->Layout().PositionKind();
  const bool fixedPositions = positionKind == 1 || positionKind == 2;
  // Mode 1 culls nothing, so no positions are needed and the matrix stays unset. Otherwise the
  // matrices are read back from GL, so the screen projection is taken into account when it is
  // active.
  if (cullMode_ != 1) {
    float projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    MultiplyMatrix4Float(matrix, projection, modelView);
    glGetIntegerv(GL_VIEWPORT, viewport);
    vertices = MapBuffer(GL_ARRAY_BUFFER, streamBuffer_->BufferName());
  }
  // Window position of a vertex; false for one outside the buffer.
  auto project = [&](uint32_t vertex, float* out) {
    // If the vertex storage could not be had, this fails for every vertex, and with culling on no
    // triangle is drawn.
    if (!vertices || vertex >= vertexCount)
      return false;
    float position[3];
    const uint8_t* at = vertices + uintptr_t{vertex} * stride;
    for (int i = 0; i < 3; ++i) {
      if (fixedPositions) {
        int32_t fixed;
        // Copied bytewise, because a vertex size need not keep the components aligned.
        memcpy(&fixed, at + 4 * i, 4);
        position[i] = FixedToFloat(fixed);
      } else {
        memcpy(&position[i], at + 4 * i, 4);
      }
    }
    ProjectToViewport(position, matrix, viewport, out);
    return true;
  };

  uint32_t used = 0;
  for (uint32_t t = 0; t < count; ++t) {
    uint32_t at[3];
    // With a start of 10, triangle 1 is 13, 14, 15 in a list, 11, 12, 13 in a strip and 10, 12, 13
    // in a fan.
    if (type == kTriangleList) {
      at[0] = start + 3 * t, at[1] = at[0] + 1, at[2] = at[0] + 2;
    } else if (type == kTriangleStrip) {
      at[0] = start + t, at[1] = at[0] + 1, at[2] = at[0] + 2;
    } else {
      at[0] = start, at[1] = start + t + 1, at[2] = start + t + 2;
    }
    uint32_t v[3];
    for (int i = 0; i < 3; ++i)
      v[i] = indexed ? indices[at[i]] : at[i];
    if (cullMode_ != 1) {
      // Every second triangle of a strip winds the other way. Its last two corners are swapped for
      // the area test only; the list below takes them in stored order.
      const bool swap = type == kTriangleStrip && (t & 1);
      float p0[3], p1[3], p2[3];
      if (!project(v[0], p0) || !project(swap ? v[2] : v[1], p1) ||
          !project(swap ? v[1] : v[2], p2))
        continue;
      // Twice the signed area in window space; the sign gives the winding. Corners (0,0), (1,0),
      // (1,1) give 1 * 1 - 0 * 0 = 1, and the reverse order gives -1.
      const float area = (p1[0] - p0[0]) * (p2[1] - p1[1]) - (p2[0] - p1[0]) * (p1[1] - p0[1]);
      // A triangle with no area is dropped in mode 2 but kept in mode 3, where it still shows as
      // points or lines.
      if ((cullMode_ == 3 && area > 0) || (cullMode_ == 2 && area <= 0))
        continue;
    }
    // Nothing is lost in the cast: direct draws stay below kEmulatedVertexLimit and indexed ones
    // read 16-bit values.
    const uint16_t a = static_cast<uint16_t>(v[0]);
    const uint16_t b = static_cast<uint16_t>(v[1]);
    const uint16_t c = static_cast<uint16_t>(v[2]);
    if (points) {
      const uint16_t corners[3] = {a, b, c};
      memcpy(list + used, corners, sizeof corners);
    } else if (type == kTriangleList) {
      const uint16_t edges[6] = {a, b, b, c, c, a};
      memcpy(list + used, edges, sizeof edges);
    } else if (type == kTriangleStrip) {
      // The same three edges as for a list, but in another order and with the last one running
      // from b to c.
      const uint16_t edges[6] = {a, b, a, c, b, c};
      memcpy(list + used, edges, sizeof edges);
    } else {
      const uint16_t edges[6] = {a, b, b, c, a, c};
      memcpy(list + used, edges, sizeof edges);
    }
    // Counts list entries, not triangles, and moves on only for triangles that were kept, so the
    // list has no gaps.
    used += perTriangle;
  }
  // When everything was culled, no buffer is made and nothing is drawn.
  if (used) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(2 * used), list, GL_STATIC_DRAW);
    glDrawElements(points ? GL_POINTS : GL_LINES, static_cast<GLsizei>(used), GL_UNSIGNED_SHORT,
                   nullptr);
    // GL carries out commands in order, so the buffer can go right after the draw. Deleting it
    // while bound also leaves no index buffer bound.
    glDeleteBuffers(1, &buffer);
  }
  // No path returns between the allocation and this point; skipped triangles only continue the
  // loop. A new early exit would have to free the list too.
  TheSharedHeap().Free(list);
  // Puts back the context's own index buffer, or none, in place of the temporary one.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_ ? indexBuffer_->BufferName() : 0);
}

}  // namespace polydriver
