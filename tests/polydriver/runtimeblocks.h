// The data blocks of the surface-creation entry, filled as the runtime fills them for
// the driver's tests and its fuzzer.
#pragma once

#include <polydriver/d3dm.h>
#include <string.h>

namespace drivertest {

// A surface of the given type (a texture: level `level` of a chain of `levelCount`; a
// back buffer: for `deviceContext`).
inline PdCreateSurfaceBlock SurfaceRequest(PdWord type, PdWord format, PdWord usage, PdWord width,
                                           PdWord height, PdHandle deviceContext = nullptr,
                                           PdWord level = 0, PdWord levelCount = 1) {
  PdCreateSurfaceBlock block;
  memset(&block, 0, sizeof block);
  block.resourceType = type;
  block.format = format;
  block.usage = usage;
  block.width = width;
  block.height = height;
  block.level = level;
  block.levelCount = levelCount;
  block.deviceContext = deviceContext;
  block.result = E_FAIL;
  return block;
}

// A vertex buffer (of `vertexFormat`) or index buffer (of `format`) of `bytes` bytes.
inline PdCreateSurfaceBlock BufferRequest(PdWord type, PdWord vertexFormat, PdWord format,
                                          PdWord bytes) {
  PdCreateSurfaceBlock block;
  memset(&block, 0, sizeof block);
  block.resourceType = type;
  block.vertexFormat = vertexFormat;
  block.format = format;
  block.byteSize = bytes;
  block.result = E_FAIL;
  return block;
}

}  // namespace drivertest
