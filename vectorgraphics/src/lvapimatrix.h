// Number-typed bodies of the matrix transforms. The vg entry points convert
// their float arguments and hand over here; each body runs the API frame and
// multiplies the current matrix on the right.
#pragma once

#include "lvnumber.h"

void lvTranslate(lvNumber tx, lvNumber ty);
void lvScale(lvNumber sx, lvNumber sy);
void lvShear(lvNumber shx, lvNumber shy);
// The angle in degrees, as a float.
void lvRotate(float angle);
