#include "output/tCellOutlines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace drovelin {

namespace {

// A corner of the grid: column and row index of the edges that meet there.
using tCorner = std::pair<std::int32_t, std::int32_t>;

// Edge directions in counter-clockwise order, so that (d + 1) % 4 turns left.
enum Direction { East = 0, North = 1, West = 2, South = 3 };

struct tEdge {
  tCorner from;
  Direction direction;
  bool used = false;
};

tCorner endOf(const tEdge& aEdge) {
  static constexpr std::int32_t kStepI[] = {1, 0, -1, 0};
  static constexpr std::int32_t kStepJ[] = {0, 1, 0, -1};
  return {aEdge.from.first + kStepI[aEdge.direction], aEdge.from.second + kStepJ[aEdge.direction]};
}

// Every edge between a member cell and a non-member, run so that the member lies on its left.
std::vector<tEdge> boundaryEdges(const std::vector<std::vector<bool>>& aMembers,
                                 std::int32_t aColumns, std::int32_t aRows) {
  const auto member = [&](std::int32_t i, std::int32_t j) {
    return i >= 0 && j >= 0 && i < aColumns && j < aRows && aMembers[i][j];
  };
  std::vector<tEdge> edges;
  for (std::int32_t i = 0; i < aColumns; ++i) {
    for (std::int32_t j = 0; j < aRows; ++j) {
      if (!member(i, j)) continue;
      if (!member(i, j - 1)) edges.push_back({{i, j}, East});
      if (!member(i + 1, j)) edges.push_back({{i + 1, j}, North});
      if (!member(i, j + 1)) edges.push_back({{i + 1, j + 1}, West});
      if (!member(i - 1, j)) edges.push_back({{i, j + 1}, South});
    }
  }
  return edges;
}

// The corners of each closed boundary. At a corner where two member cells meet only
// diagonally the boundary turns left, which keeps those cells apart; where two non-member
// regions meet diagonally the same turn joins two boundaries into one ring that passes the
// corner twice, which splitAtRepeatedCorners() separates again.
std::vector<std::vector<tCorner>> traceBoundaries(std::vector<tEdge>& aEdges) {
  std::multimap<tCorner, std::size_t> leaving;
  for (std::size_t n = 0; n < aEdges.size(); ++n) leaving.emplace(aEdges[n].from, n);
  const auto nextEdge = [&](const tEdge& aEdge) {
    std::size_t best = 0;
    int bestTurn = 4;
    const auto [first, last] = leaving.equal_range(endOf(aEdge));
    for (auto it = first; it != last; ++it) {
      // 0 for a left turn, 1 straight on, 2 right.
      const int turn = (aEdge.direction + 1 - aEdges[it->second].direction + 4) % 4;
      if (turn < bestTurn) {
        bestTurn = turn;
        best = it->second;
      }
    }
    return best;
  };
  std::vector<std::vector<tCorner>> boundaries;
  for (std::size_t start = 0; start < aEdges.size(); ++start) {
    if (aEdges[start].used) continue;
    std::vector<tCorner> corners;
    for (std::size_t edge = start; !aEdges[edge].used; edge = nextEdge(aEdges[edge])) {
      aEdges[edge].used = true;
      corners.push_back(aEdges[edge].from);
    }
    boundaries.push_back(std::move(corners));
  }
  return boundaries;
}

// Splits a boundary that passes a corner twice into the two rings on either side of it.
std::vector<std::vector<tCorner>> splitAtRepeatedCorners(const std::vector<tCorner>& aBoundary) {
  std::vector<std::vector<tCorner>> rings;
  std::vector<tCorner> open;
  std::map<tCorner, std::size_t> positions;
  for (const tCorner& corner : aBoundary) {
    const auto seen = positions.find(corner);
    if (seen == positions.end()) {
      positions.emplace(corner, open.size());
      open.push_back(corner);
      continue;
    }
    const auto loopStart = open.begin() + static_cast<std::ptrdiff_t>(seen->second);
    rings.emplace_back(loopStart, open.end());
    for (auto it = loopStart + 1; it != open.end(); ++it) positions.erase(*it);
    open.erase(loopStart + 1, open.end());
  }
  rings.push_back(std::move(open));
  return rings;
}

// Drops the corners where the boundary runs straight on and closes the ring.
std::vector<tCorner> withoutStraightCorners(const std::vector<tCorner>& aRing) {
  std::vector<tCorner> corners;
  const std::size_t count = aRing.size();
  for (std::size_t n = 0; n < count; ++n) {
    const tCorner& before = aRing[(n + count - 1) % count];
    const tCorner& here = aRing[n];
    const tCorner& after = aRing[(n + 1) % count];
    const bool straight = (here.first - before.first == after.first - here.first) &&
                          (here.second - before.second == after.second - here.second);
    if (!straight) corners.push_back(here);
  }
  corners.push_back(corners.front());
  return corners;
}

tRing inMetres(const tHorizontalGrid& aGrid, const std::vector<tCorner>& aCorners) {
  tRing ring;
  for (const auto& [i, j] : aCorners) ring.push_back({aGrid.edgeX(i), aGrid.edgeY(j)});
  return ring;
}

bool contains(const tRing& aRing, tPlanePoint aPoint) {
  bool inside = false;
  for (std::size_t n = 0; n + 1 < aRing.size(); ++n) {
    const tPlanePoint& a = aRing[n];
    const tPlanePoint& b = aRing[n + 1];
    if ((a.y > aPoint.y) != (b.y > aPoint.y) &&
        aPoint.x < a.x + (aPoint.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

// A point just inside the member cells beside a hole's first side: members lie on the left.
tPlanePoint pointBeside(const tRing& aHole, double aDistance) {
  const tPlanePoint& a = aHole[0];
  const tPlanePoint& b = aHole[1];
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  return {(a.x + b.x) / 2.0 - (b.y - a.y) / length * aDistance,
          (a.y + b.y) / 2.0 + (b.x - a.x) / length * aDistance};
}

}  // namespace

double signedArea(const tRing& aRing) {
  double twice = 0.0;
  for (std::size_t n = 0; n + 1 < aRing.size(); ++n) {
    twice += aRing[n].x * aRing[n + 1].y - aRing[n + 1].x * aRing[n].y;
  }
  return twice / 2.0;
}

double polygonArea(const tPolygon& aPolygon) {
  double area = signedArea(aPolygon.outer);
  for (const tRing& hole : aPolygon.holes) area += signedArea(hole);
  return area;
}

std::vector<tPolygon> cellOutlines(const tHorizontalGrid& aGrid,
                                   const std::vector<std::vector<bool>>& aMembers) {
  aGrid.requireCovers(aMembers, "the cell set");
  std::vector<tEdge> edges = boundaryEdges(aMembers, aGrid.columns(), aGrid.rows());
  std::vector<tPolygon> polygons;
  std::vector<tRing> holes;
  for (const auto& boundary : traceBoundaries(edges)) {
    for (const auto& corners : splitAtRepeatedCorners(boundary)) {
      tRing ring = inMetres(aGrid, withoutStraightCorners(corners));
      if (signedArea(ring) > 0.0) {
        polygons.push_back({std::move(ring), {}});
      } else {
        holes.push_back(std::move(ring));
      }
    }
  }
  const double inside = 1e-6 * aGrid.smallestWidth();
  for (tRing& hole : holes) {
    const tPlanePoint probe = pointBeside(hole, inside);
    tPolygon* owner = nullptr;
    for (tPolygon& polygon : polygons) {
      if (contains(polygon.outer, probe) &&
          (owner == nullptr || signedArea(polygon.outer) < signedArea(owner->outer))) {
        owner = &polygon;
      }
    }
    if (owner != nullptr) owner->holes.push_back(std::move(hole));
  }
  return polygons;
}

}  // namespace drovelin
