// lvdemo: the sections of the demo frame and the small helpers they share.
// Each section draws into a rectangle of the current window surface given by
// its lower-left corner; coordinates run from the bottom row up.
#ifndef LVDEMO_H
#define LVDEMO_H

#include <VG/openvg.h>

namespace lvdemo {

constexpr int kWidth = 480;
constexpr int kHeight = 400;
constexpr int kPanelWidth = 240;
constexpr int kPanelHeight = 320;
constexpr int kBannerHeight = kHeight - kPanelHeight;

// Cleared regions, images written, filtered, copied and read back (240 x 320).
void DrawImageSection(int x0, int y0);
// Paths, strokes, paints, drawn images, the mask and the utility shapes (240 x 320);
// these and the text return false when a drawing step left an error.
bool DrawVectorSection(int x0, int y0);
// Text through a font of path glyphs and one of image glyphs (kWidth x kBannerHeight).
bool DrawTextSection(int x0, int y0);

// Prints the pending vector API error, naming the section; true when there was none.
bool CheckNoError(const char* section);

void ClearRect(VGfloat r, VGfloat g, VGfloat b, int x, int y, int w, int h);
VGPath NewPath();
VGPaint NewColourPaint(VGuint rgba);
// Loads `mode` with a translation to (x, y).
void LoadTranslation(VGMatrixMode mode, VGfloat x, VGfloat y);

}  // namespace lvdemo

#endif  // LVDEMO_H
