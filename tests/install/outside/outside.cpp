// Uses the installed public headers and library: without a context the API
// answers VG_NO_CONTEXT_ERROR and the hardware query answers "unaccelerated".
#include <VG/openvg.h>
#include <VG/vgu.h>
#include <stdio.h>

int main() {
  const VGErrorCode error = vgGetError();
  const VGHardwareQueryResult query = vgHardwareQuery(VG_IMAGE_FORMAT_QUERY, VG_sRGBA_8888);
  printf("error 0x%x, query 0x%x\n", static_cast<unsigned>(error), static_cast<unsigned>(query));
  return error == VG_NO_CONTEXT_ERROR && query == VG_HARDWARE_UNACCELERATED ? 0 : 1;
}
