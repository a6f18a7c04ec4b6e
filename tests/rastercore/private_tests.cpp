// rastercore's private entry points, seen from outside: storage pointers round trip into
// GL pixels, the extras keep their values per context, driver windows present through
// their callbacks, and the call log records what was asked.
#include <string>

#include "rcfixture.h"

namespace rctest {
namespace {

// Each test gets a fresh 8 x 4 pbuffer as its draw surface. Tests that need a renderbuffer add a 5
// x 3 one with makeRenderbuffer; because the sizes differ, a pitch of 10 or 16 bytes tells which
// of the two a pointer came from.
class PrivateEntryPoints : public GlSurfaceTest {
 protected:
  void SetUp() override {
    // configById initialises the display itself, so it can run before makeCurrentPbuffer has set
    // anything up. The tests rely on configuration 4 storing 2 bytes a pixel in 5-6-5 order.
    makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 8, 4);
  }

  // A 5 x 3 RGB 5-6-5 renderbuffer attached to a new framebuffer object, both bound.
  void makeRenderbuffer() {
    makeRgb565Framebuffer(5, 3, &fbo_, &rb_);
    ASSERT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    // A context's viewport starts at the size of the surface it is first made current on, here 8 x
    // 4, so it has to be narrowed before drawing into the 5 x 3 attachment.
    glViewport(0, 0, 5, 3);
  }
  // The GL objects are deleted while their context is still current, because the base class then
  // releases and destroys it. Tests that never called makeRenderbuffer still have fbo_ at 0 and
  // skip the deletion.
  void TearDown() override {
    if (fbo_) {
      glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
      glDeleteFramebuffersOES(1, &fbo_);
      glDeleteRenderbuffersOES(1, &rb_);
    }
    GlSurfaceTest::TearDown();
  }
  // The bound framebuffer's pixels, bottom row first.
  std::vector<uint16_t> readBack(int w, int h) {
    std::vector<uint16_t> p(static_cast<size_t>(w) * h);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p.data());
    return p;
  }

  // Both are filled together by makeRenderbuffer, so testing fbo_ alone is enough to know whether
  // rb_ needs deleting.
  GLuint fbo_ = 0, rb_ = 0;
};

// The copy runs from the top row down while GL counts rows from the bottom, so row r of the copy
// is GL row 2 - r. A blue bottom row makes the flip visible; two pixels are then edited through
// the pointer and must turn up in GL after the release.
TEST_F(PrivateEntryPoints, RenderbufferPointerGivesTopDownPixelsAndWritesBackOnRelease) {
  makeRenderbuffer();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // glClear obeys the scissor box, so the second clear changes GL row 0 only and leaves rows 1 and
  // 2 red.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 5, 1);  // bottom row blue
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  rcRenderBufferPointer rb{};
  // No object name is passed: the call works on the renderbuffer bound at the time, which is the
  // one makeRgb565Framebuffer left bound.
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_BACK, &rb);
  ASSERT_NE(rb.pointer, nullptr);
  EXPECT_EQ(rb.pitch, 10) << "5 pixels of 2 bytes, tightly packed";
  uint8_t* base = static_cast<uint8_t*>(rb.pointer);
  // The pitch counts bytes, so the row offset is added to a byte pointer before the cast. For
  // pixel(4, 2) that is 2 * 10 bytes plus 4 pixels of 2 bytes, byte 28, the last of the 15 pixels.
  auto pixel = [&](int x, int topRow) {
    return reinterpret_cast<uint16_t*>(base + topRow * rb.pitch) + x;
  };
  // In 5-6-5 red takes the top five bits (0xF800), green the middle six (0x07E0) and blue the low
  // five (0x001F).
  EXPECT_EQ(*pixel(0, 0), 0xF800);
  EXPECT_EQ(*pixel(4, 2), 0x001F) << "the last row of the copy is GL's bottom row";
  *pixel(1, 0) = 0x07E0;  // green into the top row
  *pixel(3, 1) = 0x1234;
  // A null result pointer makes the call a release, and the edits must have reached GL by the time
  // it returns.
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, 0, 0, nullptr);

  const std::vector<uint16_t> p = readBack(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint16_t want = y == 0 ? 0x001F : 0xF800;
      // Here y counts from the bottom, so the copy's pixel (1, 0) is expected at y = 2, while (3,
      // 1) lies in the middle row and keeps y = 1.
      if (x == 1 && y == 2)
        want = 0x07E0;
      if (x == 3 && y == 1)
        want = 0x1234;
      EXPECT_EQ(p[y * 5 + x], want) << x << "," << y;
    }
  // Writing the copy back must not disturb the caller's state. The framebuffer binding and the
  // scissor switch are checked for that.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(fbo_));
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  EXPECT_FALSE(scissor);
}

// The three pixels read at the end separate the cases: white shows that the edit reached GL
// without a release, green that the draw survived the later release, and black that a pixel
// touched by neither kept the clear colour.
TEST_F(PrivateEntryPoints, RenderbufferCopyGoesBackBeforeTheNextDraw) {
  makeRenderbuffer();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  rcRenderBufferPointer rb{};
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_BACK, &rb);
  ASSERT_NE(rb.pointer, nullptr);
  static_cast<uint16_t*>(rb.pointer)[0] = 0xFFFF;  // top-left white, not released

  // A blended draw over the right column reads the framebuffer: the copy must be in first.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit equals one pixel of the 5 x 3 viewport, so the strip from x = 4 to 5 covers the last
  // column exactly and leaves the edited top-left pixel alone.
  glOrthof(0, 5, 0, 3, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat column[] = {4, 0, 5, 0, 4, 3, 5, 3};
  glColor4f(0, 1, 0, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, column);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Releasing afterwards must not put the stale copy over the draw.
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, 0, 0, nullptr);
  const std::vector<uint16_t> p = readBack(5, 3);
  EXPECT_EQ(p[2 * 5 + 0], 0xFFFF);
  EXPECT_EQ(p[2 * 5 + 4], 0x07E0);
  EXPECT_EQ(p[0], 0x0000);
}

// With renderbuffer 0 bound the call falls back to the current draw surface, and the same rules
// hold: a top-down copy that goes back to GL on release.
TEST_F(PrivateEntryPoints, RenderbufferZeroIsTheDrawSurface) {
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  rcRenderBufferPointer rb{};
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_BACK, &rb);
  ASSERT_NE(rb.pointer, nullptr);
  EXPECT_EQ(rb.pitch, 16);
  // With 8 pixels to a row, element 9 is column 1 of row 1, so this also reads beyond the first
  // row.
  EXPECT_EQ(static_cast<uint16_t*>(rb.pointer)[9], 0x07E0);
  static_cast<uint16_t*>(rb.pointer)[0] = 0x001F;  // top-left blue
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, 0, 0, nullptr);
  const std::vector<uint16_t> p = readBack(8, 4);
  // Row 0 of the copy returns as GL row 3, which puts the edited pixel at index 3 * 8 = 24. Index
  // 0 is the bottom-left pixel and stays green.
  EXPECT_EQ(p[3 * 8], 0x001F);
  EXPECT_EQ(p[0], 0x07E0);
}

// Copies of two renderbuffers may be out together, and a renderbuffer asked for twice
// gives the same copy: each goes back to GL when its last holder releases it.
TEST_F(PrivateEntryPoints, RenderbufferCopiesOutTogetherStayTheirHolders) {
  makeRenderbuffer();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // own and again are two holders of one copy, since rb_ stays bound for both requests. surface is
  // asked for after binding 0 and so must be a separate copy.
  rcRenderBufferPointer own{}, again{}, surface{};
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, 0, &own);
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, 0, &again);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_BACK, &surface);
  ASSERT_NE(own.pointer, nullptr);
  ASSERT_NE(surface.pointer, nullptr);
  EXPECT_EQ(again.pointer, own.pointer);
  EXPECT_NE(surface.pointer, own.pointer);
  EXPECT_EQ(surface.pitch, 16) << "the 8 x 4 draw surface";
  static_cast<uint16_t*>(own.pointer)[0] = 0x001F;      // top-left of the renderbuffer
  static_cast<uint16_t*>(surface.pointer)[0] = 0x07E0;  // top-left of the draw surface

  // A release, like a request, acts on the renderbuffer bound at that moment, so rb_ is bound
  // again for its two releases and 0 for the surface's. After the first release one holder
  // remains, and own.pointer must still accept writes that reach GL.
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb_);
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, 0, nullptr);
  static_cast<uint16_t*>(own.pointer)[1] = 0xFFFF;  // still held once
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, 0, nullptr);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
  glGetRenderBufferPointerKVR(GL_RENDERBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_BACK, nullptr);

  // The framebuffer object is still bound, so this reads the renderbuffer. Reading the pbuffer
  // needs framebuffer 0 bound first.
  std::vector<uint16_t> p = readBack(5, 3);
  EXPECT_EQ(p[2 * 5 + 0], 0x001F);
  EXPECT_EQ(p[2 * 5 + 1], 0xFFFF);
  EXPECT_EQ(p[2 * 5 + 2], 0xF800);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  p = readBack(8, 4);
  EXPECT_EQ(p[3 * 8 + 0], 0x07E0);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
}

// Writes through a storage pointer need no release call: the next draw that takes its vertices
// from the buffer must see them. White pixels can only appear if the new coordinates arrived,
// because the original quad draws nothing in view.
TEST_F(PrivateEntryPoints, BufferStorageIsItsDataAndGoesBackBeforeTheNextDraw) {
  // A quad far outside the view; the storage pointer moves it inside before the draw.
  const GLfloat offscreen[] = {100, 100, 101, 100, 100, 101, 101, 101};
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof offscreen, offscreen, GL_DYNAMIC_DRAW);
  void* storage = nullptr;
  // The buffer is found through the target's current binding, which is why the same call at the
  // end, with nothing bound, gives null.
  glPrivateEntrypoint2KVR(GL_ARRAY_BUFFER, &storage);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(memcmp(storage, offscreen, sizeof offscreen), 0);
  // Eight floats again, so the copy fills the store exactly. The quad spans x = 0 to 2 over the
  // full height: columns 0 and 1 turn white and column 2 stays black.
  const GLfloat left[] = {0, 0, 2, 0, 0, 4, 2, 4};
  memcpy(storage, left, sizeof left);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, 8, 0, 4, -1, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1, 1, 1, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  // While a buffer is bound to GL_ARRAY_BUFFER this argument is a byte offset into it, so null
  // means the start of the store.
  glVertexPointer(2, GL_FLOAT, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const std::vector<uint16_t> p = readBack(8, 4);
  EXPECT_EQ(p[0], 0xFFFF);
  EXPECT_EQ(p[8 + 1], 0xFFFF);
  EXPECT_EQ(p[2], 0x0000);

  // Starts as a non-null value, so the check proves that the call stored null and did not just
  // leave the variable alone.
  void* none = &buffer;
  glPrivateEntrypoint2KVR(GL_ARRAY_BUFFER, &none);
  EXPECT_EQ(none, nullptr) << "no buffer bound";
  glDeleteBuffers(1, &buffer);
}

// Source and destination of glBufferSubData are the same bytes here. The call must cope with the
// full overlap, keep the contents and leave the storage at the same address, so that pointers
// handed out earlier stay good.
TEST_F(PrivateEntryPoints, BufferSubDataFromTheStorageItselfKeepsIt) {
  const GLushort indices[] = {1, 2, 3, 4};
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, nullptr, GL_DYNAMIC_DRAW);
  void* storage = nullptr;
  glPrivateEntrypoint2KVR(GL_ELEMENT_ARRAY_BUFFER, &storage);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(static_cast<GLushort*>(storage)[3], 0) << "a new data store starts zeroed";
  memcpy(storage, indices, sizeof indices);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof indices, storage);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  void* again = nullptr;
  glPrivateEntrypoint2KVR(GL_ELEMENT_ARRAY_BUFFER, &again);
  EXPECT_EQ(again, storage);
  EXPECT_EQ(static_cast<GLushort*>(again)[2], 3);
  glDeleteBuffers(1, &buffer);
}

// The array is switched on in one context and must read as off in a newly made second one, both
// through rcGetSecondaryColorArray and through glIsEnabled.
TEST_F(PrivateEntryPoints, SecondaryColourArrayIsPerContextState) {
  static const GLubyte colours[16] = {};
  glEnableClientState(RC_SECONDARY_COLOR_ARRAY);
  // The values are only stored and read back. No draw follows, so 16 bytes are enough even though
  // a stride of 28 would place the second colour beyond them.
  glSecondaryColorPointerExt(4, GL_UNSIGNED_BYTE, 28, colours);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "not passed to GL ES";
  EXPECT_TRUE(glIsEnabled(RC_SECONDARY_COLOR_ARRAY));
  rcSecondaryColorArray a{};
  ASSERT_TRUE(rcGetSecondaryColorArray(&a));
  EXPECT_EQ(a.enabled, 1);
  EXPECT_EQ(a.size, 4);
  EXPECT_EQ(a.type, static_cast<unsigned>(GL_UNSIGNED_BYTE));
  EXPECT_EQ(a.stride, 28);
  EXPECT_EQ(a.pointer, colours);

  EGLContext other = eglCreateContext(display_, configById(display_, 4), EGL_NO_CONTEXT, nullptr);
  // Both contexts use the same configuration, so one surface can serve them in turn.
  ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, other));
  ASSERT_TRUE(rcGetSecondaryColorArray(&a));
  EXPECT_EQ(a.enabled, 0);
  EXPECT_FALSE(glIsEnabled(RC_SECONDARY_COLOR_ARRAY));
  // The first context is made current again before the other is destroyed, because EGL puts off
  // destroying a context that is still current.
  ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
  ASSERT_TRUE(eglDestroyContext(display_, other));
  glDisableClientState(RC_SECONDARY_COLOR_ARRAY);
  EXPECT_FALSE(glIsEnabled(RC_SECONDARY_COLOR_ARRAY));
}

// GL_COLOR_MATERIAL follows three settings together: it is on while colour vertex is 1 and the
// diffuse or the ambient source is 1. The steps are diffuse 1 and ambient 0 (on), both 0 (off),
// ambient 1 (on), then colour vertex 0 (off).
TEST_F(PrivateEntryPoints, LightingSettersApplyColourMaterialAndKeepTheRest) {
  glSetRenderStateColorVertex(1);
  glSetDiffuseMaterialSource(1);
  glSetAmbientMaterialSource(0);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  glSetDiffuseMaterialSource(0);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL)) << "no source is the vertex colour";
  glSetAmbientMaterialSource(1);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  glSetRenderStateColorVertex(0);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL)) << "colour vertex off";

  glD3DMLightRange(GL_LIGHT3, 12.5f);
  // GL ES 1 guarantees eight lights, GL_LIGHT0 to GL_LIGHT7, and this is the first number past
  // them. Ignoring it includes raising no GL error, which the last check of the test confirms.
  glD3DMLightRange(GL_LIGHT0 + 8, 1.0f);  // no such light: ignored
  glD3DMSpecularEnable(1);
  glSetSpecularMaterialSource(2);
  glSetRenderStateLocalViewer(0);
  rcLightingExtras l{};
  ASSERT_TRUE(rcGetLightingExtras(&l));
  // lightRange is indexed by light number, so the range given for GL_LIGHT3 is in element 3.
  EXPECT_EQ(l.lightRange[3], 12.5f);
  EXPECT_EQ(l.specularEnable, 1);
  EXPECT_EQ(l.specularMaterialSource, 2);
  EXPECT_EQ(l.localViewer, 0);
  // The source still reads 1 although colour vertex is now 0: switching colour vertex off masks
  // the sources without resetting them.
  EXPECT_EQ(l.ambientMaterialSource, 1);
  EXPECT_EQ(l.colorVertex, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Both functions are looked up with eglGetProcAddress and cast to their types before use. Their
// effect shows in the lighting extras, as the mode last set and as a count of the initialisations.
TEST_F(PrivateEntryPoints, FunctionsFoundByNameRecordTheirCalls) {
  auto setApiMode = reinterpret_cast<rcSetAPIModeFn>(eglGetProcAddress("glSetAPIMode"));
  auto initShaderState =
      reinterpret_cast<rcInitShaderStateD3DMFn>(eglGetProcAddress("glInitShaderStateD3DM"));
  ASSERT_NE(setApiMode, nullptr);
  ASSERT_NE(initShaderState, nullptr);
  setApiMode(1);
  initShaderState();
  rcLightingExtras l{};
  ASSERT_TRUE(rcGetLightingExtras(&l));
  EXPECT_EQ(l.apiMode, 1);
  EXPECT_EQ(l.shaderStateInitCount, 1);
}

TEST_F(PrivateEntryPoints, PrivateTextureParametersAndTexGenCoordinate) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // The value goes in through the bound texture but is read back by texture name, so the query
  // further down needs no binding.
  glTexParameteri(GL_TEXTURE_2D, 0x2804, 3);
  glTexParameteri(GL_TEXTURE_2D, 0x2805, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  int v = -1;
  ASSERT_TRUE(rcGetTexturePrivateParameter(t, 0x2804, &v));
  EXPECT_EQ(v, 3);

  // Set through the private coordinate name and read through the standard GL_TEXTURE_GEN_STR_OES,
  // so the two must reach the same texture generation state.
  glTexGeni(RC_TEXTURE_GEN_COORD, GL_TEXTURE_GEN_MODE_OES, GL_REFLECTION_MAP_OES);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint mode = 0;
  glGetTexGenivOES(GL_TEXTURE_GEN_STR_OES, GL_TEXTURE_GEN_MODE_OES, &mode);
  EXPECT_EQ(mode, GL_REFLECTION_MAP_OES);
  glDeleteTextures(1, &t);
  // Asking about a deleted name still succeeds and gives 0. GL may hand the name out again, and a
  // new texture must not inherit the old 3.
  ASSERT_TRUE(rcGetTexturePrivateParameter(t, 0x2804, &v));
  EXPECT_EQ(v, 0) << "forgotten with the texture";
}

// Reverse subtraction takes the source from the destination. With both factors GL_ONE, white (1,
// 1, 1) minus red (1, 0, 0) leaves (0, 1, 1), which is 0x07E0 | 0x001F = 0x07FF.
TEST_F(PrivateEntryPoints, BlendEquationReverseSubtract) {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBlendEquationEXT(GL_FUNC_REVERSE_SUBTRACT_OES);
  const GLubyte white[4] = {255, 255, 255, 255}, red[4] = {255, 0, 0, 255};
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel of the 8 x 4 surface. The modelview matrix of a new context is the
  // identity, so setting the projection is enough.
  glOrthof(0, 8, 0, 4, -1, 1);
  const GLfloat all[] = {0, 0, 8, 0, 0, 4, 8, 4};
  glColor4ub(red[0], red[1], red[2], red[3]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, all);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  glBlendEquationEXT(GL_FUNC_ADD_OES);
  (void)white;
  uint16_t p = 0;
  glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &p);
  EXPECT_EQ(p, 0x07FF) << "white minus red is cyan";
}

TEST_F(PrivateEntryPoints, CallLogRecordsGlStateCallsWithArguments) {
  rcCallLogClear();
  glEnable(GL_BLEND);  // not logged: the log is off
  rcCallLogEnable(1);
  glEnable(GL_BLEND);
  glStencilFunc(GL_EQUAL, 1, 0xFF);
  glClearColorx(0, 1 << 16, 0, 1 << 15);
  glLineWidth(2.5f);
  rcCallLogEnable(0);
  glDisable(GL_BLEND);
  // Switching the log off keeps its entries, so they can be examined afterwards; the four calls
  // made while it was on have indices 0 to 3.
  ASSERT_EQ(rcCallLogCount(), 4);
  // The text gives enums and non-zero fixed-point values in hexadecimal and plain integers in
  // decimal. In 16.16 form 1 << 16 is 1.0 and prints as 0x10000, and 1 << 15 is 0.5 and prints as
  // 0x8000.
  EXPECT_STREQ(rcCallLogText(0), "glEnable(0xBE2)");
  EXPECT_STREQ(rcCallLogText(1), "glStencilFunc(0x202, 1, 255)");
  EXPECT_STREQ(rcCallLogText(2), "glClearColorx(0, 0x10000, 0, 0x8000)");
  EXPECT_STREQ(rcCallLogName(3), "glLineWidth");
  EXPECT_EQ(rcCallLogFloatArg(3, 0), 2.5);
  EXPECT_EQ(rcCallLogArg(1, 0), GL_EQUAL);
  EXPECT_EQ(rcCallLogArgCount(2), 4);
  // An index just past the last entry gives null, so callers can detect the end.
  EXPECT_EQ(rcCallLogName(4), nullptr);
  rcCallLogClear();
  EXPECT_EQ(rcCallLogCount(), 0);
}

// Calls that make or delete names log the names after their arguments.
TEST_F(PrivateEntryPoints, CallLogShowsTheNamesMadeAndDeleted) {
  GLuint names[2] = {0, 0};
  rcCallLogClear();
  rcCallLogEnable(1);
  glGenTextures(2, names);
  glDeleteTextures(2, names);
  GLuint framebuffer = 0;
  glGenFramebuffersOES(1, &framebuffer);
  glDeleteFramebuffersOES(1, &framebuffer);
  rcCallLogEnable(0);
  ASSERT_EQ(rcCallLogCount(), 4);
  for (int i = 0; i < 2; ++i) {
    // Slots 0 and 1 are the count and the array pointer, so the names begin at slot 2 and two
    // names make four slots. glDeleteTextures does not change the caller's array, so names still
    // holds the values to compare with.
    EXPECT_EQ(rcCallLogArgCount(i), 4) << rcCallLogText(i);
    EXPECT_EQ(rcCallLogArg(i, 2), static_cast<intptr_t>(names[0]));
    EXPECT_EQ(rcCallLogArg(i, 3), static_cast<intptr_t>(names[1]));
  }
  EXPECT_STREQ(rcCallLogName(2), "glGenFramebuffersOES");
  EXPECT_EQ(rcCallLogArg(2, 2), static_cast<intptr_t>(framebuffer));
  EXPECT_EQ(rcCallLogArg(3, 2), static_cast<intptr_t>(framebuffer));
  // Without this, two logged zeros would also pass the comparisons above, since framebuffer starts
  // at 0.
  EXPECT_NE(framebuffer, 0u);
}

// ---- Driver windows ----
struct DriverWindow {
  // Zero makes eglCreateWindowSurface refuse the window.
  int valid;
  int32_t width, height, originX, originY;
  // Paired by index: the area sources[i] of the frame goes to targets[i] on the screen.
  // windowGetPresentRects hands out pointers into these arrays, so the struct must stay alive
  // through a swap.
  rcPresentRect sources[2], targets[2];
  // The number of pairs in use, at most 2. Zero presents the whole frame at the window's origin.
  int32_t count;
};

// The callbacks receive the native window handle as an untyped pointer. The tests pass a
// DriverWindow's address as that handle, so this cast gets the struct back.
int windowIsValid(void* w) {
  return static_cast<DriverWindow*>(w)->valid;
}
void windowGetSize(void* w, int32_t* width, int32_t* height) {
  *width = static_cast<DriverWindow*>(w)->width;
  *height = static_cast<DriverWindow*>(w)->height;
}
void windowGetOrigin(void* w, int32_t* x, int32_t* y) {
  *x = static_cast<DriverWindow*>(w)->originX;
  *y = static_cast<DriverWindow*>(w)->originY;
}
void windowGetPresentRects(void* w, const rcPresentRect** s, const rcPresentRect** t, int32_t* n) {
  DriverWindow* d = static_cast<DriverWindow*>(w);
  *n = d->count;
  *s = d->count ? d->sources : nullptr;
  *t = d->count ? d->targets : nullptr;
}

// SetUp registers the callbacks on the initialised display, which is what lets a DriverWindow's
// address serve as a native window. Each test makes its own surface and context, and TearDown
// skips whichever is still unset.
class DriverWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_TRUE(eglInitialize(display_, nullptr, nullptr));
    ASSERT_TRUE(eglInitializeD3DM(display_, windowIsValid, windowGetSize, windowGetOrigin,
                                  windowGetPresentRects));
    config_ = configById(display_, 4);
  }
  void TearDown() override {
    // The context is released first so that the destroy calls take effect at once, and the display
    // goes last because they need it initialised.
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_)
      eglDestroySurface(display_, surface_);
    if (context_)
      eglDestroyContext(display_, context_);
    eglTerminate(display_);  // drops the callbacks and the screen
  }
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
};

TEST_F(DriverWindows, SwapCopiesPresentRectanglesOntoTheScreen) {
  // A valid 4 x 3 window at the origin with no rectangles yet. The callbacks read w again at a
  // swap, so the fields changed below take effect without making a new surface.
  DriverWindow w{1, 4, 3, 0, 0, {}, {}, 0};
  surface_ =
      eglCreateWindowSurface(display_, config_, reinterpret_cast<EGLNativeWindowType>(&w), nullptr);
  ASSERT_NE(surface_, EGL_NO_SURFACE);
  EGLint width = 0;
  eglQuerySurface(display_, surface_, EGL_WIDTH, &width);
  EXPECT_EQ(width, 4);
  context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  ASSERT_TRUE(eglMakeCurrent(display_, surface_, surface_, context_));
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 2, 1, 1);  // GL's top-left pixel green
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // One pair: source (0,0)-(2,1) (top row, first two pixels) to screen (10,20)-(12,21).
  w.sources[0] = rcPresentRect{0, 0, 2, 1};
  // Right and bottom edges are exclusive, so the pair covers 2 x 1 pixels, and (12, 20) and (10,
  // 21) stay black.
  w.targets[0] = rcPresentRect{10, 20, 12, 21};
  w.count = 1;
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  int sw = 0, sh = 0;
  const uint16_t* screen = rcD3DMScreenPixels(display_, &sw, &sh);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(sw, 240);
  EXPECT_EQ(sh, 320);
  // Screen rows run from the top down, 240 pixels each: (10, 20) is index 20 * 240 + 10 = 4810.
  // GL's top-left pixel has to appear there, so presenting also flips the rows.
  EXPECT_EQ(screen[20 * sw + 10], 0x07E0);
  EXPECT_EQ(screen[20 * sw + 11], 0xF800);
  EXPECT_EQ(screen[20 * sw + 12], 0x0000) << "outside the rectangle";
  EXPECT_EQ(screen[21 * sw + 10], 0x0000);

  // No rectangles: the whole frame at the window's origin; pairs outside the screen are clipped.
  w.count = 0;
  // From x = 238 only two of the four window columns fit on the 240 pixel wide screen: columns 0
  // and 1 land on 238 and 239, and the rest are clipped.
  w.originX = 238;
  w.originY = 0;
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  screen = rcD3DMScreenPixels(display_, &sw, &sh);
  EXPECT_EQ(screen[238], 0x07E0);
  EXPECT_EQ(screen[239], 0xF800);
  EXPECT_EQ(screen[2 * sw + 239], 0xF800);
}

// A window whose valid flag is 0 and one with a width of 0 get the same error at surface creation.
// A missing callback is caught earlier, when the set is registered, and has an error of its own.
TEST_F(DriverWindows, InvalidOrMissizedDriverWindowIsRefused) {
  DriverWindow invalid{0, 4, 3, 0, 0, {}, {}, 0};
  EXPECT_EQ(eglCreateWindowSurface(display_, config_,
                                   reinterpret_cast<EGLNativeWindowType>(&invalid), nullptr),
            EGL_NO_SURFACE);
  EXPECT_EQ(eglGetError(), EGL_BAD_NATIVE_WINDOW);
  DriverWindow empty{1, 0, 3, 0, 0, {}, {}, 0};
  EXPECT_EQ(eglCreateWindowSurface(display_, config_, reinterpret_cast<EGLNativeWindowType>(&empty),
                                   nullptr),
            EGL_NO_SURFACE);
  EXPECT_EQ(eglGetError(), EGL_BAD_NATIVE_WINDOW);
  EXPECT_FALSE(
      eglInitializeD3DM(display_, windowIsValid, nullptr, windowGetOrigin, windowGetPresentRects));
  EXPECT_EQ(eglGetError(), EGL_BAD_PARAMETER);
}

}  // namespace
}  // namespace rctest
