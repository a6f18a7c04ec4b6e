// Flush and finish: handed to the platform GL when a context is current.
#include <GLES/gl.h>

#include "lvapiframe.h"

void vgFlush(void) {
  lvApiFrame frame;
  if (frame.Context())
    glFlush();
}

void vgFinish(void) {
  lvApiFrame frame;
  if (frame.Context())
    glFinish();
}
