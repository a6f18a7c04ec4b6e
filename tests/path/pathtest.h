// Fixture of the path tests: a fresh drawing context made current for each
// test (as the EGL-side interface would), paths built through the API, and a
// check that no internal consistency check fired during the test.
#pragma once

#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <wincore/testhooks.h>

#include <functional>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpath.h"

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
    wcDebugCapture(TRUE);
    wcDebugClear();
    breaks = wcDebugBreakCount();
  }
  void TearDown() override {
    EXPECT_EQ(wcDebugBreakCount(), breaks) << wcDebugCaptured();
    wcDebugCapture(FALSE);
    lvMakeContextCurrent(nullptr);
    delete context;
  }
  // For tests that provoke a consistency check on purpose.
  void ForgetChecks() { breaks = wcDebugBreakCount(); }

  VGPath NewPath(VGPathDatatype type = VG_PATH_DATATYPE_F, float scale = 1.0f, float bias = 0.0f,
                 VGbitfield caps = VG_PATH_CAPABILITY_ALL) {
    VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, type, scale, bias, 0, 0, caps);
    EXPECT_NE(p, VG_INVALID_HANDLE);
    return p;
  }
  static void AppendF(VGPath p, const std::vector<VGubyte>& segments,
                      const std::vector<float>& data) {
    const float none = 0.0f;
    vgAppendPathData(p, static_cast<VGint>(segments.size()), segments.data(),
                     data.empty() ? &none : data.data());
  }
  static lvPath* Obj(VGPath p) { return reinterpret_cast<lvPath*>(p); }
  static std::vector<double> Coords(VGPath p) {
    std::vector<double> v;
    for (int i = 0; i < Obj(p)->GetNumCoords(); ++i)
      v.push_back(Obj(p)->GetCoordinate(i).Raw() / 65536.0);
    return v;
  }
  static std::vector<int> Segments(VGPath p) {
    std::vector<int> v;
    for (int i = 0; i < Obj(p)->GetNumSegments(); ++i)
      v.push_back(Obj(p)->segments[i]);
    return v;
  }
  static double D(lvNumber n) { return n.Raw() / 65536.0; }

  VGContext* context = nullptr;
  unsigned long breaks = 0;
};
