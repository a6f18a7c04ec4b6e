// The draw-image body: draws one image through a matrix with the context's
// image mode, blend mode, fill paint, colour transform, masking and
// scissoring. vgDrawImage and the drawing of image glyphs share it.
#pragma once

class VGContext;
class lvImage;
class lvMatrix3;

// Draws the image's rectangle through the image-user-to-surface matrix m
// (possibly projective) into the context's draw drawable, choosing the route
// and leaving it in the context's useGL. False when nothing was drawn because
// there is no draw drawable or a corner maps behind the eye; true otherwise,
// also when a singular matrix leaves nothing to draw.
bool lvDrawImageInternal(VGContext* context, lvImage* image, const lvMatrix3& m);
