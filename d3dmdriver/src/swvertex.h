// Software vertex processing: the fixed-function transform, lighting and
// viewport mapping done on the CPU for the process-vertices command. Vertices
// of a buffer that is not pretransformed are written, pretransformed (screen
// position and rhw, lit colours, transformed texture coordinates), into a
// destination buffer that the runtime then draws with the screen projection.
//
// Arithmetic is in single-precision floats; 16.16 inputs (matrices, lights,
// materials, positions and normals tagged or laid out as fixed) are converted
// to float where they are read. The normal matrix is the 16.16 inverse
// transpose of world x view, and directions are normalised through the
// driver's 16.16 reciprocal square root where the pipeline asks for it.
//
// Use: fill a SoftwareVertexState from the device context, build a
// SoftwareVertexProcessor from it and the two buffers' layouts (this prepares
// the matrices and lights once), then call Process for each vertex with the
// address of the source vertex and of the destination vertex. The processor
// keeps a reference to the state, which must outlive it.
#pragma once

#include "devicecontext.h"
#include "vertexformat.h"

namespace polydriver {

// The device-context state that software vertex processing reads.
struct SoftwareVertexState {
  TransformRecord world, view, projection;
  Viewport viewport;
  bool lighting;
  bool colorVertex;
  bool localViewer;
  bool clipping;       // render state 36: outside vertices keep clip-space values
  uint8_t ambient[4];  // the ambient render state as r, g, b, a bytes
  uint32_t diffuseSource, specularSource, ambientSource;
  MaterialRecord material;
  uint32_t materialFormat;
  LightRecord lights[2];
  uint32_t lightFormat[2];
  bool lightEnabled[2];
  TransformRecord texture[2];  // texture transforms of stages 0 and 1
};

class SoftwareVertexProcessor {
 public:
  SoftwareVertexProcessor(const SoftwareVertexState& state, const VertexLayout& source,
                          const VertexLayout& destination);

  // Transforms, lights and projects the vertex at `source` into `destination`.
  void Process(const uint8_t* source, uint8_t* destination) const;

 private:
  // A light as the per-vertex loop uses it: colours in float, and the eye
  // position (point light) or the normalised direction towards the light.
  struct PreparedLight {
    bool enabled;
    bool isPoint;
    float ambient[4], diffuse[4], specular[4];
    float vector[3];
  };

  void PrepareNormalMatrix();
  void PrepareLight(int index);
  void PrepareTextureTransform(int set, const TransformRecord& record);

  void WritePosition(const float* clip, uint8_t* destination) const;
  void LightVertex(const float* position, const uint8_t* source, uint8_t* destination) const;
  void SelectColorSources(const uint8_t* source, const float** diffuse, const float** specular,
                          const float** ambient, float* vertexDiffuse, float* vertexSpecular) const;
  void TransformTexCoords(const uint8_t* source, uint8_t* destination) const;

  const SoftwareVertexState& state_;
  VertexLayout source_;
  VertexLayout destination_;
  bool sourceHasNormals_;
  float scaleX_, scaleY_, offsetX_, offsetY_, depthScale_, depthOffset_;
  float worldView_[16];
  float worldViewProjection_[16];
  float normalMatrix_[16];
  float texture_[2][16];
  float materialDiffuse_[4], materialAmbient_[4], materialSpecular_[4];
  float materialPower_;
  PreparedLight lights_[2];
};

}  // namespace polydriver
