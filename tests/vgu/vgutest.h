// A drawing context made current for each test, as the EGL-side interface
// would, and released afterwards.
#pragma once

#include <VG/openvg.h>
#include <VG/vgu.h>
#include <gtest/gtest.h>

#include "lvapiframe.h"
#include "lvcontext.h"

class VguTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
  }
  void TearDown() override {
    lvMakeContextCurrent(nullptr);
    delete context;
  }

  VGContext* context = nullptr;
};
