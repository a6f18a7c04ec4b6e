// The appending step shared by the vgu path builders.
//
// How to use, in a builder:
//   lvVguResult result;
//   lvVguAppend(result, path, 1, segments, 2, coordinates);  // one or more appends
//   return result.Finish();                                  // reads the context's error
#pragma once

#include <VG/openvg.h>
#include <VG/vgu.h>

#include "lvnumber.h"

// Collects the outcome of a builder's appends: the first error that has a vgu
// code of its own wins; every other code counts as success.
class lvVguResult {
 public:
  // Takes note of an error read from the context (0x1000 and 0x1003 count).
  void Note(VGErrorCode error);
  // Reads the error the last append left in the context and returns the code.
  VGUErrorCode Finish();

 private:
  VGUErrorCode code = VGU_NO_ERROR;
};

// Encodes up to 26 coordinates in the path's datatype, scale and bias and
// appends them with the given segments through vgAppendPathData.
void lvVguAppend(lvVguResult& result, VGPath path, int segmentCount, const VGubyte* segments,
                 int coordinateCount, const lvNumber* coordinates);
