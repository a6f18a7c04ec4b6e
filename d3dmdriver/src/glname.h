// GlName: the name of a GL object the driver made, with the generation of objects it was
// made in. The process has one EGL context at a time and binding a back buffer replaces
// it with a context that shares the objects of the one it replaces, so names live on from
// one context to the next. Only when no such context can be made do the objects die with
// the replaced context, their names may be handed out again in the new one, and a new
// generation begins: a name is deleted only in the generation that made it.
//
// Use: Make(glGenTextures) once; Get() for the GL calls; Delete(glDeleteTextures) when
// the owner goes.
#pragma once

#include <GLES/gl.h>
#include <stdint.h>

namespace polydriver {

// Counts the generations of GL objects: those of the context current for the driver.
uint32_t CurrentGlGeneration();
// Counts the EGL contexts the adapter has made: the context current for the driver
// (what a context keeps of its own, such as the pixels a lock hands out, goes with it).
uint32_t CurrentGlContextGeneration();

class GlName {
 public:
  template <typename Gen>
  void Make(Gen gen) {
    GLuint name = 0;
    gen(1, &name);
    name_ = name;
    generation_ = CurrentGlGeneration();
  }
  uint32_t Get() const { return name_; }
  // Whether the object still exists: made, and in the context that is current now.
  bool IsLive() const { return name_ != 0 && generation_ == CurrentGlGeneration(); }
  template <typename Del>
  void Delete(Del del) {
    if (IsLive()) {
      const GLuint name = name_;
      del(1, &name);
    }
    name_ = 0;
  }

 private:
  uint32_t name_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace polydriver
