#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/tCellOutlines.h"

namespace drovelin {
namespace {

using Members = std::vector<std::vector<bool>>;

// Members drawn as rows of text, the top line the last row j, "#" a member: reads as a map.
Members drawn(const std::vector<std::string>& aRows) {
  const std::size_t rows = aRows.size();
  Members members(aRows[0].size(), std::vector<bool>(rows, false));
  for (std::size_t line = 0; line < rows; ++line) {
    for (std::size_t i = 0; i < aRows[line].size(); ++i) {
      members[i][rows - 1 - line] = aRows[line][i] == '#';
    }
  }
  return members;
}

struct OutlineCase {
  const char* name;
  std::vector<std::string> map;
  std::vector<std::size_t> holesPerPolygon;  // polygons by falling area
  std::vector<double> areas;                 // m², of each polygon, holes taken out
  std::vector<std::size_t> outerCorners;     // corners of each outer ring, the closing one too
};

void PrintTo(const OutlineCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class OutlineCases : public testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineCases, JoinCellEdgesIntoValidPolygons) {
  const OutlineCase& c = GetParam();
  const Members members = drawn(c.map);
  // Columns of 2 m and rows of 3 m, so that areas tell the axes apart.
  const tHorizontalGrid grid(std::vector<double>(members.size(), 2.0),
                             std::vector<double>(members[0].size(), 3.0));
  std::vector<tPolygon> polygons = cellOutlines(grid, members);
  std::sort(polygons.begin(), polygons.end(),
            [](const tPolygon& a, const tPolygon& b) { return polygonArea(a) > polygonArea(b); });

  ASSERT_EQ(polygons.size(), c.areas.size());
  for (std::size_t n = 0; n < polygons.size(); ++n) {
    const tPolygon& polygon = polygons[n];
    EXPECT_DOUBLE_EQ(polygonArea(polygon), c.areas[n]) << n;
    EXPECT_EQ(polygon.holes.size(), c.holesPerPolygon[n]) << n;
    EXPECT_EQ(polygon.outer.size(), c.outerCorners[n]) << n;
    EXPECT_EQ(polygon.outer.front(), polygon.outer.back());
    EXPECT_GT(signedArea(polygon.outer), 0.0) << "outer rings run counter-clockwise";
    for (const tRing& hole : polygon.holes) {
      EXPECT_LT(signedArea(hole), 0.0) << "holes run clockwise";
      EXPECT_EQ(hole.front(), hole.back());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    CellOutlines, OutlineCases,
    testing::Values(OutlineCase{"SingleCell", {"...", ".#.", "..."}, {0}, {6}, {5}},
                    // A straight run of edges is one side.
                    OutlineCase{"Strip", {"####"}, {0}, {24}, {5}},
                    OutlineCase{"LShape", {"#..", "###"}, {0}, {24}, {7}},
                    OutlineCase{"RingWithHole", {"###", "#.#", "###"}, {1}, {48}, {5}},
                    // Cells that meet only at a corner are two polygons.
                    OutlineCase{"DiagonalNeighbours", {".#", "#."}, {0, 0}, {6, 6}, {5, 5}},
                    // A hole whose corner touches the outside stays a hole of a valid polygon.
                    OutlineCase{"HoleTouchingTheOutside", {"##.", "#.#", "###"}, {1}, {42}, {7}},
                    // An island inside a hole is a polygon of its own.
                    OutlineCase{"IslandInAHole",
                                {"#####", "#...#", "#.#.#", "#...#", "#####"},
                                {1, 0},
                                {16 * 6.0, 6},
                                {5, 5}},
                    OutlineCase{"NoMembers", {"..", ".."}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellOutlines, CornersLieOnTheCellEdgesInMetres) {
  const tHorizontalGrid grid({1, 2, 4}, {3, 5});
  const std::vector<tPolygon> polygons =
      cellOutlines(grid, {{false, false}, {true, true}, {false, false}});
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].outer, (tRing{{1, 0}, {3, 0}, {3, 8}, {1, 8}, {1, 0}}));
}

TEST(CellOutlines, ASetOffTheGridIsRejected) {
  const tHorizontalGrid grid({1, 1}, {1, 1});
  EXPECT_THROW(cellOutlines(grid, {{true, false}}), std::invalid_argument);
}

}  // namespace
}  // namespace drovelin
