// GL ES entry points with work of rastercore's own around Mesa's: tightly packed 16-bit
// pixel transfers, write-back of handed-out storage before GL draws or reads, the CPU
// copies of buffer objects, the private values GL ES has no state for (client state
// 0x8077, texture parameters 0x2804 and 0x2805, texture-generation coordinate 0x897D), and
// in the 3-D driver's API mode its byte order of vertex colours and texels.
#include <stdlib.h>
#include <string.h>

#include "contextstate.h"
#include "glforward.h"
#include "rastercore/private.h"
#include "texelorder.h"

namespace rc {
namespace {

constexpr GLenum kPrivateTexParam1 = 0x2804;
constexpr GLenum kPrivateTexParam2 = 0x2805;

bool isSixteenBit(GLenum type) {
  return type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
         type == GL_UNSIGNED_SHORT_5_5_5_1;
}

// Runs a pixel transfer with rows of the given alignment (0: the application's); the
// application's alignment is back afterwards.
template <typename Transfer>
void withAlignment(GLenum alignmentName, GLint alignment, Transfer transfer) {
  // Without both the query and the setter the old alignment could not be put back, so the transfer
  // then runs under whatever is set, just as it does for alignment 0.
  const MesaGl& gl = mesaGl();
  if (!alignment || !gl.glGetIntegerv || !gl.glPixelStorei) {
    transfer();
    return;
  }
  // 4 is GL's initial alignment, so a query that writes nothing still leaves a valid value to
  // restore.
  GLint saved = 4;
  gl.glGetIntegerv(alignmentName, &saved);
  gl.glPixelStorei(alignmentName, alignment);
  transfer();
  gl.glPixelStorei(alignmentName, saved);
}

// Rows of 16-bit pixels are tightly packed, whatever alignment the application set.
template <typename Transfer>
void withTightRows(GLenum alignmentName, GLenum type, Transfer transfer) {
  // Three 16-bit pixels take 6 bytes. Under GL's default alignment of 4 each such row would be
  // taken as 8 bytes long; alignment 2 keeps it at 6. Other types pass 0 and follow the
  // application's setting.
  withAlignment(alignmentName, isSixteenBit(type) ? 2 : 0, transfer);
}

// Texel uploads take the driver's byte order in its mode; converted rows are packed tight.
template <typename Transfer>
void uploadTexels(const D3DTexelUpload& upload, Transfer transfer) {
  // Alignment 1 means no padding for any pixel size, which the converted rows need. Texels that
  // were not converted still come from the application's memory and follow the 16-bit rule.
  if (upload.converted)
    withAlignment(GL_UNPACK_ALIGNMENT, 1, transfer);
  else
    withTightRows(GL_UNPACK_ALIGNMENT, upload.type, transfer);
}

// The binding is read back from Mesa, which holds it. A target other than the two buffer targets
// leaves the name at 0, which callers take as no buffer bound.
GLuint boundBuffer(GLenum target) {
  GLint name = 0;
  if (target == GL_ARRAY_BUFFER)
    mesaGl().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &name);
  else if (target == GL_ELEMENT_ARRAY_BUFFER)
    mesaGl().glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &name);
  return static_cast<GLuint>(name);
}

BufferShadow* shadowOfBound(GLenum target) {
  ContextState* st = currentContextState();
  if (!st)
    return nullptr;
  // Null stands for three cases alike: no current context, no buffer bound, or a bound buffer
  // without a shadow.
  const GLuint name = boundBuffer(target);
  return name ? findBufferShadow(st->shared, name) : nullptr;
}

// A new data store for the bound buffer: its shadow takes the same size and contents.
void respecifyShadow(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  ContextState* st = currentContextState();
  // GL ES 1.1 takes only these two usages and no negative size. Mesa refuses such a call and keeps
  // the old store, so the shadow has to stay as it was too.
  if (!st || size < 0 || (usage != GL_STATIC_DRAW && usage != GL_DYNAMIC_DRAW))
    return;
  const GLuint name = boundBuffer(target);
  if (!name)
    return;
  BufferShadow* b = findBufferShadow(st->shared, name);
  // First store for this name: a zeroed shadow goes to the head of the list, and its null data
  // makes the free below do nothing.
  if (!b) {
    b = static_cast<BufferShadow*>(calloc(1, sizeof(BufferShadow)));
    if (!b)
      return;
    b->name = name;
    b->next = st->shared->buffers;
    st->shared->buffers = b;
  }
  free(b->data);
  // The extra byte makes a store of size 0 still get a non-null block, so null data means just one
  // thing, a failed allocation. In that case size becomes 0 and arrayBytes reports the contents as
  // unreadable. calloc also leaves zeros when the caller gives no data.
  b->data = static_cast<uint8_t*>(calloc(static_cast<size_t>(size) + 1, 1));
  b->size = b->data ? static_cast<size_t>(size) : 0;
  // The store that a write-back may have been due for has just been replaced, so the mark must not
  // outlive it.
  b->pending = false;
  if (b->data && data)
    memcpy(b->data, data, static_cast<size_t>(size));
}

void dropShadows(GLsizei n, const GLuint* names) {
  ContextState* st = currentContextState();
  if (!st || n <= 0 || !names)
    return;
  for (GLsizei i = 0; i < n; ++i) {
    // `link` is the address of the pointer that leads to the current node, so the head of the list
    // and later nodes are unlinked the same way. A name without a shadow runs off the end and is
    // passed over.
    for (BufferShadow** link = &st->shared->buffers; *link; link = &(*link)->next) {
      if ((*link)->name == names[i]) {
        BufferShadow* dead = *link;
        *link = dead->next;
        free(dead->data);
        free(dead);
        // Besides saving time, this keeps the loop's step from following a null pointer when the
        // removed node was the last one.
        break;
      }
    }
  }
}

// The result says whether the name is private, not whether the value was stored. It is true even
// without a context or for another target, so that Mesa is not handed a parameter name GL ES does
// not define.
bool setPrivateTexParameter(GLenum target, GLenum pname, GLint value) {
  if (pname != kPrivateTexParam1 && pname != kPrivateTexParam2)
    return false;
  ContextState* st = currentContextState();
  if (!st || target != GL_TEXTURE_2D)
    return true;
  // The value belongs to the texture bound to the active unit at the time of the call, as with
  // GL's own texture parameters.
  GLint name = 0;
  mesaGl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  if (TextureExtra* t = findTextureExtra(st->shared, static_cast<GLuint>(name), true))
    (pname == kPrivateTexParam1 ? t->param2804 : t->param2805) = value;
  return true;
}

// Replaces the private coordinate by the one the OES cube-map extension defines; any other value
// goes through unchanged, so that Mesa judges it.
GLenum texGenCoord(GLenum coord) {
  return coord == RC_TEXTURE_GEN_COORD ? GL_TEXTURE_GEN_STR_OES : coord;
}

// A texture parameter kept here (`kept`) is only logged as it came; any other goes to Mesa.
template <typename F, typename P>
void keepOrForwardTexParameter(bool kept, const char* name, F MesaGl::*real, GLenum target,
                               GLenum pname, P param) {
  // `real` is a pointer to a member, so Mesa's table is read only for calls that do go on to Mesa.
  if (kept) {
    if (callLogOn())
      logCall(name, target, pname, param);
    return;
  }
  forwardGl(name, mesaGl().*real, target, pname, param);
}

// Logs a call that makes or deletes names with the names after its arguments, so that
// what was made can be matched with what was deleted. `names` NULL: none are shown.
void logNames(const char* name, GLsizei n, const GLuint* pointer, const GLuint* names) {
  if (!callLogOn())
    return;
  constexpr int kShown = 8;
  // The first two slots hold n and the array's address, and at most eight names follow. Deleting
  // 12 names logs 12, the address and the first 8 names, which makes count 10. A negative n shows
  // no names.
  LogArg args[2 + kShown] = {toLogArg(n), toLogArg(pointer)};
  int count = 2;
  for (GLsizei i = 0; names && i < n && i < kShown; ++i)
    args[count++] = toLogArg(names[i]);
  appendLogEntry(name, args, count);
}

// The names exist only after Mesa has made them, so the entry is written after the call. If Mesa
// lacks the function, the array still holds whatever the caller left there, and no names are
// shown.
template <typename F>
void makeNames(const char* name, F real, GLsizei n, GLuint* names) {
  if (real)
    real(n, names);
  logNames(name, n, names, real && n > 0 ? names : nullptr);
}

// Here the names are known beforehand, so the entry comes before the call and is written even when
// Mesa lacks the function.
template <typename F>
void deleteNames(const char* name, F real, GLsizei n, const GLuint* names) {
  logNames(name, n, names, n > 0 ? names : nullptr);
  if (real)
    real(n, names);
}

}  // namespace
}  // namespace rc

using namespace rc;

extern "C" {

void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                              GLenum type, void* pixels) {
  if (callLogOn())
    logCall("glReadPixels", x, y, width, height, format, type, pixels);
  // Handed-out storage has to reach Mesa before the pixels are read, or the result would miss what
  // was written to it.
  syncPendingStorage();
  // Mesa is called directly instead of through forwardGl because the call was logged above and has
  // to run inside the alignment change.
  withTightRows(GL_PACK_ALIGNMENT, type, [&] {
    if (mesaGl().glReadPixels)
      mesaGl().glReadPixels(x, y, width, height, format, type, pixels);
  });
}

void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                              GLsizei height, GLint border, GLenum format, GLenum type,
                              const void* pixels) {
  if (callLogOn())
    logCall("glTexImage2D", target, level, internalformat, width, height, border, format, type,
            pixels);
  // The log has the application's own arguments, while Mesa gets the format, type and pixels that
  // `upload` settled on. The object lives until the function returns, so it outlasts the transfer
  // that reads from it.
  const D3DTexelUpload upload(internalformat, width, height, format, type, pixels);
  uploadTexels(upload, [&] {
    if (mesaGl().glTexImage2D)
      mesaGl().glTexImage2D(target, level, upload.internalFormat, width, height, border,
                            upload.format, upload.type, upload.pixels);
  });
}

void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                 GLsizei width, GLsizei height, GLenum format, GLenum type,
                                 const void* pixels) {
  if (callLogOn())
    logCall("glTexSubImage2D", target, level, xoffset, yoffset, width, height, format, type,
            pixels);
  // A sub-image has no internal format, so 0 is passed in and upload.internalFormat is not used
  // below.
  const D3DTexelUpload upload(0, width, height, format, type, pixels);
  uploadTexels(upload, [&] {
    if (mesaGl().glTexSubImage2D)
      mesaGl().glTexSubImage2D(target, level, xoffset, yoffset, width, height, upload.format,
                               upload.type, upload.pixels);
  });
}

}  // extern "C"

namespace {

// The bytes of a client array or of the bound buffer's CPU copy, `length` of them from the
// array's pointer; NULL when they are not all there.
const uint8_t* arrayBytes(GLint buffer, const void* pointer, size_t length) {
  // With no buffer bound the pointer is a client address whose length cannot be checked, so the
  // caller has to get the count right. With a buffer it is a byte offset into the store.
  if (buffer == 0)
    return static_cast<const uint8_t*>(pointer);
  ContextState* st = currentContextState();
  BufferShadow* b = st ? findBufferShadow(st->shared, static_cast<GLuint>(buffer)) : nullptr;
  const uintptr_t offset = reinterpret_cast<uintptr_t>(pointer);
  // The offset is checked first so that the subtraction cannot wrap. With a size of 100 and an
  // offset of 90, a length of 10 fits and a length of 12 gives null.
  if (!b || !b->data || offset > b->size || length > b->size - offset)
    return nullptr;
  return b->data + offset;
}

// One more than the largest index of an indexed draw; 0 when the indices cannot be read.
GLsizei vertexCountOfIndices(GLsizei count, GLenum type, const void* indices) {
  // These are the two index types of core GL ES 1.1. For another type the result is 0, on which
  // both array classes below leave the application's array in place.
  if (count <= 0 || (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_BYTE))
    return 0;
  GLint buffer = 0;
  mesaGl().glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
  const size_t size = type == GL_UNSIGNED_SHORT ? 2 : 1;
  const uint8_t* bytes = arrayBytes(buffer, indices, static_cast<size_t>(count) * size);
  if (!bytes)
    return 0;
  GLsizei largest = 0;
  for (GLsizei i = 0; i < count; ++i) {
    GLsizei index = bytes[i * size];
    // An index array may start at an odd address, so a 16-bit index is copied out instead of being
    // read through a uint16_t pointer.
    if (size == 2) {
      uint16_t word;
      memcpy(&word, bytes + 2 * i, 2);
      index = word;
    }
    largest = index > largest ? index : largest;
  }
  // Indices 0, 2, 7, 5 give 8: vertices 0 to 7 must all be present in a replacement array, though
  // just four of them are drawn.
  return largest + 1;
}

// In the 3-D driver's API mode (glSetAPIMode 1) a vertex colour is a D3D colour word,
// stored as the bytes B, G, R, A, where GL reads R, G, B, A. For one draw the colour array
// is handed to GL as a client array with red and blue exchanged; the application's array
// is back afterwards.
class D3DColourOrder {
 public:
  // `vertexCount` is asked only when the colours need exchanging, so draws outside the
  // driver's mode pay for no index scan.
  template <typename VertexCount>
  explicit D3DColourOrder(VertexCount vertexCountOf) {
    ContextState* st = currentContextState();
    const MesaGl& gl = mesaGl();
    // Every early return in this constructor leaves swapped_ null, which tells the destructor that
    // GL's colour array was not touched.
    if (!st || st->lighting.apiMode != 1 || !gl.glIsEnabled(GL_COLOR_ARRAY))
      return;
    const GLsizei vertexCount = vertexCountOf();
    if (vertexCount <= 0)
      return;
    GLint size = 0, type = 0;
    gl.glGetIntegerv(GL_COLOR_ARRAY_SIZE, &size);
    gl.glGetIntegerv(GL_COLOR_ARRAY_TYPE, &type);
    // Only four unsigned bytes form a colour word; colours in floats or fixed point have no byte
    // order to exchange.
    if (size != 4 || type != GL_UNSIGNED_BYTE)
      return;
    // Stride, buffer and pointer are read before anything is changed, since the destructor needs
    // them to rebuild the application's array exactly.
    gl.glGetIntegerv(GL_COLOR_ARRAY_STRIDE, &stride_);
    gl.glGetIntegerv(GL_COLOR_ARRAY_BUFFER_BINDING, &colourBuffer_);
    gl.glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer_);
    // Stride 0 means packed colours, 4 bytes apart. The last vertex needs its 4 colour bytes and
    // not a whole stride: 3 vertices with stride 16 need 2 * 16 + 4 = 36 bytes. Asking for 48
    // would turn down an interleaved buffer whose colours end at its last byte.
    const size_t step = stride_ > 0 ? static_cast<size_t>(stride_) : 4;
    const size_t count = static_cast<size_t>(vertexCount);
    const uint8_t* from = arrayBytes(colourBuffer_, pointer_, (count - 1) * step + 4);
    if (!from)
      return;
    swapped_ = static_cast<uint8_t*>(malloc(count * 4));
    if (!swapped_)
      return;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* c = from + i * step;
      uint8_t* to = swapped_ + 4 * i;
      // The bytes 10 20 30 FF become 30 20 10 FF. The source is only read, as it may be the
      // application's own memory or a buffer's shadow.
      to[0] = c[2];
      to[1] = c[1];
      to[2] = c[0];
      to[3] = c[3];
    }
    gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    // glColorPointer takes its pointer as an offset into whatever is bound to GL_ARRAY_BUFFER.
    // Binding 0 makes it a client address; the application's binding is put back at once.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, swapped_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
  }
  ~D3DColourOrder() {
    if (!swapped_)
      return;
    const MesaGl& gl = mesaGl();
    // The buffer the colours came from has to be bound while the pointer is set, or pointer_ would
    // be taken against the wrong buffer. After that the application's own binding returns, and the
    // copy is freed once GL no longer points at it.
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(colourBuffer_));
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, stride_, pointer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    free(swapped_);
  }
  // A copy would restore the array and free the same block a second time.
  D3DColourOrder(const D3DColourOrder&) = delete;
  D3DColourOrder& operator=(const D3DColourOrder&) = delete;

 private:
  uint8_t* swapped_ = nullptr;
  GLint stride_ = 0;
  GLint colourBuffer_ = 0;
  GLint arrayBuffer_ = 0;
  void* pointer_ = nullptr;
};

// Mesa's fetch of GL_FIXED vertex positions keeps about 16 significant bits of each value:
// a vertex thousands of units from the origin, brought onto the surface by the modelview
// matrix, lands tenths of a pixel away (2048 units off, a hundredth). For one draw a
// fixed-point position array holding such values is handed to GL as floats (24 bits), and
// the application's array is back afterwards; other arrays go to Mesa as they are.
class FloatPositions {
 public:
  template <typename VertexCount>
  explicit FloatPositions(VertexCount vertexCountOf) {
    const MesaGl& gl = mesaGl();
    if (!gl.glIsEnabled(GL_VERTEX_ARRAY))
      return;
    GLint type = 0;
    gl.glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &type);
    // This check comes before the vertex count is asked for, so draws with float or short
    // positions cost no index scan here.
    if (type != GL_FIXED)
      return;
    const GLsizei vertexCount = vertexCountOf();
    if (vertexCount <= 0)
      return;
    gl.glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size_);
    gl.glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride_);
    gl.glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &positionBuffer_);
    gl.glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer_);
    // Position arrays in GL ES 1.1 have 2, 3 or 4 components; this also rules out a size of 0 left
    // by a query that wrote nothing.
    if (size_ < 2 || size_ > 4)
      return;
    const size_t components = static_cast<size_t>(size_);
    const size_t step = stride_ > 0 ? static_cast<size_t>(stride_) : 4 * components;
    const size_t count = static_cast<size_t>(vertexCount);
    // As with the colours, the last vertex counts only its components: 4 vertices of 3 components
    // with stride 20 need 3 * 20 + 12 = 72 bytes.
    const uint8_t* from =
        arrayBytes(positionBuffer_, pointer_, (count - 1) * step + 4 * components);
    if (!from)
      return;
    if (!holdsFarValues(from, count, step, components))
      return;
    floats_ = static_cast<GLfloat*>(malloc(count * components * sizeof(GLfloat)));
    if (!floats_)
      return;
    // The values are 16.16 fixed point and the division is exact in double, so the only rounding
    // is the cast to float. The word 134316032 becomes 2049.5.
    for (size_t i = 0; i < count; ++i)
      for (size_t k = 0; k < components; ++k)
        floats_[i * components + k] = static_cast<GLfloat>(word(from, i * step + 4 * k) / 65536.0);
    gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glVertexPointer(size_, GL_FLOAT, 0, floats_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
  }
  ~FloatPositions() {
    if (!floats_)
      return;
    const MesaGl& gl = mesaGl();
    // The same order as for the colours: bind the array's own buffer, set the pointer, put the
    // application's binding back, then free the copy.
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(positionBuffer_));
    gl.glVertexPointer(size_, GL_FIXED, stride_, pointer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    free(floats_);
  }
  FloatPositions(const FloatPositions&) = delete;
  FloatPositions& operator=(const FloatPositions&) = delete;

 private:
  // The stride or the start of the array may leave a value off a 4-byte boundary, so it is copied
  // out byte by byte.
  static int32_t word(const uint8_t* bytes, size_t offset) {
    int32_t w;
    memcpy(&w, bytes + offset, 4);
    return w;
  }
  // Whether a value lies 2048 units or more from the origin.
  static bool holdsFarValues(const uint8_t* from, size_t count, size_t step, size_t components) {
    // In 16.16 fixed point 2048 is 2048 * 65536 = 2^27. Both signs are compared separately,
    // because the smallest int32_t has no positive counterpart to take as an absolute value. One
    // such component anywhere is enough to convert the whole array.
    const int32_t far = int32_t(1) << 27;
    for (size_t i = 0; i < count; ++i)
      for (size_t k = 0; k < components; ++k) {
        const int32_t w = word(from, i * step + 4 * k);
        if (w >= far || w <= -far)
          return true;
      }
    return false;
  }

  GLfloat* floats_ = nullptr;
  GLint size_ = 0;
  GLint stride_ = 0;
  GLint positionBuffer_ = 0;
  GLint arrayBuffer_ = 0;
  void* pointer_ = nullptr;
};

}  // namespace

extern "C" {

void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  // This has to come before the two objects below, so that they and Mesa work from storage that is
  // up to date.
  syncPendingStorage();
  // GL counts `first` from the start of the array, so the copies must begin at vertex 0: first 4
  // and count 6 give 10 vertices. Both objects last until the function returns, so the draw sees
  // the replacement arrays and the originals come back after it.
  const D3DColourOrder colours([&] { return first >= 0 && count > 0 ? first + count : 0; });
  const FloatPositions positions([&] { return first >= 0 && count > 0 ? first + count : 0; });
  forwardGl("glDrawArrays", mesaGl().glDrawArrays, mode, first, count);
}

void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  syncPendingStorage();
  // Each object scans the indices for itself, and only if its own checks call for a replacement
  // array.
  const D3DColourOrder colours([&] { return vertexCountOfIndices(count, type, indices); });
  const FloatPositions positions([&] { return vertexCountOfIndices(count, type, indices); });
  forwardGl("glDrawElements", mesaGl().glDrawElements, mode, count, type, indices);
}

void GL_APIENTRY glClear(GLbitfield mask) {
  syncPendingStorage();
  forwardGl("glClear", mesaGl().glClear, mask);
}

void GL_APIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x,
                                  GLint y, GLsizei width, GLsizei height, GLint border) {
  // The copy takes its texels from the framebuffer, so what was written to handed-out storage must
  // be in Mesa first.
  syncPendingStorage();
  forwardGl("glCopyTexImage2D", mesaGl().glCopyTexImage2D, target, level, internalformat, x, y,
            width, height, border);
}

void GL_APIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                     GLint x, GLint y, GLsizei width, GLsizei height) {
  syncPendingStorage();
  forwardGl("glCopyTexSubImage2D", mesaGl().glCopyTexSubImage2D, target, level, xoffset, yoffset, x,
            y, width, height);
}

void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  forwardGl("glBufferData", mesaGl().glBufferData, target, size, data, usage);
  respecifyShadow(target, size, data, usage);
}

void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                 const void* data) {
  forwardGl("glBufferSubData", mesaGl().glBufferSubData, target, offset, size, data);
  BufferShadow* b = shadowOfBound(target);
  // A range that does not fit in the store is an error in GL and changes nothing there, so the
  // shadow is not changed either. With 100 bytes, an offset of 96 and a size of 8 is turned down
  // because only 4 remain.
  if (!b || !b->data || !data || offset < 0 || size < 0 || static_cast<size_t>(offset) > b->size ||
      static_cast<size_t>(size) > b->size - offset)
    return;
  memmove(b->data + offset, data, static_cast<size_t>(size));  // data may be the shadow itself
  // Only a write over the whole store makes a waiting write-back needless; after a partial one,
  // other bytes may still have to reach Mesa.
  if (offset == 0 && static_cast<size_t>(size) == b->size)
    b->pending = false;
}

void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) {
  makeNames("glGenBuffers", mesaGl().glGenBuffers, n, buffers);
}

void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers) {
  deleteNames("glDeleteBuffers", mesaGl().glDeleteBuffers, n, buffers);
  // GL may give a deleted name out again, and a shadow left behind would then pass for the
  // contents of the new buffer.
  dropShadows(n, buffers);
}

void GL_APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
  makeNames("glGenTextures", mesaGl().glGenTextures, n, textures);
}

void GL_APIENTRY glGenRenderbuffersOES(GLsizei n, GLuint* renderbuffers) {
  makeNames("glGenRenderbuffersOES", mesaGl().glGenRenderbuffersOES, n, renderbuffers);
}

void GL_APIENTRY glGenFramebuffersOES(GLsizei n, GLuint* framebuffers) {
  makeNames("glGenFramebuffersOES", mesaGl().glGenFramebuffersOES, n, framebuffers);
}

void GL_APIENTRY glDeleteFramebuffersOES(GLsizei n, const GLuint* framebuffers) {
  deleteNames("glDeleteFramebuffersOES", mesaGl().glDeleteFramebuffersOES, n, framebuffers);
}

void GL_APIENTRY glEnableClientState(GLenum array) {
  if (array == RC_SECONDARY_COLOR_ARRAY) {
    if (callLogOn())
      logCall("glEnableClientState", array);
    // Without a current context the setting is dropped, and the call still does not go on to Mesa,
    // which has no such array.
    if (ContextState* st = currentContextState())
      st->secondaryColor.enabled = 1;
    return;
  }
  forwardGl("glEnableClientState", mesaGl().glEnableClientState, array);
}

void GL_APIENTRY glDisableClientState(GLenum array) {
  if (array == RC_SECONDARY_COLOR_ARRAY) {
    if (callLogOn())
      logCall("glDisableClientState", array);
    if (ContextState* st = currentContextState())
      st->secondaryColor.enabled = 0;
    return;
  }
  forwardGl("glDisableClientState", mesaGl().glDisableClientState, array);
}

GLboolean GL_APIENTRY glIsEnabled(GLenum cap) {
  if (cap == RC_SECONDARY_COLOR_ARRAY) {
    if (callLogOn())
      logCall("glIsEnabled", cap);
    ContextState* st = currentContextState();
    // Answered from the context's own state; without a current context the array counts as
    // disabled.
    return st && st->secondaryColor.enabled ? GL_TRUE : GL_FALSE;
  }
  return forwardGl("glIsEnabled", mesaGl().glIsEnabled, cap);
}

void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
  keepOrForwardTexParameter(setPrivateTexParameter(target, pname, param), "glTexParameteri",
                            &MesaGl::glTexParameteri, target, pname, param);
}

void GL_APIENTRY glTexParameterx(GLenum target, GLenum pname, GLfixed param) {
  // The fixed-point word is kept as it came, without scaling by 65536.
  keepOrForwardTexParameter(setPrivateTexParameter(target, pname, param), "glTexParameterx",
                            &MesaGl::glTexParameterx, target, pname, param);
}

void GL_APIENTRY glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
  // The cast drops the fraction, so 1.9 is kept as 1. The log and Mesa get the float itself.
  keepOrForwardTexParameter(setPrivateTexParameter(target, pname, static_cast<GLint>(param)),
                            "glTexParameterf", &MesaGl::glTexParameterf, target, pname, param);
}

void GL_APIENTRY glTexParameteriv(GLenum target, GLenum pname, const GLint* params) {
  // Only the first element is kept. A null `params` is not read here; the call goes to Mesa as it
  // is.
  keepOrForwardTexParameter(params && setPrivateTexParameter(target, pname, params[0]),
                            "glTexParameteriv", &MesaGl::glTexParameteriv, target, pname, params);
}

void GL_APIENTRY glTexParameterxv(GLenum target, GLenum pname, const GLfixed* params) {
  keepOrForwardTexParameter(params && setPrivateTexParameter(target, pname, params[0]),
                            "glTexParameterxv", &MesaGl::glTexParameterxv, target, pname, params);
}

void GL_APIENTRY glTexParameterfv(GLenum target, GLenum pname, const GLfloat* params) {
  keepOrForwardTexParameter(
      params && setPrivateTexParameter(target, pname, static_cast<GLint>(params[0])),
      "glTexParameterfv", &MesaGl::glTexParameterfv, target, pname, params);
}

void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
  deleteNames("glDeleteTextures", mesaGl().glDeleteTextures, n, textures);
  ContextState* st = currentContextState();
  if (!st || n <= 0 || !textures)
    return;
  // As with buffers, the kept values must go with the name, or a later texture given the same name
  // would inherit them.
  for (GLsizei i = 0; i < n; ++i) {
    for (TextureExtra** link = &st->shared->textures; *link; link = &(*link)->next) {
      if ((*link)->name == textures[i]) {
        TextureExtra* dead = *link;
        *link = dead->next;
        free(dead);
        break;
      }
    }
  }
}

void GL_APIENTRY glDeleteRenderbuffersOES(GLsizei n, const GLuint* renderbuffers) {
  // Written back first, while the renderbuffers that the storage may belong to still exist.
  syncPendingStorage();
  deleteNames("glDeleteRenderbuffersOES", mesaGl().glDeleteRenderbuffersOES, n, renderbuffers);
  ContextState* st = currentContextState();
  if (!st || n <= 0 || !renderbuffers)
    return;
  for (GLsizei i = 0; i < n; ++i) {
    dropRenderbufferCopy(st, renderbuffers[i]);
    // Depth copies hang on the current context itself, not on the shared state that holds buffers
    // and textures.
    for (ContextState::DepthCopy** link = &st->depthCopies; *link; link = &(*link)->next) {
      if ((*link)->renderbuffer == renderbuffers[i]) {
        ContextState::DepthCopy* dead = *link;
        *link = dead->next;
        free(dead->pixels);
        free(dead);
        break;
      }
    }
  }
}

// Each function made here calls the Mesa function of the same name, and the macro's only work is
// to translate the coordinate, for setters and getters alike.
#define RC_TEXGEN(name, type)                                          \
  void GL_APIENTRY name(GLenum coord, GLenum pname, type param) {      \
    forwardGl(#name, mesaGl().name, texGenCoord(coord), pname, param); \
  }
RC_TEXGEN(glTexGenfOES, GLfloat)
RC_TEXGEN(glTexGeniOES, GLint)
RC_TEXGEN(glTexGenxOES, GLfixed)
RC_TEXGEN(glTexGenfvOES, const GLfloat*)
RC_TEXGEN(glTexGenivOES, const GLint*)
RC_TEXGEN(glTexGenxvOES, const GLfixed*)
RC_TEXGEN(glGetTexGenfvOES, GLfloat*)
RC_TEXGEN(glGetTexGenivOES, GLint*)
RC_TEXGEN(glGetTexGenxvOES, GLfixed*)
#undef RC_TEXGEN

void GL_APIENTRY glTexGeni(GLenum coord, GLenum pname, GLint param) {
  // Exported without the suffix but served by Mesa's OES function; the log shows the name the
  // application called.
  forwardGl("glTexGeni", mesaGl().glTexGeniOES, texGenCoord(coord), pname, param);
}

void GL_APIENTRY glBlendEquationEXT(GLenum mode) {
  forwardGl("glBlendEquationEXT", mesaGl().glBlendEquationOES, mode);
}

void zglAPI_glFlush(void) {
  forwardGl("zglAPI_glFlush", mesaGl().glFlush);
}

void zglAPI_glFinish(void) {
  // Handed-out storage is written back first, so that this work is covered by the finish as well.
  syncPendingStorage();
  forwardGl("zglAPI_glFinish", mesaGl().glFinish);
}

}  // extern "C"
