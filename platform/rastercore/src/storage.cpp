// The storage pointers: CPU copies of a renderbuffer's pixels and of a buffer object's
// data store, handed out to the driver and written back to GL on release or before the
// next GL call that draws or reads.
#include <stdlib.h>
#include <string.h>

#include "contextstate.h"
#include "eglinternal.h"
#include "glforward.h"

namespace rc {
namespace {

// How one renderbuffer storage looks in CPU memory. format and type are passed to glReadPixels and
// glTexImage2D; they are 0 for depth, whose pixels are never exchanged with GL here.
struct Layout {
  GLenum format, type;
  int bytesPerPixel;
  bool colour;
};

// Gives false for other storages and leaves *out unset, so the layout may be used only after a
// true result. 24-bit depth takes four bytes a pixel: a row of 100 pixels is 400 bytes.
bool layoutOf(GLenum storage, Layout* out) {
  switch (storage) {
    case GL_RGB565_OES:
      *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true};
      return true;
    case GL_RGBA8_OES:
      *out = {GL_RGBA, GL_UNSIGNED_BYTE, 4, true};
      return true;
    case GL_DEPTH_COMPONENT16_OES:
      *out = {0, 0, 2, false};
      return true;
    case GL_DEPTH_COMPONENT24_OES:
      *out = {0, 0, 4, false};
      return true;
    default:
      return false;
  }
}

// GL counts rows from the bottom, the handed-out copies from the top. With height 3, row 0 goes to
// row 2, row 1 stays and row 2 goes to row 0. Flipping twice gives the original, so reading and
// writing share this. The two blocks must not overlap, because memcpy is used.
void flipRows(const uint8_t* from, uint8_t* to, int height, size_t pitch) {
  for (int y = 0; y < height; ++y)
    memcpy(to + static_cast<size_t>(height - 1 - y) * pitch, from + static_cast<size_t>(y) * pitch,
           pitch);
}

// Binds a framebuffer whose colour is `renderbuffer` (0: framebuffer 0). Returns the
// temporary framebuffer to delete afterwards (0 for none).
GLuint bindColourTarget(GLuint renderbuffer) {
  const MesaGl& gl = mesaGl();
  if (!renderbuffer) {
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    return 0;
  }
  // The new framebuffer stays bound on return, so callers record the old binding first and put it
  // back themselves.
  GLuint fbo = 0;
  gl.glGenFramebuffersOES(1, &fbo);
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo);
  gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                  renderbuffer);
  return fbo;
}

// Fills c.pixels with what GL holds now, leaving the framebuffer binding and pack alignment as
// they were. If the temporary block cannot be allocated, c.pixels keeps its old contents.
void readColour(const RenderbufferCopy& c, const Layout& l) {
  const MesaGl& gl = mesaGl();
  GLint savedFbo = 0, savedAlign = 4;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &savedFbo);
  gl.glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlign);
  const GLuint fbo = bindColourTarget(c.renderbuffer);
  const size_t size = static_cast<size_t>(c.pitch) * c.height;
  uint8_t* bottomUp = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (bottomUp) {
    // Makes GL pack rows exactly c.pitch apart. A 565 row of 3 pixels is 6 bytes; with an
    // alignment of 4 GL would step 8 bytes per row and run past the end of the block.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, l.bytesPerPixel == 2 ? 2 : 4);
    gl.glReadPixels(0, 0, c.width, c.height, l.format, l.type, bottomUp);
    flipRows(bottomUp, c.pixels, c.height, static_cast<size_t>(c.pitch));
    free(bottomUp);
  }
  gl.glPixelStorei(GL_PACK_ALIGNMENT, savedAlign);
  // The old binding returns before the temporary framebuffer is deleted, since deleting the bound
  // one would switch GL to framebuffer 0.
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(savedFbo));
  if (fbo)
    gl.glDeleteFramebuffersOES(1, &fbo);
}

// GL ES 1.1 has no way to write pixels into a framebuffer but drawing: the copy becomes a
// texture drawn 1:1 with glDrawTexiOES, with every per-fragment operation that could alter
// it switched off for the draw and restored afterwards.
struct SavedFragmentState {
  // One list drives both saving and restoring, with caps[i] holding the state of kCaps[i]. A
  // capability added here is handled in both places.
  static constexpr GLenum kCaps[] = {GL_BLEND,           GL_DEPTH_TEST, GL_STENCIL_TEST,
                                     GL_ALPHA_TEST,      GL_FOG,        GL_SCISSOR_TEST,
                                     GL_COLOR_LOGIC_OP,  GL_DITHER,     GL_SAMPLE_ALPHA_TO_COVERAGE,
                                     GL_SAMPLE_COVERAGE, GL_MULTISAMPLE};
  GLboolean caps[sizeof(kCaps) / sizeof(kCaps[0])];
  GLboolean colourMask[4];
  GLint activeTexture, texture2D[2], fbo, unpackAlign, envMode;
  GLboolean textureEnabled[2];
  GLint textureUnits;

  // Call this before binding the temporary texture and framebuffer, or their names would be
  // recorded as the state to restore. It leaves unit 0 active, with texturing on.
  void saveAndNeutralise() {
    const MesaGl& gl = mesaGl();
    for (size_t i = 0; i < sizeof(kCaps) / sizeof(kCaps[0]); ++i) {
      caps[i] = gl.glIsEnabled(kCaps[i]);
      gl.glDisable(kCaps[i]);
    }
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fbo);
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlign);
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    textureUnits = 2;
    gl.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &textureUnits);
    // The saved arrays have two entries, so at most units 0 and 1 are handled; with a single unit
    // only entry 0 is filled and later read.
    textureUnits = textureUnits < 2 ? textureUnits : 2;
    for (GLint u = 0; u < textureUnits; ++u) {
      gl.glActiveTexture(GL_TEXTURE0 + u);
      textureEnabled[u] = gl.glIsEnabled(GL_TEXTURE_2D);
      gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D[u]);
      // Unit 1 would otherwise blend its own texture into the drawn pixels. Unit 0 stays on
      // because it carries the copy.
      if (u > 0)
        gl.glDisable(GL_TEXTURE_2D);
    }
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    gl.glEnable(GL_TEXTURE_2D);
    // Replace mode makes the texel the result, instead of combining it with the current vertex
    // colour.
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  }

  void restore() {
    const MesaGl& gl = mesaGl();
    // The environment mode belongs to the active unit, and envMode was read from unit 0, so that
    // unit must be selected first.
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    for (GLint u = textureUnits - 1; u >= 0; --u) {
      gl.glActiveTexture(GL_TEXTURE0 + u);
      gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2D[u]));
      (textureEnabled[u] ? gl.glEnable : gl.glDisable)(GL_TEXTURE_2D);
    }
    // Comes after the loop, which itself changes the active unit.
    gl.glActiveTexture(static_cast<GLenum>(activeTexture));
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlign);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(fbo));
    gl.glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    for (size_t i = 0; i < sizeof(kCaps) / sizeof(kCaps[0]); ++i)
      (caps[i] ? gl.glEnable : gl.glDisable)(kCaps[i]);
  }
};
// Before C++17 a static constexpr array that is indexed at run time also needs this definition
// outside the struct, or linking fails.
constexpr GLenum SavedFragmentState::kCaps[];

// The reverse of readColour: flips the copy to bottom-up, uploads it as a texture and draws it
// over the target. Without glDrawTexiOES, or with an empty size, it returns before touching GL
// state.
void writeColour(const RenderbufferCopy& c, const Layout& l) {
  const MesaGl& gl = mesaGl();
  if (!mesaExtra().glDrawTexiOES || c.width <= 0 || c.height <= 0)
    return;
  const size_t size = static_cast<size_t>(c.pitch) * c.height;
  uint8_t* bottomUp = static_cast<uint8_t*>(malloc(size));
  if (!bottomUp)
    return;
  flipRows(c.pixels, bottomUp, c.height, static_cast<size_t>(c.pitch));
  SavedFragmentState saved;
  saved.saveAndNeutralise();
  GLuint texture = 0;
  gl.glGenTextures(1, &texture);
  gl.glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
  // incomplete and not be sampled. Nearest filtering also keeps neighbouring texels from mixing.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, l.bytesPerPixel == 2 ? 2 : 4);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, l.format, c.width, c.height, 0, l.format, l.type, bottomUp);
  // The crop rectangle selects the whole texture and the draw below has the same size: a 320x240
  // copy covers pixels 0 to 319 by 0 to 239, one texel each.
  const GLint crop[4] = {0, 0, c.width, c.height};
  gl.glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
  const GLuint fbo = bindColourTarget(c.renderbuffer);
  mesaExtra().glDrawTexiOES(0, 0, 0, c.width, c.height);
  // Restoring first unbinds the temporary texture and framebuffer, so the deletes below cannot
  // disturb the caller's bindings.
  saved.restore();
  gl.glDeleteTextures(1, &texture);
  if (fbo)
    gl.glDeleteFramebuffersOES(1, &fbo);
  free(bottomUp);
}

// Finds or makes the CPU block that stands for a depth buffer, keyed by renderbuffer name, with 0
// for the draw surface. The context's list owns it, and repeated requests of the same size get the
// same pointer and contents.
ContextState::DepthCopy* depthCopyFor(ContextState* st, GLuint renderbuffer, size_t size) {
  for (ContextState::DepthCopy* d = st->depthCopies; d; d = d->next)
    if (d->renderbuffer == renderbuffer) {
      if (d->size != size) {
        // A changed size gives a new zeroed block; the old depth values are not carried over.
        // Allocating before freeing keeps the old block usable when memory runs out.
        void* grown = calloc(size ? size : 1, 1);
        if (!grown)
          return nullptr;
        free(d->pixels);
        d->pixels = static_cast<uint8_t*>(grown);
        d->size = size;
      }
      return d;
    }
  ContextState::DepthCopy* d =
      static_cast<ContextState::DepthCopy*>(calloc(1, sizeof(ContextState::DepthCopy)));
  if (!d)
    return nullptr;
  d->pixels = static_cast<uint8_t*>(calloc(size ? size : 1, 1));
  if (!d->pixels) {
    free(d);
    return nullptr;
  }
  d->renderbuffer = renderbuffer;
  d->size = size;
  d->next = st->depthCopies;
  st->depthCopies = d;
  return d;
}

// Draws the copy into GL only if it is marked pending, then clears the mark so that a second sync
// does not draw it again. The copy stays in the list and its pointer stays valid.
void writeBackRenderbuffer(RenderbufferCopy* c) {
  Layout l;
  if (c->pending && c->pixels && layoutOf(c->storage, &l) && l.colour)
    writeColour(*c, l);
  c->pending = false;
}

RenderbufferCopy* findCopy(ContextState* st, GLuint renderbuffer) {
  for (RenderbufferCopy* c = st->renderbufferCopies; c; c = c->next)
    if (c->renderbuffer == renderbuffer)
      return c;
  return nullptr;
}

// Puts the copy's pixels back into GL and frees it.
void retireCopy(ContextState* st, RenderbufferCopy* copy) {
  // Write-back comes first because it still needs the pixels. The walk below uses a pointer to the
  // link, so removing the head of the list needs no special case.
  writeBackRenderbuffer(copy);
  for (RenderbufferCopy** link = &st->renderbufferCopies; *link; link = &(*link)->next)
    if (*link == copy) {
      *link = copy->next;
      break;
    }
  free(copy->pixels);
  free(copy);
}

// Ignores the holder counts, so pixel pointers handed out earlier are invalid afterwards. Each
// pass unlinks the head, which ends the loop.
void releaseAllCopies(ContextState* st) {
  while (st->renderbufferCopies)
    retireCopy(st, st->renderbufferCopies);
}

GLuint boundRenderbuffer() {
  GLint bound = 0;
  mesaGl().glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  return static_cast<GLuint>(bound);
}

// Stencil requests are treated like depth: they get a CPU-only block when the draw surface is the
// target, and their release does nothing.
bool isDepthAttachment(GLenum attachment) {
  return attachment == GL_DEPTH_ATTACHMENT_OES || attachment == GL_STENCIL_ATTACHMENT_OES;
}

// Storage, size and first pixel of what `renderbuffer` (0: the draw surface) holds.
bool describeTarget(GLuint renderbuffer, GLenum attachment, GLenum* storage, GLsizei* width,
                    GLsizei* height) {
  const MesaGl& gl = mesaGl();
  // These queries read whichever renderbuffer is bound, not the one named by the argument. The
  // caller must pass the bound name, as handOutRenderbuffer does.
  if (renderbuffer) {
    GLint format = 0, w = 0, h = 0;
    gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES,
                                       &format);
    gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    *storage = static_cast<GLenum>(format);
    *width = w;
    *height = h;
    return w > 0 && h > 0;
  }
  ContextRecord* c = currentGlContext();
  if (!c || !c->draw)
    return false;
  *width = static_cast<GLsizei>(c->draw->width);
  *height = static_cast<GLsizei>(c->draw->height);
  // The draw surface's depth is described as 16 bits: at 320x240 that gives a pitch of 640 and a
  // block of 153600 bytes.
  if (isDepthAttachment(attachment))
    *storage = GL_DEPTH_COMPONENT16_OES;
  else
    *storage = bytesPerPixel(*c->config) == 2 ? GL_RGB565_OES : GL_RGBA8_OES;
  return *width > 0 && *height > 0;
}

// The holder's share of the colour copy of `renderbuffer`: the copy already out (fresh from
// GL unless it holds changes GL has not seen), or a new one. NULL when a copy of another
// size is still held.
RenderbufferCopy* holdColourCopy(ContextState* st, GLuint renderbuffer, GLenum storage,
                                 GLsizei width, GLsizei height, const Layout& l) {
  RenderbufferCopy* c = findCopy(st, renderbuffer);
  if (c) {
    if (c->storage != storage || c->width != width || c->height != height)
      return nullptr;  // its holders keep the size they were given
    // A pending copy may hold changes made through a pointer already handed out, and reading GL
    // again would overwrite them.
    if (!c->pending)
      readColour(*c, l);
  } else {
    c = static_cast<RenderbufferCopy*>(calloc(1, sizeof(RenderbufferCopy)));
    if (!c)
      return nullptr;
    *c = RenderbufferCopy{
        renderbuffer,          storage, width, height, width * l.bytesPerPixel, nullptr, false, 0,
        st->renderbufferCopies};
    c->pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(c->pitch) * height));
    if (!c->pixels) {
      free(c);
      return nullptr;
    }
    readColour(*c, l);
    st->renderbufferCopies = c;
  }
  // Holders write through the raw pointer without telling anyone, so the copy counts as changed
  // from the moment it is handed out. This is set on each hand-out because a sync clears it.
  c->pending = true;
  // Two hand-outs need two releases: the count goes 2, 1, 0, and only the last one retires the
  // copy.
  ++c->holders;
  return c;
}

// The caller has already set *out to a null pointer and pitch 0, so each early return here reports
// failure without further work.
void handOutRenderbuffer(ContextState* st, GLenum attachment, rcRenderBufferPointer* out) {
  const GLuint renderbuffer = boundRenderbuffer();
  GLenum storage = 0;
  GLsizei width = 0, height = 0;
  Layout l;
  if (!describeTarget(renderbuffer, attachment, &storage, &width, &height) ||
      !layoutOf(storage, &l))
    return;
  const GLint pitch = width * l.bytesPerPixel;
  if (!l.colour) {
    const size_t size = static_cast<size_t>(pitch) * height;
    ContextState::DepthCopy* d = depthCopyFor(st, renderbuffer, size);
    if (!d)
      return;
    out->pointer = d->pixels;
    out->pitch = pitch;
    return;
  }
  if (RenderbufferCopy* c = holdColourCopy(st, renderbuffer, storage, width, height, l)) {
    out->pointer = c->pixels;
    out->pitch = c->pitch;
  }
}

// A holder of the bound renderbuffer's copy lets go; the last one puts it back into GL.
void releaseRenderbuffer(ContextState* st, GLenum attachment) {
  if (isDepthAttachment(attachment))
    return;  // depth copies stay on the CPU
  RenderbufferCopy* c = findCopy(st, boundRenderbuffer());
  if (c && --c->holders <= 0)
    retireCopy(st, c);
}

void writeBackBuffers(ContextState* st) {
  const MesaGl& gl = mesaGl();
  GLint saved = 0;
  bool rebound = false;
  for (BufferShadow* b = st->shared->buffers; b; b = b->next) {
    if (!b->pending)
      continue;
    // The array buffer binding is saved when the first pending buffer turns up, so a sync with
    // nothing pending makes no GL call here.
    if (!rebound) {
      gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
      rebound = true;
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, b->name);
    // The whole data store is sent, since nothing records which bytes were changed.
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(b->size), b->data);
    b->pending = false;
  }
  if (rebound)
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(saved));
}

}  // namespace

// For a renderbuffer about to lose its contents. It frees the copy even if it still has holders,
// so their pointers become invalid. Name 0 is the draw surface and is left alone.
void dropRenderbufferCopy(ContextState* st, GLuint renderbuffer) {
  if (renderbuffer == 0)
    return;
  if (RenderbufferCopy* c = findCopy(st, renderbuffer)) {
    c->pending = false;  // its renderbuffer is going: nothing goes back
    retireCopy(st, c);
  }
}

// Copies are written back but not retired, so handed-out pointers survive. As the pending marks
// are now clear, the next hand-out of a colour copy reads GL afresh.
void syncPendingStorage() {
  ContextState* st = currentContextState();
  if (!st)
    return;
  for (RenderbufferCopy* c = st->renderbufferCopies; c; c = c->next)
    writeBackRenderbuffer(c);
  writeBackBuffers(st);
}

}  // namespace rc

using namespace rc;

extern "C" {

// One entry point, three operations. A target other than GL_RENDERBUFFER_OES retires all colour
// copies; otherwise a non-null out hands out a pointer and a null out releases one hold. Zeroing
// *out before the checks means a failure reads as a null pointer with pitch 0.
void glGetRenderBufferPointerKVR(GLenum target, GLenum attachment, GLenum buffer,
                                 rcRenderBufferPointer* out) {
  if (callLogOn())
    logCall("glGetRenderBufferPointerKVR", target, attachment, buffer, out);
  ContextState* st = currentContextState();
  if (out)
    *out = rcRenderBufferPointer{nullptr, 0};
  if (!st)
    return;
  if (target != GL_RENDERBUFFER_OES) {
    releaseAllCopies(st);  // zeros: every copy goes back
    return;
  }
  if (out)
    handOutRenderbuffer(st, attachment, out);
  else
    releaseRenderbuffer(st, attachment);
}

// Works on the buffer bound to target: a non-null pointer receives the address of its CPU copy,
// and a null one ends the access. With no buffer bound, or another target, the caller gets null.
void glPrivateEntrypoint2KVR(GLenum target, void** pointer) {
  if (callLogOn())
    logCall("glPrivateEntrypoint2KVR", target, pointer);
  ContextState* st = currentContextState();
  if (!st) {
    if (pointer)
      *pointer = nullptr;
    return;
  }
  GLint name = 0;
  if (target == GL_ARRAY_BUFFER)
    mesaGl().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &name);
  else if (target == GL_ELEMENT_ARRAY_BUFFER)
    mesaGl().glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &name);
  BufferShadow* b = name ? findBufferShadow(st->shared, static_cast<GLuint>(name)) : nullptr;
  if (!pointer) {  // release: the copy goes back now
    if (b && b->pending) {
      // The buffer is already bound to target, so unlike writeBackBuffers this needs no rebinding.
      mesaGl().glBufferSubData(target, 0, static_cast<GLsizeiptr>(b->size), b->data);
      b->pending = false;
    }
    return;
  }
  *pointer = b ? b->data : nullptr;
  // The caller may write through the address at any time, so the store is marked for upload by the
  // next sync or release.
  if (b)
    b->pending = true;
}

}  // extern "C"
