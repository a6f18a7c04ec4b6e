#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "trianglestripper.h"

namespace {

lvVector2 P(int x, int y) {
  return lvVector2(lvNumber::FromInt(x), lvNumber::FromInt(y));
}

lvTriangle T(lvVector2 a, lvVector2 b, lvVector2 c) {
  lvTriangle t;
  t.v0 = a;
  t.v1 = b;
  t.v2 = c;
  return t;
}

std::vector<lvVector2> Strip(const std::vector<lvTriangle>& triangles) {
  TriangleStripper stripper;
  for (const lvTriangle& t : triangles)
    stripper.AddTriangle(t);
  lvArray2<lvVector2> out;
  stripper.BuildStrip(out);
  return std::vector<lvVector2>(out.Data(), out.Data() + out.Size());
}

typedef std::array<std::pair<int, int>, 3> Key;
Key KeyOf(lvVector2 a, lvVector2 b, lvVector2 c) {
  Key k = {{{a.x.Raw(), a.y.Raw()}, {b.x.Raw(), b.y.Raw()}, {c.x.Raw(), c.y.Raw()}}};
  std::sort(k.begin(), k.end());
  return k;
}
bool Degenerate(lvVector2 a, lvVector2 b, lvVector2 c) {
  return a == b || b == c || a == c;
}

TEST(TriangleStripperTest, JoinCases) {
  lvVector2 a = P(0, 0), b = P(1, 0), c = P(0, 1), d = P(1, 1), e = P(5, 5), f = P(6, 5);
  EXPECT_TRUE(Strip({}).empty());
  EXPECT_EQ(Strip({T(a, b, c)}), (std::vector<lvVector2>{a, b, c}));
  EXPECT_EQ(Strip({T(a, b, c), T(c, b, d)}), (std::vector<lvVector2>{a, b, c, d}));
  EXPECT_EQ(Strip({T(a, b, c), T(d, e, f)}), (std::vector<lvVector2>{a, b, c, c, d, d, e, f}));
  // The second strip starts with the reverse of the first one's open edge:
  // its second-to-last vertex is repeated once.
  lvVector2 g = P(9, 9);
  EXPECT_EQ(Strip({T(a, b, c), T(d, c, g), T(c, b, d)}),
            (std::vector<lvVector2>{a, b, c, d, c, g}));
}

// Whatever the order, every input triangle is a triangle of the strip and
// every non-degenerate strip triangle is an input triangle.
TEST(TriangleStripperTest, StripHoldsExactlyTheInputTriangles) {
  std::mt19937 rng(7);
  for (int run = 0; run < 200; ++run) {
    // Triangles of a small grid fan, shuffled, some shared edges.
    std::vector<lvTriangle> input;
    int w = 1 + int(rng() % 6), h = 1 + int(rng() % 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (rng() % 4 == 0)
          continue;
        input.push_back(T(P(x, y), P(x + 1, y), P(x, y + 1)));
        input.push_back(T(P(x + 1, y), P(x + 1, y + 1), P(x, y + 1)));
      }
    }
    std::shuffle(input.begin(), input.end(), rng);
    std::vector<lvVector2> strip = Strip(input);
    std::vector<Key> want, have;
    for (const lvTriangle& t : input)
      want.push_back(KeyOf(t.v0, t.v1, t.v2));
    for (size_t i = 2; i < strip.size(); ++i) {
      if (!Degenerate(strip[i - 2], strip[i - 1], strip[i]))
        have.push_back(KeyOf(strip[i - 2], strip[i - 1], strip[i]));
    }
    std::sort(want.begin(), want.end());
    std::sort(have.begin(), have.end());
    ASSERT_EQ(have, want) << "run " << run;
  }
}

// The stripping rules written out plainly: each triangle is tried against
// every strip in order (a lone triangle offering its three edges through
// rotation), then the strips are chained with the three join cases.
std::vector<lvVector2> PlainStrip(const std::vector<lvTriangle>& triangles) {
  std::vector<std::vector<lvVector2>> strips(1);
  auto attempt = [](std::vector<lvVector2>& s, const lvTriangle& t) {
    lvVector2 p = s[s.size() - 2], q = s[s.size() - 1];
    const lvVector2 v[3] = {t.v0, t.v1, t.v2};
    for (int i = 0; i < 3; ++i) {
      if (v[i] != p)
        continue;
      int b = (i + 1) % 3, c = (i + 2) % 3;
      if (v[b] == q) {
        s.push_back(v[c]);
        return true;
      }
      if (v[c] == q) {
        s.push_back(v[b]);
        return true;
      }
      return false;
    }
    return false;
  };
  for (const lvTriangle& t : triangles) {
    bool placed = false;
    for (std::vector<lvVector2>& s : strips) {
      if (s.empty()) {
        s = {t.v0, t.v1, t.v2};
        placed = true;
        break;
      }
      int tries = s.size() == 3 ? 3 : 1;
      for (int k = 0; k < tries && !placed; ++k) {
        if (s.size() == 3)
          std::rotate(s.begin(), s.begin() + 1, s.end());
        placed = attempt(s, t);
      }
      if (placed)
        break;
    }
    if (!placed)
      strips.push_back({t.v0, t.v1, t.v2});
  }
  std::vector<lvVector2> out;
  if (strips[0].size() < 3)
    return out;
  out = strips[0];
  for (size_t i = 1; i < strips.size(); ++i) {
    const std::vector<lvVector2>& t = strips[i];
    lvVector2 l = out[out.size() - 1], m = out[out.size() - 2];
    if (l == t[1] && m == t[0]) {
    } else if (l == t[0] && m == t[1]) {
      out.push_back(m);
    } else {
      out.push_back(l);
      out.push_back(t[0]);
      out.push_back(t[0]);
      out.push_back(t[1]);
    }
    out.insert(out.end(), t.begin() + 2, t.end());
  }
  return out;
}

TEST(TriangleStripperTest, SameStripAsTryingEveryStripInOrder) {
  std::mt19937 rng(99);
  for (int run = 0; run < 300; ++run) {
    // Triangles over a small lattice, so that edges are shared in every way.
    std::vector<lvTriangle> input;
    int count = 1 + int(rng() % 60), side = 2 + int(rng() % 5);
    for (int i = 0; i < count; ++i) {
      lvVector2 v[3];
      for (int k = 0; k < 3; ++k)
        v[k] = P(int(rng() % side), int(rng() % side));
      input.push_back(T(v[0], v[1], v[2]));
    }
    ASSERT_EQ(Strip(input), PlainStrip(input)) << "run " << run;
  }
}

}  // namespace
