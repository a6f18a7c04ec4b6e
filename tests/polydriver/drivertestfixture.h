// A test fixture that plays the runtime: it loads the driver, initialises the
// adapter, makes a device context with a back buffer (so an EGL context is
// current) and submits command buffers built with CommandBuffer.
#pragma once

#include <gtest/gtest.h>
#include <rastercore/private.h>
#include <rastercore/testing.h>
#include <string.h>

#include <string>
#include <vector>

#include "commandbuffer.h"
#include "driverentry.h"
#include "runtimeblocks.h"

namespace drivertest {

using namespace polydriver;

class DriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int instance = 0;
    ASSERT_TRUE(DllMain(&instance, DLL_PROCESS_ATTACH, nullptr));
    ASSERT_EQ(D3DM_Initialize(&table, 0, 0), 1);
    context = NewContext(1);
    back = NewSurface(PD_RESOURCE_BACK_BUFFER, D3DMFMT_R5G6B5, 0, 64, 32, context);
    ASSERT_NE(back, nullptr);
  }

  static PdHandle NewContext(PdWord swapEffect) {
    PdCreateContextBlock create = {0, swapEffect, 1, nullptr, E_FAIL};
    table.createContext(&create);
    EXPECT_EQ(create.result, S_OK);
    return create.context;
  }

  static PdHandle NewSurface(PdWord type, PdWord format, PdWord usage, PdWord width, PdWord height,
                             PdHandle deviceContext = nullptr) {
    PdCreateSurfaceBlock block = SurfaceRequest(type, format, usage, width, height, deviceContext);
    table.createSurface(&block);
    return block.result == S_OK ? block.resource : nullptr;
  }

  static PdHandle NewVertexBuffer(PdWord fvf, PdWord bytes) {
    return NewBuffer(PD_RESOURCE_VERTEX_BUFFER, fvf, 0, bytes);
  }

  static PdHandle NewIndexBuffer(PdWord format, PdWord bytes) {
    return NewBuffer(PD_RESOURCE_INDEX_BUFFER, 0, format, bytes);
  }

  // A vertex or index buffer of `bytes` bytes; NULL when the driver refuses it.
  static PdHandle NewBuffer(PdWord type, PdWord vertexFormat, PdWord format, PdWord bytes) {
    PdCreateSurfaceBlock block = BufferRequest(type, vertexFormat, format, bytes);
    table.createSurface(&block);
    return block.result == S_OK ? block.resource : nullptr;
  }

  // Writes bytes into a buffer through a lock at offset 0.
  static void Fill(PdHandle resource, const void* data, size_t bytes) {
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = resource;
    table.lockSurface(&lock);
    ASSERT_EQ(lock.result, S_OK);
    memcpy(lock.pointer, data, bytes);
    PdResourceBlock unlock = {resource, E_FAIL};
    table.unlockSurface(&unlock);
  }

  // Reads the first bytes of a buffer through a lock at offset 0.
  static void ReadBack(PdHandle resource, void* data, size_t bytes) {
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = resource;
    table.lockSurface(&lock);
    ASSERT_EQ(lock.result, S_OK);
    memcpy(data, lock.pointer, bytes);
    PdResourceBlock unlock = {resource, E_FAIL};
    table.unlockSurface(&unlock);
  }

  static void Destroy(PdHandle resource) {
    PdResourceBlock block = {resource, E_FAIL};
    table.destroySurface(&block);
  }

  // Locks a rectangle of a surface; the block comes back as the driver filled it.
  static PdLockSurfaceBlock Lock(PdHandle resource, intptr_t left, intptr_t top, intptr_t right,
                                 intptr_t bottom) {
    PdLockSurfaceBlock block;
    memset(&block, 0, sizeof block);
    block.area.rect = {left, top, right, bottom};
    block.resource = resource;
    block.result = E_FAIL;
    table.lockSurface(&block);
    return block;
  }

  static HRESULT Unlock(PdHandle resource) {
    PdResourceBlock block = {resource, E_FAIL};
    table.unlockSurface(&block);
    return block.result;
  }

  static HRESULT Run(const CommandBuffer& commands, PdHandle on = nullptr) {
    PdProcessCommandsBlock block = {on ? on : context, commands.Data(), 0, commands.Size(), E_FAIL};
    EXPECT_EQ(table.processCommands(&block), 1u);
    return block.result;
  }

  // Runs the commands with rastercore's call log on and returns the entries as text.
  static std::vector<std::string> Logged(const CommandBuffer& commands, HRESULT* result = nullptr) {
    rcCallLogClear();
    rcCallLogEnable(1);
    HRESULT r = Run(commands);
    rcCallLogEnable(0);
    if (result)
      *result = r;
    std::vector<std::string> calls;
    for (int i = 0; i < rcCallLogCount(); ++i)
      calls.push_back(rcCallLogText(i));
    return calls;
  }

  static bool Contains(const std::vector<std::string>& calls, const std::string& text) {
    for (const std::string& call : calls)
      if (call == text)
        return true;
    return false;
  }

  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

  static DriverFunctionTable table;
  static PdHandle context;
  static PdHandle back;
};

inline DriverFunctionTable DriverTest::table;
inline PdHandle DriverTest::context;
inline PdHandle DriverTest::back;

}  // namespace drivertest
