// A fixture that makes a fresh drawing context current for each test, as the
// EGL-side interface would, and releases it afterwards.
#pragma once

#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

class VGContext;

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  VGContext* context = nullptr;
};

// The bit pattern of a float, and back.
inline VGint BitsOf(float f) {
  VGint bits;
  memcpy(&bits, &f, 4);
  return bits;
}
inline float FloatOfBits(VGint bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
