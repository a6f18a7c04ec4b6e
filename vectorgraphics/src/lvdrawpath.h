// The draw-path body: fills and strokes one path into the bound draw drawable.
//
// Each call chooses the route of the operation (GL when the context allows it
// and the target belongs to an EGL surface, else software) and leaves it in
// the context's useGL, loads the context's path pixel pipe, and hands the
// geometry to a rasterizer on its stack:
//   - GL route: a triangle strip, from the path's render caches when their
//     keys still match, else built and cached (geometry in user coordinates,
//     GL applies the matrix); when the blend mode needs the destination on
//     the CPU the geometry is built in surface coordinates instead, drawn with
//     an identity matrix and not cached;
//   - software route: fill edges swept in memory; stroke pieces rasterized
//     into a per-pixel sample-mask buffer, then each covered pixel shaded once.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

#include "lvvecmat.h"

class VGContext;
class lvPath;
class lvPixelPipe;
class lvRasterizer;
class lvRasterSpanSink;

// False only when no draw drawable is bound (nothing drawn, no error).
bool lvDrawPathInternal(VGContext* ctx, lvPath* path, const lvMatrix3& matrix,
                        VGbitfield paintModes);

// Strokes the path with the context's stroke settings on the software route:
// every piece ORs its samples into a width x height word buffer, then each
// covered pixel goes once through the pipe with coverage = covered samples /
// samples. Nothing is drawn, VG_OUT_OF_MEMORY_ERROR is recorded and false
// returned when the stroke cannot get its memory (the buffer included).
bool lvDrawStrokeSoftware(VGContext* ctx, int width, int height, int samples, lvPath* path,
                          lvRasterizer* rasterizer, lvPixelPipe* pipe, const lvMatrix3& matrix);
// The same with the covered pixels handed to a sink instead of the pipe, one
// pixel a span: (y, x, x + 1, coverage, sample mask), rows bottom to top and
// each row left to right. The sample-mask buffer covers only the pixels the
// stroke can reach.
bool lvDrawStrokeSoftware(VGContext* ctx, int width, int height, int samples, lvPath* path,
                          lvRasterizer* rasterizer, lvRasterSpanSink& shade,
                          const lvMatrix3& matrix);
