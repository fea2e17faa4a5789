#pragma once

#include <vector>

#include "output/tGeoreference.h"
#include "output/tHorizontalGrid.h"

namespace drovelin {

// A closed ring of points: the last point repeats the first.
using tRing = std::vector<tPlanePoint>;

// A polygon with its outer ring counter-clockwise and its holes clockwise (x to the right, y
// up), the orientation GeoPackage and most GIS tools expect.
struct tPolygon {
  tRing outer;
  std::vector<tRing> holes;
};

// The outline of a set of grid cells, in model metres: cell edges between a member and a
// non-member (or the grid's border) joined into rings, one polygon per group of cells that
// share edges, with the holes it encloses. Cells that touch only at a corner belong to separate
// polygons, and a hole that touches its outer ring at a corner stays a hole, so every polygon is
// valid in the simple-features sense. Straight runs of edges become one side. aMembers is
// indexed [i][j] and must cover the grid (std::invalid_argument otherwise).
std::vector<tPolygon> cellOutlines(const tHorizontalGrid& aGrid,
                                   const std::vector<std::vector<bool>>& aMembers);

// The area enclosed by a ring, positive when it runs counter-clockwise.
double signedArea(const tRing& aRing);
// A polygon's area: its outer ring's less its holes'.
double polygonArea(const tPolygon& aPolygon);

}  // namespace drovelin
