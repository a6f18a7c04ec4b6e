// A drawing context made current for each rasterizer test: the sample tables
// and the route flag live there.
#pragma once

#include <gtest/gtest.h>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvnumber.h"
#include "lvvecmat.h"

namespace rastertest {

class RasterTest : public ::testing::Test {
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

inline lvVector2 Point(double x, double y) {
  return lvVector2(lvNumber::FromDouble(x), lvNumber::FromDouble(y));
}
inline lvVector2 RawPoint(int32_t x, int32_t y) {
  return lvVector2(lvNumber::FromRaw(x), lvNumber::FromRaw(y));
}

}  // namespace rastertest
