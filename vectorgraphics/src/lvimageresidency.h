// GL helpers shared by the code that moves image pixels to and from GL and by
// every unit that draws through GL: the 2-D set-up of the current context, the
// pixel transfer format of an image layout, GL fixed-point vertices, the size
// of power-of-two textures and the paint side of lvImage::ReleaseTexture.
#pragma once

#include <GLES/gl.h>

class VGContext;
class lvImage;
class lvPaint;
struct lvPixelFormat;

// The smallest power of two that is at least n; 1 for n <= 1. Values above
// 2^30 give 2^30 (no int power of two is larger).
int lvNextPowerOfTwo(int n);

// Makes GL units the pixels of a width x height target, origin at the bottom
// left: viewport, orthographic projection (the matrix mode is left at
// GL_PROJECTION), no depth test, flat shading, no dither. The context records
// the size it set up for (glStateReady, glStateWidth, glStateHeight) and
// repeats the set-up only when a target of another size comes along, so a
// context later bound to a surface of another size draws into all of it.
// With no context the set-up is made every time.
void lvSetupGL2D(VGContext* context, int width, int height);

// Format and type of the 16-bit GL pixel transfers of an image layout: 5-6-5
// for the surface layout and VG_sRGB_565, 4-4-4-4 for VG_sRGBA_4444, 5-5-5-1
// for everything else.
struct lvGLTransferFormat {
  GLenum format;
  GLenum type;
};
lvGLTransferFormat lvChooseGLTransferFormat(const lvPixelFormat& format);

// An integer pixel coordinate as GLfixed, clamped to the +-32767 that GLfixed
// holds (far beyond any surface, so the clamp never moves a visible edge).
GLfixed lvGLFixedFromInt(long long value);

// Draws the rectangle (x, y, w, h) as a four-point triangle strip with the
// vertex array; every other piece of state is the caller's.
void lvDrawRectGL(int x, int y, int w, int h);

// The paint side of lvImage::ReleaseTexture: drops the cached GL texture of
// `paint` when its pattern image is `image`. The paint unit installs it when
// it makes its first paint (until then no context has a paint bound); with
// none installed, releasing an image's texture touches no paint.
typedef void (*lvPatternTextureReleaser)(lvPaint* paint, const lvImage* image);
void lvSetPatternTextureReleaser(lvPatternTextureReleaser releaser);
