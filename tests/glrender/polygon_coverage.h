// Reference coverage of polygons, written apart from the library: the winding
// number of a point in double precision, and the distance to the outline so
// that pixels whose centre lies close to an edge can be left out of exact
// comparisons.
#pragma once

#include <vector>

namespace reference {

struct Point {
  double x, y;
};
typedef std::vector<Point> Contour;  // closed implicitly
typedef std::vector<Contour> Polygon;

int Winding(const Polygon& polygon, double x, double y);
double DistanceToOutline(const Polygon& polygon, double x, double y);
bool Inside(const Polygon& polygon, double x, double y, bool nonZero);
// The sum of the contours' signed areas (counter-clockwise positive), made
// positive: the area of a shape whose contours do not overlap.
double Area(const Polygon& polygon);

}  // namespace reference
