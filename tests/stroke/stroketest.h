// Shared pieces of the stroker tests: a current context, paths built from
// float coordinates, and readers of what the rasterizer received, evaluated
// in double independently of the stroker.
#pragma once

#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <wincore/testhooks.h>

#include <initializer_list>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvpath.h"
#include "lvrasterizer.h"
#include "lvstroke.h"

namespace stroketest {

inline lvVector2 Point(double x, double y) {
  return lvVector2(lvNumber::FromDouble(x), lvNumber::FromDouble(y));
}
inline lvNumber Num(double v) {
  return lvNumber::FromDouble(v);
}
inline double D(lvNumber n) {
  return n.Raw() / 65536.0;
}

// A probe of the stroked region: where and whether it is covered.
struct Probe {
  double x, y;
  bool inside;
};

// Non-zero winding of the outline edges the rasterizer collected at (x, y).
inline int Winding(const lvRasterizer& r, double x, double y) {
  int winding = 0;
  const lvArray2<lvRasterEdge>& edges = r.GetEdges();
  for (int i = 0; i < edges.Size(); ++i) {
    const double x0 = D(edges[i].p0.x), y0 = D(edges[i].p0.y);
    const double x1 = D(edges[i].p1.x), y1 = D(edges[i].p1.y);
    if (y < y0 || y >= y1)
      continue;
    const double xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
    if (xc > x)
      winding += edges[i].direction;
  }
  return winding;
}

// Whether (x, y) lies inside a non-degenerate triangle of the strip points.
inline bool InStrip(const lvArray2<lvVector2>& pts, double x, double y) {
  for (int i = 0; i + 2 < pts.Size(); ++i) {
    double px[3], py[3];
    for (int k = 0; k < 3; ++k) {
      px[k] = D(pts[i + k].x);
      py[k] = D(pts[i + k].y);
    }
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    if (area == 0.0)
      continue;
    bool in = true;
    for (int k = 0; k < 3 && in; ++k) {
      const int n = (k + 1) % 3;
      const double side = (px[n] - px[k]) * (y - py[k]) - (x - px[k]) * (py[n] - py[k]);
      in = area > 0 ? side > 0 : side < 0;
    }
    if (in)
      return true;
  }
  return false;
}

// A current context for each test. The route flag is set by the tests.
class StrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
    breaks = wcDebugBreakCount();
  }
  void TearDown() override {
    // No consistency check of the stroker or the flattening failed.
    EXPECT_EQ(wcDebugBreakCount(), breaks);
    for (lvPath* p : paths) {
      if (p->Release() == 0)
        delete p;
    }
    lvMakeContextCurrent(nullptr);
    delete context;
  }

  // A float path from segment commands and their coordinates.
  lvPath* MakePath(std::initializer_list<unsigned char> segments,
                   std::initializer_list<float> coords) {
    lvPath* path = new lvPath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, lvNumber::One,
                              lvNumber::Zero, 0, 0, VG_PATH_CAPABILITY_ALL);
    path->AddRef();
    paths.push_back(path);
    std::vector<unsigned char> s(segments);
    std::vector<float> c(coords);
    c.push_back(0.0f);  // never an empty array
    path->AppendData(s.data(), static_cast<int>(s.size()), c.data());
    return path;
  }

  VGContext* context = nullptr;
  unsigned long breaks = 0;
  std::vector<lvPath*> paths;
};

}  // namespace stroketest
