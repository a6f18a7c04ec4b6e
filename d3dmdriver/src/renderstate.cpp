// Render-state translation: the runtime's render states 0 to 49 become GL ES
// state, private rastercore entries for fixed-function features GL ES lacks,
// or context fields that drawing and software vertex processing read.
#include <rastercore/private.h>
#include <string.h>

#include "devicecontext.h"

namespace polydriver {

namespace {

// The runtime's compare values 1-8 in GL; index 0 is no function.
const GLenum kCompareFunctions[9] = {0,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

bool IsCompareValue(uint32_t value) {
  return value >= 1 && value <= 8;
}

GLenum CompareFunction(uint32_t value) {
  return value < 9 ? kCompareFunctions[value] : 0;
}

void Enable(GLenum capability, uint32_t value) {
  if (value)
    glEnable(capability);
  else
    glDisable(capability);
}

// 1/255 as the single-precision value 0x3B808081.
const float kInverse255 = 1.0f / 255.0f;

// Set by the first non-zero lighting state any context receives after the
// library loads; the first request to light is thus not acted on.
uint32_t g_lightingLatch = 0;

}  // namespace

uint32_t MapBlendFactor(uint32_t value) {
  switch (value) {
    case 1:
      return GL_ZERO;
    case 3:
      return GL_SRC_COLOR;
    case 4:
      return GL_ONE_MINUS_SRC_COLOR;
    case 5:
      return GL_SRC_ALPHA;
    case 6:
      return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
      return GL_DST_ALPHA;
    case 8:
      return GL_ONE_MINUS_DST_ALPHA;
    case 9:
      return GL_DST_COLOR;
    case 10:
      return GL_ONE_MINUS_DST_COLOR;
    case 11:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

uint32_t MapStencilOp(uint32_t value) {
  switch (value) {
    case 1:
      return GL_KEEP;
    case 3:
      return GL_REPLACE;
    case 4:
      return GL_INCR;
    case 5:
      return GL_DECR;
    case 6:
      return GL_INVERT;
    case 7:
      return GL_INCR_WRAP_OES;
    case 8:
      return GL_DECR_WRAP_OES;
    default:
      return GL_ZERO;
  }
}

void ArgbToFloat4(uint32_t argb, float* out) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) * kInverse255;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) * kInverse255;
  out[2] = static_cast<float>(argb & 0xFF) * kInverse255;
  out[3] = static_cast<float>(argb >> 24) * kInverse255;
}

void DeviceContext::SetStencilFunc() {
  glStencilFunc(CompareFunction(stencilFunction_), static_cast<GLint>(stencilReference_),
                stencilMask_);
}

void DeviceContext::SetDepthBias() {
  Enable(GL_POLYGON_OFFSET_FILL, slopeScaledDepthBias_ != 0.0f || depthBias_ != 0.0f);
  glPolygonOffset(slopeScaledDepthBias_, depthBias_ * 10.0f);
}

void DeviceContext::SetRenderState(uint32_t state, uint32_t value) {
  float color[4];
  switch (state) {
    case 0:
      if (value >= 1 && value <= 3)
        fillMode_ = value;
      break;
    case 1:
      if (value == 1 || value == 2)
        glShadeModel(value == 1 ? GL_FLAT : GL_SMOOTH);
      break;
    case 2:
      glDepthMask(value != 0);
      break;
    case 3:
      Enable(GL_ALPHA_TEST, value);
      break;
    case 5:
    case 6:
      (state == 5 ? sourceBlend_ : destinationBlend_) = value;
      glBlendFunc(MapBlendFactor(sourceBlend_), MapBlendFactor(destinationBlend_));
      break;
    case 7:
      if (value == 1) {
        cullMode_ = 1;
        glDisable(GL_CULL_FACE);
      } else if (value == 2 || value == 3) {
        cullMode_ = value;
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        UpdateTransformMode();
      }
      break;
    case 8:
      if (IsCompareValue(value))
        glDepthFunc(CompareFunction(value));
      break;
    case 9:
    case 10:
      if (state == 9)
        alphaReference_ = value;
      else if (IsCompareValue(value))
        alphaFunction_ = value;
      else
        break;
      glAlphaFunc(CompareFunction(alphaFunction_),
                  static_cast<float>(alphaReference_) * kInverse255);
      break;
    case 11:
      Enable(GL_DITHER, value);
      break;
    case 12:
      Enable(GL_BLEND, value);
      break;
    case 13:
      Enable(GL_FOG, value);
      break;
    case 14:
      specularEnable_ = value;
      glD3DMSpecularEnable(static_cast<GLint>(value));
      break;
    case 15:
      ArgbToFloat4(value, color);
      glFogfv(GL_FOG_COLOR, color);
      break;
    case 17:
      glFogf(GL_FOG_START, BitsToFloat(value));
      break;
    case 18:
      glFogf(GL_FOG_END, BitsToFloat(value));
      break;
    case 19:
      glFogf(GL_FOG_DENSITY, BitsToFloat(value));
      break;
    case 20:
    case 49:
      (state == 20 ? depthBias_ : slopeScaledDepthBias_) = BitsToFloat(value);
      SetDepthBias();
      break;
    case 22:
      Enable(GL_STENCIL_TEST, value);
      break;
    case 23:
    case 24:
    case 25:
      if (!IsCompareValue(value))  // operations share the range 1-8
        break;
      (state == 23 ? stencilFail_ : state == 24 ? stencilDepthFail_ : stencilPass_) = value;
      glStencilOp(MapStencilOp(stencilFail_), MapStencilOp(stencilDepthFail_),
                  MapStencilOp(stencilPass_));
      break;
    case 26:
      if (!IsCompareValue(value))
        break;
      stencilFunction_ = value;
      SetStencilFunc();
      break;
    case 27:
    case 28:
      (state == 27 ? stencilReference_ : stencilMask_) = value;
      SetStencilFunc();
      break;
    case 29:
      glStencilMask(value);
      break;
    case 30:
      ArgbToFloat4(value, color);
      for (uint32_t unit = 0; unit < kStageCount; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
      }
      glActiveTexture(GL_TEXTURE0 + activeStage_);
      break;
    case 32:
    case 33: {
      const uint32_t stage = state - 32;
      stages_[stage].parameter2804 = value;
      glActiveTexture(GL_TEXTURE0 + stage);
      glTexParameteri(GL_TEXTURE_2D, 0x2804, static_cast<GLint>(value));
      glActiveTexture(GL_TEXTURE0 + activeStage_);
      break;
    }
    case 36:
      renderState36_ = value;
      break;
    case 37:
      if (value == 0) {
        lightingEnabled_ = 0;
        glDisable(GL_LIGHTING);
      } else if (g_lightingLatch) {
        lightingEnabled_ = 1;
        glEnable(GL_LIGHTING);
      } else {
        g_lightingLatch = 1;
      }
      break;
    case 38:
      ambient_[0] = static_cast<uint8_t>(value >> 16);
      ambient_[1] = static_cast<uint8_t>(value >> 8);
      ambient_[2] = static_cast<uint8_t>(value);
      ambient_[3] = static_cast<uint8_t>(value >> 24);
      ArgbToFloat4(value, color);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
      break;
    case 39: {
      static const GLfixed kFogModes[4] = {0x802, GL_EXP, GL_EXP2, GL_LINEAR};
      if (value < 4)
        glFogx(GL_FOG_MODE, kFogModes[value]);
      break;
    }
    case 40:
      colorVertex_ = value;
      glSetRenderStateColorVertex(static_cast<GLint>(value));
      break;
    case 41:
      localViewer_ = value;
      glSetRenderStateLocalViewer(static_cast<GLint>(value & 0xFF));
      break;
    case 42:
      Enable(GL_NORMALIZE, value);
      break;
    case 43:
      diffuseSource_ = value;
      glSetDiffuseMaterialSource(static_cast<GLint>(value));
      break;
    case 44:
      specularSource_ = value;
      glSetSpecularMaterialSource(static_cast<GLint>(value));
      break;
    case 45:
      ambientSource_ = value;
      glSetAmbientMaterialSource(static_cast<GLint>(value));
      break;
    case 46:
      if (value < 16)
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
      break;
    case 47: {
      static const GLenum kEquations[4] = {0, GL_FUNC_ADD_OES, GL_FUNC_SUBTRACT_OES,
                                           GL_FUNC_REVERSE_SUBTRACT_OES};
      if (value >= 1 && value <= 3)
        glBlendEquationEXT(kEquations[value]);
      break;
    }
    case 48:
      if (depthStencil_ && value <= 1)
        Enable(GL_DEPTH_TEST, value);
      break;
    default:
      break;  // ignored states and states above 49
  }
}

}  // namespace polydriver
