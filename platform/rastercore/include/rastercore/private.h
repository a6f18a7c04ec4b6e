// rastercore's private entry points: the ones the platform's own vector library and 3-D
// driver call beside the standard EGL and GL ES functions.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <stdint.h>

#include "rastercore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// glFlush and glFinish of the current context, for callers that sit under the GL names.
RC_API void zglAPI_glFlush(void);
RC_API void zglAPI_glFinish(void);

// ---- Driver windows ----
// A rectangle of the driver: left, top, right, bottom, right and bottom exclusive, with
// row 0 at the top.
typedef struct rcPresentRect {
  int32_t left, top, right, bottom;
} rcPresentRect;

// Callbacks through which a native window that is a driver surface is asked for its
// validity (non-zero: valid), size, origin on the screen and the rectangle pairs of the
// pending present (NULL lists and a count of 0 when there are none).
typedef int (*rcWindowIsValidFn)(void* window);
typedef void (*rcWindowGetSizeFn)(void* window, int32_t* width, int32_t* height);
typedef void (*rcWindowGetOriginFn)(void* window, int32_t* x, int32_t* y);
typedef void (*rcWindowGetPresentRectsFn)(void* window, const rcPresentRect** source,
                                          const rcPresentRect** destination, int32_t* count);

// Registers the four callbacks on an initialised display. From then on a native window
// that is not an rcNativeWindow is a driver window: the callbacks give its validity and
// size when a window surface is made on it, and at each eglSwapBuffers the frame's source
// rectangles are copied to their destination rectangles on the display's screen (the
// whole frame at the window's origin when the present has no rectangles).
// EGL_FALSE with EGL_BAD_DISPLAY / EGL_NOT_INITIALIZED / EGL_BAD_PARAMETER (a NULL callback).
RC_API EGLBoolean eglInitializeD3DM(EGLDisplay display, rcWindowIsValidFn isValid,
                                    rcWindowGetSizeFn getSize, rcWindowGetOriginFn getOrigin,
                                    rcWindowGetPresentRectsFn getPresentRects);

// The screen of a display that has driver windows: 16-bit RGB 5-6-5 pixels, rows from the
// top, `width` pixels a row (the screen size of GetSystemMetrics). NULL before the first
// present of a driver window.
RC_API const uint16_t* rcD3DMScreenPixels(EGLDisplay display, int* width, int* height);

// ---- Storage pointers ----
typedef struct rcRenderBufferPointer {
  void* pointer;  // first byte of the top row
  GLint pitch;    // bytes from one row to the next
} rcRenderBufferPointer;

// A CPU copy of the pixels of the bound renderbuffer (renderbuffer 0: the current draw
// surface's `buffer`, GL_BACK or GL_FRONT) and its row pitch; the copy has the
// renderbuffer's (or the draw surface's) width and height. Colour pixels are 16-bit
// RGB 5-6-5 (for RGB 5-6-5 storage) or RGBA 8888 bytes, rows from the top; depth pixels
// (a depth or stencil `attachment`) are 16-bit values kept on the CPU only.
// Copies of several renderbuffers may be out at once; asking again for a renderbuffer
// whose copy is out gives the same copy, counted once more. A copy goes back to GL before
// the next GL call that draws into or reads the buffer, and when it is released: `out`
// NULL with target GL_RENDERBUFFER_OES releases one count of the bound renderbuffer's
// copy (freed with the last one); target 0 releases every copy at once. A NULL pointer
// and pitch 0 when there is nothing to copy (or a copy of another size is still held).
RC_API void glGetRenderBufferPointerKVR(GLenum target, GLenum attachment, GLenum buffer,
                                        rcRenderBufferPointer* out);

// The storage of the buffer object bound to `target` (GL_ARRAY_BUFFER or
// GL_ELEMENT_ARRAY_BUFFER): a CPU copy that stays valid until the buffer is re-specified
// or deleted. Changes go back to GL before the next draw, or at once when `pointer` is
// NULL. *pointer is NULL when no buffer is bound.
RC_API void glPrivateEntrypoint2KVR(GLenum target, void** pointer);

// The secondary (specular) colour array, enabled with client state 0x8077.
#define RC_SECONDARY_COLOR_ARRAY 0x8077
RC_API void glSecondaryColorPointerExt(GLint size, GLenum type, GLsizei stride,
                                       const void* pointer);

// Fixed-function lighting extras of the current context. GL ES has colour material
// tracking of ambient and diffuse: GL_COLOR_MATERIAL is on while the colour-vertex state is
// non-zero and the ambient or diffuse source is the vertex colour (1). The rest is kept.
RC_API void glD3DMLightRange(GLenum light, GLfloat range);
RC_API void glD3DMSpecularEnable(GLint enable);
RC_API void glSetAmbientMaterialSource(GLint source);
RC_API void glSetDiffuseMaterialSource(GLint source);
RC_API void glSetSpecularMaterialSource(GLint source);
RC_API void glSetRenderStateLocalViewer(GLint enable);
RC_API void glSetRenderStateColorVertex(GLint enable);

// Blend equation (GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT).
RC_API void glBlendEquationEXT(GLenum mode);
// Texture-coordinate generation; the coordinate 0x897D stands for GL_TEXTURE_GEN_STR_OES.
#define RC_TEXTURE_GEN_COORD 0x897D
RC_API void glTexGeni(GLenum coord, GLenum pname, GLint param);

// Found only through eglGetProcAddress("glSetAPIMode") / ("glInitShaderStateD3DM").
// glSetAPIMode(1) puts the current context in the 3-D driver's mode, where colours are in
// the driver's byte order: vertex colour arrays of 4 unsigned bytes are B, G, R, A, and
// texel uploads (glTexImage2D, glTexSubImage2D) take GL_RGB and GL_RGBA bytes as B, G, R
// (, A) and the types 0x8367, 0x8366 and 0x8365 with GL_RGBA as 32-bit A8R8G8B8, 16-bit
// A1R5G5B5 and A4R4G4B4 words (GL_RGBA8 0x8058 standing for GL_RGBA), rows tightly packed.
typedef void (*rcSetAPIModeFn)(GLint mode);
typedef void (*rcInitShaderStateD3DMFn)(void);

#ifdef __cplusplus
}
#endif
