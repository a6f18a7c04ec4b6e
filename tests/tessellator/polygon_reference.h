// Independent reference for tessellator tests: what a set of directed edges
// covers under the even-odd and non-zero rules, computed directly from the
// edges (vertical slabs for the area, winding numbers for points), and the
// same questions asked of a list of triangles.
#pragma once

#include <string>
#include <vector>

namespace reference {

struct Edge {
  double x0, y0, x1, y1;
};

struct Triangle {
  double x[3], y[3];
};

// Area of the region whose winding number is odd (evenOdd) or non-zero.
double CoveredArea(const std::vector<Edge>& edges, bool evenOdd);

int WindingNumber(const std::vector<Edge>& edges, double x, double y);
bool Covered(const std::vector<Edge>& edges, bool evenOdd, double x, double y);
double DistanceToEdges(const std::vector<Edge>& edges, double x, double y);
double Perimeter(const std::vector<Edge>& edges);

// Sum of the absolute triangle areas.
double TriangleArea(const std::vector<Triangle>& triangles);
// Number of triangles containing the point strictly inside.
int TrianglesContaining(const std::vector<Triangle>& triangles, double x, double y);

// Compares triangles with the edges: total area within `areaTolerance`, and
// at `samples` jittered points farther than `margin` from every edge, the
// point is inside exactly one triangle when covered and in none otherwise.
// Returns an empty string when they agree, else a description.
std::string Compare(const std::vector<Edge>& edges, bool evenOdd,
                    const std::vector<Triangle>& triangles, double areaTolerance, int samples,
                    double margin);

}  // namespace reference
