// What a GL ES context of rastercore keeps beside Mesa's state: the values of the
// private entry points that GL ES has no state for, and the CPU copies that the storage
// pointers hand out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "mesa.h"
#include "rastercore/testing.h"

namespace rc {

// CPU copy of one buffer object's data store. Shared by the contexts of a share group.
struct BufferShadow {
  GLuint name;
  uint8_t* data;
  size_t size;
  bool pending;  // handed out; written back to GL before the next draw
  BufferShadow* next;
};

struct TextureExtra {
  GLuint name;
  GLint param2804;
  GLint param2805;
  TextureExtra* next;
};

// Objects that live in a share group (all contexts made sharing with one another).
struct ShareGroup {
  int references;
  BufferShadow* buffers;
  TextureExtra* textures;
};

// The CPU copy of a colour renderbuffer handed out by glGetRenderBufferPointerKVR. A copy
// lives while anyone holds it: every request for the same renderbuffer gets the same copy,
// and it goes back to GL and is freed when the last holder releases it.
struct RenderbufferCopy {
  GLuint renderbuffer;  // 0: the draw surface's buffer
  GLenum storage;       // GL_RGB565_OES or GL_RGBA8_OES
  GLsizei width, height;
  GLint pitch;
  uint8_t* pixels;
  bool pending;  // may hold CPU changes that GL has not seen yet
  int holders;
  RenderbufferCopy* next;
};

struct ContextState {
  rcSecondaryColorArray secondaryColor;
  rcLightingExtras lighting;
  ShareGroup* shared;
  RenderbufferCopy* renderbufferCopies;
  // Depth renderbuffers cannot be read or written through GL ES: their CPU copies stay here.
  struct DepthCopy {
    GLuint renderbuffer;
    uint8_t* pixels;
    size_t size;
    DepthCopy* next;
  } * depthCopies;
};

// New per-context state, sharing the share group of `share` when given; NULL when out of memory.
ContextState* newContextState(ContextState* share);
void deleteContextState(ContextState* state);

// The state of the GL ES context current on this thread, NULL when there is none.
ContextState* currentContextState();

BufferShadow* findBufferShadow(ShareGroup* group, GLuint name);
TextureExtra* findTextureExtra(ShareGroup* group, GLuint name, bool create);

// Writes back every CPU copy handed out in the current context (before GL draws or reads).
void syncPendingStorage();
// Frees the colour copy of a renderbuffer that is being deleted, whoever still holds it.
void dropRenderbufferCopy(ContextState* st, GLuint renderbuffer);

}  // namespace rc
