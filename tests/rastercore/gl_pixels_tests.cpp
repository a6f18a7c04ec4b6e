// GL ES drawing through rastercore, read back pixel by pixel.
#include "rcfixture.h"

namespace rctest {
namespace {

class GlPixels : public GlSurfaceTest {};

constexpr GLubyte kBlue[4] = {0, 0, 255, 255};
constexpr GLubyte kOrange[4] = {255, 128, 0, 255};

// Odd width: a 16-bit row of 13 pixels is 26 bytes, which alignment 4 would pad to 28.
TEST_F(GlPixels, RGB565QuadReadsBackTightRows) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 13, 7);
  drawQuad(kBlue, kOrange, 3, 2, 9, 5);
  // The 8 spare values catch padding without leaving the vector. At 28 bytes a row the last row
  // would cover bytes 168 to 193, reaching past index 91 but ending at index 96 of 99.
  std::vector<uint16_t> pixels(13 * 7 + 8, 0xDEAD);
  glReadPixels(0, 0, 13, 7, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Orange becomes 31, 32 and 0 in 5-6-5, which is 0xFC00; blue is 0x001F. The quad's bounds are
  // half open: columns 3 to 8 and rows 2 to 4.
  const uint16_t inside = rgb565(255, 128, 0), outside = rgb565(0, 0, 255);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(pixels[y * 13 + x], (x >= 3 && x < 9 && y >= 2 && y < 5) ? inside : outside)
          << "at " << x << "," << y;
  EXPECT_EQ(pixels[13 * 7], 0xDEAD) << "wrote past the tightly packed rows";
  GLint alignment = 0;
  // Tight rows must not come at the cost of a changed GL_PACK_ALIGNMENT that the application can
  // see.
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4) << "the application's alignment must stay";
}

TEST_F(GlPixels, RGBA8888QuadReadsBackExactBytes) {
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  ASSERT_TRUE(eglInitialize(d, nullptr, nullptr));
  // At 4 bytes a pixel, a row of 11 is 44 bytes and already aligned, so this test is about exact
  // channel values and not about packing.
  makeCurrentPbuffer(configBySizes(d, 8, 8, 8, 8), 11, 5);
  drawQuad(kBlue, kOrange, 1, 1, 10, 3);
  std::vector<GLubyte> pixels(11 * 5 * 4);
  glReadPixels(0, 0, 11, 5, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x) {
      const GLubyte* want = (x >= 1 && x < 10 && y >= 1 && y < 3) ? kOrange : kBlue;
      const GLubyte* got = &pixels[(y * 11 + x) * 4];
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(got[c], want[c]) << "at " << x << "," << y << " c" << c;
    }
}

// A triangle strip through the stencil buffer: the stencil pass marks the left half, the
// colour pass blends 50% red over blue only where the mark is.
TEST_F(GlPixels, StencilAndBlendOnConfiguration4) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 9, 4);
  glViewport(0, 0, 9, 4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // In 16.16 form 9 << 16 is 9.0, so one unit is one pixel and the vertices below are pixel
  // positions.
  glOrthox(0, 9 << 16, 0, 4 << 16, -(1 << 16), 1 << 16);
  glClearColorx(0, 0, 1 << 16, 1 << 16);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  const GLfixed left[] = {0, 0, 4 << 16, 0, 0, 4 << 16, 4 << 16, 4 << 16};
  const GLfixed all[] = {0, 0, 9 << 16, 0, 0, 4 << 16, 9 << 16, 4 << 16};
  glEnable(GL_STENCIL_TEST);
  // Marking pass: each fragment passes and writes 1 to the stencil, while the colour mask keeps
  // the blue untouched. The mask has to be lifted again before the second pass.
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glVertexPointer(2, GL_FIXED, 0, left);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Colour pass: it covers the whole surface but draws only where the stencil holds 1, and keeps
  // the marks unchanged.
  glStencilFunc(GL_EQUAL, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // 1 << 15 is 0.5 in 16.16, the alpha that weighs red against the blue already there.
  glColor4x(1 << 16, 0, 0, 1 << 15);
  glVertexPointer(2, GL_FIXED, 0, all);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDisableClientState(GL_VERTEX_ARRAY);

  std::vector<uint16_t> pixels(9 * 4);
  glReadPixels(0, 0, 9, 4, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
  // 50% of red 255 over blue 255: each channel about 128 of 255, quantised to 5-6-5.
  const uint16_t marked = pixels[0];
  // Half intensity in 5 bits is 128 * 31 / 255, about 15.6, so 15 or 16 may come out, hence the
  // tolerance of 1. Green is 0 on both sides of the blend and stays exact. The other marked pixels
  // are then compared with this first one.
  const int r = marked >> 11, g = (marked >> 5) & 63, b = marked & 31;
  EXPECT_NEAR(r, 16, 1);
  EXPECT_EQ(g, 0);
  EXPECT_NEAR(b, 16, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(pixels[y * 9 + x], x < 4 ? marked : rgb565(0, 0, 255)) << x << "," << y;
}

// 16-bit uploads are tight too: an odd-width 5-6-5 texture drawn 1:1 comes back unchanged.
TEST_F(GlPixels, RGB565TextureUploadIsTight) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 4, 4);
  const int tw = 3, th = 4;  // 3 pixels = 6 bytes a row
  std::vector<uint16_t> texels(tw * th);
  // Each texel is 0x1021 * i, so all 12 differ and the largest, 0xB16B, still fits 16 bits. If
  // rows were read as padded to 8 bytes, row 1 would start at texel 4 instead of 3 and the
  // comparison would fail.
  for (int i = 0; i < tw * th; ++i)
    texels[i] = static_cast<uint16_t>(0x1000 * i + 0x21 * i);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter wants mipmaps; with only level 0 uploaded the texture would be
  // incomplete and not applied. Nearest sampling also returns texels unmixed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glViewport(0, 0, 4, 4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, 4, 0, 4, -1, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // Three units wide for three texels, so pixel centres fall on texel centres: 0.5 / 3 is the
  // middle of the first texel.
  const GLfloat quad[] = {0, 0, 3, 0, 0, 4, 3, 4};
  const GLfloat uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  std::vector<uint16_t> pixels(4 * 4);
  glReadPixels(0, 0, 4, 4, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
  // The surface is 4 pixels wide and the texture 3, hence the two strides; column 3 lies outside
  // the quad and is not compared.
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x)
      EXPECT_EQ(pixels[y * 4 + x], texels[y * tw + x]) << x << "," << y;
}

// Fixed-point vertex positions far from the origin, brought onto the surface by the
// modelview translation, land where their 16.16 values say, drawn from a client array and
// from a buffer object, by glDrawArrays and glDrawElements: a quad whose left edge lies
// at 10.4 (translated) lights column 10 (centre 10.5) and nothing left of it.
TEST_F(GlPixels, FixedPositionsFarFromTheOriginKeepTheirFraction) {
  makeCurrentPbuffer(configById(eglGetDisplay(EGL_DEFAULT_DISPLAY), 4), 32, 8);
  const GLubyte white[4] = {255, 255, 255, 255};
  // The integer part of a 16.16 value ends below 32768, so 30000 + 20.6 still fits. Form 0 is
  // glDrawArrays from client memory, 1 is glDrawElements, and 2 is glDrawArrays from a buffer
  // object.
  for (double base : {0.0, 4096.0, 30000.0})
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(testing::Message() << "base " << base << " form " << form);
      // A quad without area leaves just the blue clear. It comes before the translation, and the
      // test relies on the viewport and projection it leaves behind.
      drawQuad(kBlue, kBlue, 0, 0, 0, 0);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glTranslatex(static_cast<GLfixed>(-base * 65536), 0, 0);
      const GLfixed left = static_cast<GLfixed>((base + 10.4) * 65536);
      const GLfixed right = static_cast<GLfixed>((base + 20.6) * 65536);
      const GLfixed v[8] = {left, 0, left, 8 << 16, right, 0, right, 8 << 16};
      const GLubyte order[4] = {0, 1, 2, 3};
      GLuint buffer = 0;
      glColor4ub(white[0], white[1], white[2], white[3]);
      glEnableClientState(GL_VERTEX_ARRAY);
      if (form == 2) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STATIC_DRAW);
        // With a buffer bound, the pointer is an offset into it, so null means its first byte.
        glVertexPointer(2, GL_FIXED, 0, nullptr);
      } else {
        glVertexPointer(2, GL_FIXED, 0, v);
      }
      if (form == 1)
        glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_BYTE, order);
      else
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      std::vector<uint16_t> pixels(32 * 8);
      glReadPixels(0, 0, 32, 8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
      // Row 4 stands for the full-height quad. Its right edge at 20.6 takes in column 20, centre
      // 20.5, but not column 21, centre 21.5.
      for (int x = 0; x < 32; ++x)
        EXPECT_EQ(pixels[4 * 32 + x] == 0xFFFF, x >= 10 && x <= 20) << "column " << x;
      // The application's array is as it was.
      GLint type = 0;
      // However the positions are processed for drawing, the array state must still report the
      // type the application set.
      glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &type);
      EXPECT_EQ(type, GL_FIXED);
      if (buffer) {
        // The next round may use a client array, whose address would be taken as a buffer offset
        // if this buffer stayed bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
      }
      glDisableClientState(GL_VERTEX_ARRAY);
      // Removes the translation so that it does not shift what the next round draws first.
      glLoadIdentity();
    }
}

}  // namespace
}  // namespace rctest
