/*
 * Creates and frees the per-context records and keeps the lists that hang off a share group.
 * Creation takes a reference on a group, new or borrowed, and deletion gives it back, freeing the
 * group's buffer and texture records with the last one. The find functions search those lists by
 * name, so contexts of one group reach the same records.
 */
#include "contextstate.h"

#include <stdlib.h>

namespace rc {

ContextState* newContextState(ContextState* share) {
  ContextState* st = static_cast<ContextState*>(calloc(1, sizeof(ContextState)));
  if (!st)
    return nullptr;
  if (share) {
    st->shared = share->shared;
  } else {
    st->shared = static_cast<ShareGroup*>(calloc(1, sizeof(ShareGroup)));
    if (!st->shared) {
      free(st);
      return nullptr;
    }
  }
  ++st->shared->references;
  st->secondaryColor.size = 4;
  st->secondaryColor.type = GL_FLOAT;
  st->lighting.diffuseMaterialSource = 1;  // the vertex colour, as the driver's defaults
  st->lighting.specularMaterialSource = 2;
  st->lighting.colorVertex = 1;
  st->lighting.localViewer = 1;
  return st;
}

void deleteContextState(ContextState* st) {
  if (!st)
    return;
  for (RenderbufferCopy* c = st->renderbufferCopies; c;) {
    RenderbufferCopy* next = c->next;
    free(c->pixels);
    free(c);
    c = next;
  }
  for (ContextState::DepthCopy* d = st->depthCopies; d;) {
    ContextState::DepthCopy* next = d->next;
    free(d->pixels);
    free(d);
    d = next;
  }
  // With two sharing contexts the count is 2: deleting either leaves 1 and the lists stay,
  // deleting the other frees them.
  if (--st->shared->references == 0) {
    for (BufferShadow* b = st->shared->buffers; b;) {
      BufferShadow* next = b->next;
      free(b->data);
      free(b);
      b = next;
    }
    for (TextureExtra* t = st->shared->textures; t;) {
      TextureExtra* next = t->next;
      free(t);
      t = next;
    }
    free(st->shared);
  }
  free(st);
}

BufferShadow* findBufferShadow(ShareGroup* group, GLuint name) {
  for (BufferShadow* b = group->buffers; b; b = b->next)
    if (b->name == name)
      return b;
  return nullptr;
}

// With `create` set, a missing name gets a zeroed record at the list head, and NULL then means out
// of memory.
TextureExtra* findTextureExtra(ShareGroup* group, GLuint name, bool create) {
  for (TextureExtra* t = group->textures; t; t = t->next)
    if (t->name == name)
      return t;
  if (!create)
    return nullptr;
  TextureExtra* t = static_cast<TextureExtra*>(calloc(1, sizeof(TextureExtra)));
  if (!t)
    return nullptr;
  t->name = name;
  t->next = group->textures;
  group->textures = t;
  return t;
}

}  // namespace rc
