// Texture stages: the two stages of a device context on GL texture units 0
// and 1. Stage operations become GL_COMBINE texture-environment settings; a
// unit's texturing is on unless its stage is disabled or reads a texture it
// does not have.
#include <rastercore/private.h>

#include "adapter.h"
#include "devicecontext.h"
#include "texture.h"

namespace polydriver {

namespace {

// States above this are refused before the switch in SetTextureStageState, along with stages out
// of range.
constexpr uint32_t kStageStateLast = 21;
// These two bits, shifted down by 4, index the operand table in MapCombineArgument: 0x10 gives
// entry 1, 0x20 entry 2 and 0x30 entry 3.
constexpr uint32_t kArgumentModifiers = 0x30;
constexpr GLenum kTexParameter2804 = 0x2804;
constexpr GLenum kTexParameter2805 = 0x2805;

void TexEnvi(GLenum name, GLint value) {
  glTexEnvi(GL_TEXTURE_ENV, name, value);
}

// Combiners that the runtime's table gives as floats.
void TexEnvf(GLenum name, GLenum value) {
  glTexEnvf(GL_TEXTURE_ENV, name, static_cast<GLfloat>(value));
}

void Scale(GLenum name, float scale) {
  glTexEnvf(GL_TEXTURE_ENV, name, scale);
}

// An unknown mode gives 0. GL does not accept 0 as a wrap mode, so the texture keeps the one it
// had.
uint32_t MapAddress(uint32_t value) {
  switch (value) {
    case 1:
      return GL_REPEAT;
    case 2:
      return GL_MIRRORED_REPEAT_OES;
    case 3:
      return GL_CLAMP_TO_EDGE;
    default:
      return 0;
  }
}

// Also serves MapTextureFilter when there is no mip filter, since both directions then share GL's
// two plain filters.
uint32_t MapMagFilter(uint32_t value) {
  return value == 1 ? GL_NEAREST : value == 2 ? GL_LINEAR : 0;
}

// The arguments an operation reads: bit 0 argument 1, bit 1 argument 2, bit 2 argument 0.
uint32_t OperationArguments(uint32_t op) {
  if (op == 2)
    return 1;
  // Operation 3 reads argument 2 alone, although GL receives it as source 0.
  if (op == 3)
    return 2;
  // Operations 12 to 16 count as reading two arguments: the blend factor of those set up here
  // comes from a fixed source, not from argument 0.
  if ((op >= 4 && op <= 21) || op == 24)
    return 3;
  if (op == 25 || op == 26)
    return 7;
  // A disabled stage (1) or an unlisted operation reads nothing, so a texture left in its
  // arguments does not count as used.
  return 0;
}

// Compares after masking, so only the selected source matters and not the rest of the argument
// word.
bool OperationUses(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t arg0, uint32_t argument) {
  const uint32_t reads = OperationArguments(op);
  return ((reads & 1) && (arg1 & kStageArgumentMask) == argument) ||
         ((reads & 2) && (arg2 & kStageArgumentMask) == argument) ||
         ((reads & 4) && (arg0 & kStageArgumentMask) == argument);
}

}  // namespace

// GL has one minification setting for both the filter within a level and the choice between
// levels, so the two runtime values are merged. Filter 2 with mip 1 gives
// GL_LINEAR_MIPMAP_NEAREST; filter 2 with mip 0 gives plain GL_LINEAR.
uint32_t MapTextureFilter(uint32_t filter, uint32_t mip) {
  switch (mip) {
    case 0:
      return MapMagFilter(filter);
    case 1:
      // With mipmapping, a filter other than 1 counts as linear; without it, only 1 and 2 are
      // mapped and the rest give 0.
      return filter == 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    case 2:
      return filter == 1 ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    default:
      return 0;
  }
}

// True when either the colour or the alpha half reads the argument. A texture named in an argument
// that the current operation ignores does not count: operation 2 with the texture in argument 2
// gives false.
bool StageUsesArgument(const TextureStageRecord& r, uint32_t argument) {
  return OperationUses(r.colorOp, r.colorArg1, r.colorArg2, r.colorArg0, argument) ||
         OperationUses(r.alphaOp, r.alphaArg1, r.alphaArg2, r.alphaArg0, argument);
}

// GL keeps sampler state in the texture object, not in the unit, so the values recorded for the
// stage have to be sent again whenever another texture is set. The active unit on return is that
// of the stage passed in.
void TextureLevel::ApplySamplerState(const uint32_t* names, const TextureStageRecord* records,
                                     uint32_t stage) {
  if (!chain_)
    return;
  const TextureStageRecord& r = records[stage];
  glActiveTexture(GL_TEXTURE0 + stage);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(r.glMinFilter));
  for (uint32_t unit = 0; unit < kStageCount; ++unit) {
    // A zero name leaves the unit's binding alone instead of binding texture 0.
    if (!names[unit])
      continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, names[unit]);
  }
  // The loop leaves the last unit it bound active, and glTexParameteri changes the texture of the
  // active unit, so the stage's own unit is selected again first.
  glActiveTexture(GL_TEXTURE0 + stage);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(r.glWrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(r.glWrapT));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(r.glMinFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(r.glMagFilter));
  glTexParameteri(GL_TEXTURE_2D, kTexParameter2805, static_cast<GLint>(r.parameter2805));
  // This value comes from the record that generationIndex picks, which may be the other stage's;
  // the mask keeps the index within the two records.
  glTexParameteri(GL_TEXTURE_2D, kTexParameter2804,
                  static_cast<GLint>(records[r.generationIndex & 1].parameter2804));
}

// activeStage_ mirrors GL's active unit so that repeated selections cost no GL call. Code that
// calls glActiveTexture directly must finish on the unit of activeStage_, or the early return here
// would leave later settings on the wrong unit.
void DeviceContext::SelectStage(uint32_t stage) {
  if (stage == activeStage_)
    return;
  glActiveTexture(GL_TEXTURE0 + stage);
  activeStage_ = stage;
}

// Writes to the active unit, so the stage must be selected already; the stage number only decides
// what argument 1 means. The source and operand names must belong to the same combiner slot.
void DeviceContext::MapCombineArgument(uint32_t stage, uint32_t argument, uint32_t sourceName,
                                       uint32_t operandName) {
  GLint source = 0;
  switch (argument & kStageArgumentMask) {
    case 0:
      source = GL_PRIMARY_COLOR;
      break;
    case 1:
      // The first stage has no stage before it, so its current colour is the primary colour.
      source = stage != 0 ? GL_PREVIOUS : GL_PRIMARY_COLOR;
      break;
    case 2:
      source = GL_TEXTURE;
      break;
    case 3:
      source = GL_CONSTANT;
      break;
    default:
      break;
  }
  // An unknown selection leaves the slot's source as it was, while the operand is still set below.
  if (source)
    TexEnvi(sourceName, source);
  // Bit 0 of the index picks the one-minus form and bit 1 the alpha form.
  static const GLint kOperands[4] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA};
  // An alpha operand reads alpha whatever the modifier: GL takes only the
  // alpha forms there, so the colour forms become them.
  const bool alphaOperand = operandName >= GL_OPERAND0_ALPHA && operandName <= GL_OPERAND2_ALPHA;
  // For argument 0x12 the modifier is 1: a colour operand becomes GL_ONE_MINUS_SRC_COLOR, while an
  // alpha operand uses 1 | 2 = 3, GL_ONE_MINUS_SRC_ALPHA.
  const uint32_t modifier = (argument & kArgumentModifiers) >> 4;
  TexEnvi(operandName, kOperands[alphaOperand ? (modifier | 2) : modifier]);
}

// Sets the combiner of the active unit. Sources mostly stay as MapCombineArgument left them when
// the arguments arrived; only operations 1 and 12 to 14 set sources here. An operation without a
// case keeps the previous combiner.
void DeviceContext::SetColorOp(uint32_t stage, uint32_t op) {
  TexEnvi(GL_TEXTURE_ENV_MODE, GL_COMBINE);
  switch (op) {
    case 1: {
      // A disabled colour half passes on what comes into the stage, so an alpha half that is still
      // on can work in the same unit.
      TexEnvi(GL_COMBINE_RGB, GL_REPLACE);
      Scale(GL_RGB_SCALE, 1.0f);
      const GLint source = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
      TexEnvi(GL_SRC0_RGB, source);
      TexEnvi(GL_SRC1_RGB, source);
      TexEnvi(GL_SRC2_RGB, source);
      break;
    }
    case 2:
    case 3:
      // Both are a plain replace, which reads source 0 only. SetTextureStageState makes the
      // difference by sending argument 2 to source 0 for operation 3.
      TexEnvf(GL_COMBINE_RGB, GL_REPLACE);
      Scale(GL_RGB_SCALE, 1.0f);
      break;
    case 4:
    case 5:
    case 6:
      TexEnvf(GL_COMBINE_RGB, GL_MODULATE);
      // Operations 4, 5 and 6 are the same product scaled by 1, 2 and 4, the only scales GL
      // accepts.
      Scale(GL_RGB_SCALE, op == 4 ? 1.0f : op == 5 ? 2.0f : 4.0f);
      break;
    case 7:
      TexEnvf(GL_COMBINE_RGB, GL_ADD);
      Scale(GL_RGB_SCALE, 1.0f);
      break;
    case 8:
    case 9:
      // GL_ADD_SIGNED takes 0.5 off the sum; operation 9 then doubles the result.
      TexEnvf(GL_COMBINE_RGB, GL_ADD_SIGNED);
      Scale(GL_RGB_SCALE, op == 8 ? 1.0f : 2.0f);
      break;
    case 10:
      TexEnvf(GL_COMBINE_RGB, GL_SUBTRACT);
      Scale(GL_RGB_SCALE, 1.0f);
      break;
    case 12:
    case 13:
    case 14: {
      // GL_INTERPOLATE weighs source 0 by source 2 and source 1 by the rest, so the blend factor
      // goes into source 2. Operation 13, for example, takes entry 1 and blends by the texture's
      // alpha.
      static const GLint kBlendSources[3] = {GL_PRIMARY_COLOR, GL_TEXTURE, GL_CONSTANT};
      TexEnvi(GL_COMBINE_RGB, GL_INTERPOLATE);
      Scale(GL_RGB_SCALE, 1.0f);
      TexEnvi(GL_SRC2_RGB, kBlendSources[op - 12]);
      TexEnvi(GL_OPERAND2_RGB, GL_SRC_ALPHA);
      break;
    }
    case 24:
      TexEnvi(GL_COMBINE_RGB, GL_DOT3_RGB);
      break;
    case 26:
      // Source 2 is not set here: the factor is argument 0, which state 19 has already mapped to
      // that slot.
      TexEnvi(GL_COMBINE_RGB, GL_INTERPOLATE);
      Scale(GL_RGB_SCALE, 1.0f);
      break;
    default:
      break;
  }
}

// The alpha counterpart of SetColorOp, with its own combiner, scale and sources on the same active
// unit.
void DeviceContext::SetAlphaOp(uint32_t stage, uint32_t op) {
  TexEnvi(GL_TEXTURE_ENV_MODE, GL_COMBINE);
  switch (op) {
    case 1: {
      TexEnvi(GL_COMBINE_ALPHA, GL_REPLACE);
      TexEnvi(GL_OPERAND0_RGB, GL_SRC_COLOR);
      Scale(GL_ALPHA_SCALE, 1.0f);
      const GLint source = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
      TexEnvi(GL_SRC0_ALPHA, source);
      TexEnvi(GL_SRC1_ALPHA, source);
      TexEnvi(GL_SRC2_ALPHA, source);
      break;
    }
    case 2:
    case 3:
      TexEnvi(GL_COMBINE_ALPHA, GL_REPLACE);
      Scale(GL_ALPHA_SCALE, 1.0f);
      break;
    case 4:
    case 5:
    case 6:
      TexEnvi(GL_COMBINE_ALPHA, GL_MODULATE);
      Scale(GL_ALPHA_SCALE, op == 4 ? 1.0f : op == 5 ? 2.0f : 4.0f);
      break;
    case 7:
      TexEnvi(GL_COMBINE_ALPHA, GL_ADD);
      Scale(GL_ALPHA_SCALE, 1.0f);
      break;
    case 8:
    case 9:
      TexEnvi(GL_COMBINE_ALPHA, GL_ADD_SIGNED);
      Scale(GL_ALPHA_SCALE, op == 8 ? 1.0f : 2.0f);
      break;
    case 10:
      TexEnvf(GL_COMBINE_ALPHA, GL_SUBTRACT);
      Scale(GL_ALPHA_SCALE, 1.0f);
      break;
    case 12:
    case 13:
    case 14:
    case 16: {
      // Indexed by operation less 12. Operation 15 has no case, so the 0 in entry 3 is not read;
      // operation 16 reaches entry 4, the previous stage.
      static const GLint kBlendSources[5] = {GL_PRIMARY_COLOR, GL_TEXTURE, GL_CONSTANT, 0,
                                             GL_PREVIOUS};
      TexEnvi(GL_COMBINE_ALPHA, GL_INTERPOLATE);
      Scale(GL_ALPHA_SCALE, 1.0f);
      TexEnvi(GL_SRC2_ALPHA, kBlendSources[op - 12]);
      TexEnvi(GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
      break;
    }
    case 24:
      // GL_DOT3_RGBA as the colour combiner writes its result to alpha as well, so this alpha
      // operation also replaces the colour combiner of the unit.
      TexEnvi(GL_COMBINE_RGB, GL_DOT3_RGBA);
      TexEnvi(GL_COMBINE_ALPHA, GL_DOT3_RGBA);
      break;
    case 26:
      TexEnvi(GL_COMBINE_ALPHA, GL_INTERPOLATE);
      Scale(GL_ALPHA_SCALE, 1.0f);
      break;
    default:
      break;
  }
}

// Works on the active unit and on stageTexture_ of the active stage, so the record passed in must
// be that stage's.
void DeviceContext::UpdateStageEnable(const TextureStageRecord& r) {
  // Both halves have to be disabled: with only one off, the unit still has work to do.
  const bool disabled = r.colorOp == kStageOpDisable && r.alphaOp == kStageOpDisable;
  const bool missingTexture =
      stageTexture_[activeStage_] == 0 && StageUsesArgument(r, kStageArgTexture);
  if (disabled || missingTexture)
    glDisable(GL_TEXTURE_2D);
  else
    glEnable(GL_TEXTURE_2D);
}

// The high 16 bits choose the coordinate generation and the low 16 a coordinate set. 0x20001 means
// generation 2 with index 1: camera-space positions go on, generationIndex becomes 1 and
// coordIndex keeps its value.
void DeviceContext::SetTextureCoordIndex(TextureStageRecord& r, uint32_t value) {
  const uint32_t generation = value >> 16;
  const uint32_t index = value & 0xFFFF;
  const uint32_t wasCameraSpace = r.cameraSpacePosition;
  r.cameraSpacePosition = generation == 2;
  switch (generation) {
    case 1:
    case 3:
      glEnable(GL_TEXTURE_GEN_STR_OES);
      glTexGeni(RC_TEXTURE_GEN_COORD, GL_TEXTURE_GEN_MODE_OES,
                generation == 1 ? GL_NORMAL_MAP_OES : GL_REFLECTION_MAP_OES);
      break;
    default:
      // Generation 2 lands here too: its camera-space positions come from the texture matrix, not
      // from GL's generator.
      glDisable(GL_TEXTURE_GEN_STR_OES);
      break;
  }
  // The texture matrix includes the model-view matrix exactly when the stage
  // takes camera-space positions.
  if (r.cameraSpacePosition != wasCameraSpace)
    SetTransform(r.transform);
  if (generation == 0)
    r.coordIndex = static_cast<uint16_t>(index);
  else if (index == 1)
    r.generationIndex = 1;
}

void DeviceContext::SetTextureStageState(uint32_t stage, uint32_t state, PdWord value) {
  // The adapter's count may be lower than the size of the stage arrays; kStageCount is checked as
  // well, so a higher one cannot index past them.
  const uint32_t stageCount = adapter_ ? adapter_->Caps().words[32] : kStageCount;
  if (stage >= stageCount || stage >= kStageCount || state > kStageStateLast)
    return;
  // Selected before the switch because the environment, sampler and enable calls below act on the
  // active unit.
  SelectStage(stage);
  TextureStageRecord& r = stages_[activeStage_];
  const uint32_t v = static_cast<uint32_t>(value);
  switch (state) {
    case 0: {
      // State 0 carries a pointer, so it is taken from the full value and not from the 32-bit
      // copy. The type test must come before the cast to TextureLevel.
      DriverResource* resource = reinterpret_cast<DriverResource*>(value);
      if (resource && resource->GetType() != 3)
        return;
      if (resource) {
        TextureLevel* level = static_cast<TextureLevel*>(resource);
        // The name is stored first because ApplySamplerState binds from stageTexture_.
        if (level->Chain()) {
          stageTexture_[stage] = level->Chain()->Texture();
          stageChain_[stage] = level->Chain();
        }
        level->ApplySamplerState(stageTexture_, stages_, stage);
      } else {
        glBindTexture(GL_TEXTURE_2D, 0);
      }
      break;
    }
    case 1:
      r.colorOp = v;
      // The flag lets a later change of argument 2 go to source 0 too. Argument 2 is sent again
      // here because it may have been mapped to source 1 when it was set.
      r.colorSelectsArg2 = v == 3;
      if (v == 3)
        MapCombineArgument(stage, r.colorArg2, GL_SRC0_RGB, GL_OPERAND0_RGB);
      SetColorOp(stage, v);
      break;
    case 2:
      MapCombineArgument(stage, v, GL_SRC0_RGB, GL_OPERAND0_RGB);
      r.colorArg1 = v;
      break;
    case 3:
      if (r.colorSelectsArg2)
        MapCombineArgument(stage, v, GL_SRC0_RGB, GL_OPERAND0_RGB);
      else
        MapCombineArgument(stage, v, GL_SRC1_RGB, GL_OPERAND1_RGB);
      r.colorArg2 = v;
      break;
    case 4:
      r.alphaOp = v;
      r.alphaSelectsArg2 = v == 3;
      if (v == 3)
        MapCombineArgument(stage, r.alphaArg2, GL_SRC0_ALPHA, GL_OPERAND0_ALPHA);
      SetAlphaOp(stage, v);
      break;
    case 5:
      MapCombineArgument(stage, v, GL_SRC0_ALPHA, GL_OPERAND0_ALPHA);
      r.alphaArg1 = v;
      break;
    case 6:
      if (r.alphaSelectsArg2)
        MapCombineArgument(stage, v, GL_SRC0_ALPHA, GL_OPERAND0_ALPHA);
      else
        MapCombineArgument(stage, v, GL_SRC1_ALPHA, GL_OPERAND1_ALPHA);
      r.alphaArg2 = v;
      break;
    case 7:
      // This state and the sampler states return directly: they change no operation, argument or
      // texture, so the unit's enable cannot change.
      SetTextureCoordIndex(r, v);
      return;
    case 8:
    case 9:
      (state == 8 ? r.glWrapS : r.glWrapT) = MapAddress(v);
      // Reaches only the texture bound now; the copy in the record lets ApplySamplerState give the
      // mode to the next one.
      glTexParameteri(GL_TEXTURE_2D, state == 8 ? GL_TEXTURE_WRAP_S : GL_TEXTURE_WRAP_T,
                      static_cast<GLint>(MapAddress(v)));
      return;
    case 11:
      r.magFilter = v;
      r.glMagFilter = MapMagFilter(v);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(r.glMagFilter));
      return;
    case 12:
    case 13:
      (state == 12 ? r.minFilter : r.mipFilter) = v;
      // Either half changes the merged GL filter, so it is rebuilt from both. With minFilter 2,
      // moving mipFilter from 0 to 2 turns GL_LINEAR into GL_LINEAR_MIPMAP_LINEAR.
      r.glMinFilter = MapTextureFilter(r.minFilter, r.mipFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(r.glMinFilter));
      return;
    case 17:
      // Transform flags: bad ones (four or more coordinates, or projection
      // of none) are refused, good ones need nothing since the texture
      // matrix carries the transform; either way nothing changes.
      return;
    case 19:
      MapCombineArgument(stage, v, GL_SRC2_RGB, GL_OPERAND2_RGB);
      r.colorArg0 = v;
      break;
    case 20:
      MapCombineArgument(stage, v, GL_SRC2_ALPHA, GL_OPERAND2_ALPHA);
      r.alphaArg0 = v;
      break;
    default:
      return;  // ignored states, and address W (accepted, nothing to set)
  }
  // A new texture, operation or argument can each decide whether the unit has what it reads, so
  // those states end here.
  UpdateStageEnable(r);
}

}  // namespace polydriver
