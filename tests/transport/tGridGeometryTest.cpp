/*
 * Checks tGridGeometry as built from a header's width lists. The running sums of the widths give
 * each axis its upper borders, mid-points and extent, and every coordinate search must agree with
 * a plain search of those borders. Positions outside the domain or not a number map to
 * kOutsideDomain. Width lists that do not match the declared counts, or that hold a zero or NaN
 * width, make the constructor throw std::invalid_argument with the axis and index in its message.
 */
#include "transport/tGridGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

// x widths 2, 4, 1 give borders 2, 6, 7, hence mid-points 1, 4 and 6.5 and an x extent of 7;
// cellCentre picks one mid-point per axis, here 4, 3.5 and 8.
TEST(tGridGeometry, MidPointsAreTheTrueCentresOfCellsOfChangingWidth) {
  TZDXFile header = test::uniformHeader(3, 3, 4);
  header.sizedx = {2.0f, 4.0f, 1.0f};
  header.sizedy = {1.0f, 1.0f, 3.0f};
  header.sizedz = {1.0f, 2.0f, 3.0f, 4.0f};
  const tGridGeometry geometry(header);
  EXPECT_EQ(geometry.x().midPoints(), (std::vector<double>{1.0, 4.0, 6.5}));
  EXPECT_EQ(geometry.y().midPoints(), (std::vector<double>{0.5, 1.5, 3.5}));
  EXPECT_EQ(geometry.z().midPoints(), (std::vector<double>{0.5, 2.0, 4.5, 8.0}));
  EXPECT_EQ(geometry.z().upperBorders(), (std::vector<double>{1.0, 3.0, 6.0, 10.0}));
  EXPECT_EQ(geometry.extent(), (tPosMeter{7.0, 5.0, 10.0}));
  EXPECT_EQ(geometry.cellCentre({1, 2, 3}), (tPosMeter{4.0, 3.5, 8.0}));
}

// The bucket table and the search from a near cell must both give the answer of a plain search
// of the borders: the first cell whose upper border reaches the coordinate.
TEST(tGridGeometry, EverySearchAgreesWithTheRunningSumsOfTheWidths) {
  // Widths that grow fourfold from one end to the other, and single-precision widths whose sums
  // are not round.
  std::vector<float> widths;
  for (int n = 0; n < 40; ++n) widths.push_back(0.3f + 0.03f * static_cast<float>(n * n) / 13.0f);
  TZDXFile header = test::uniformHeader(40, 3, 4);
  header.sizedx = widths;
  const tGridGeometry geometry(header);
  const std::vector<double>& borders = geometry.x().upperBorders();
  // Each border is probed on itself and on the nearest doubles to either side, where a search that
  // went one cell off would show.
  std::vector<double> probes{0.0, borders.back()};
  for (double border : borders) {
    probes.push_back(border);
    probes.push_back(std::nextafter(border, 0.0));
    probes.push_back(std::nextafter(border, 1e9));
  }
  for (double x = 0.0; x < borders.back(); x += 0.173) probes.push_back(x);
  for (double x : probes) {
    if (!geometry.x().contains(x)) continue;
    // lower_bound finds the first border not below x, so a coordinate lying exactly on a border
    // belongs to the cell below it.
    const auto expected = static_cast<std::int32_t>(
        std::lower_bound(borders.begin(), borders.end(), x) - borders.begin());
    ASSERT_EQ(geometry.x().indexOf(x), expected) << x;
    // Starting from the first, an inner and the last column makes the near search walk both up and
    // down.
    for (std::int32_t near : {0, 7, 39}) ASSERT_EQ(geometry.x().indexNear(x, near), expected) << x;
  }
}

TEST(tGridGeometry, PositionsOutsideTheDomainHaveNoCell) {
  const tGridGeometry geometry(test::uniformHeader(3, 3, 3));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const tPosMeter& outside :
       {tPosMeter{-1e-12, 1.0, 1.0}, tPosMeter{1.0, 6.000001, 1.0}, tPosMeter{1.0, 1.0, nan}}) {
    EXPECT_EQ(geometry.locate(outside), kOutsideDomain);
    EXPECT_EQ(geometry.locateNear(outside, {1, 1, 1}), kOutsideDomain);
  }
  // With 2 m cells, x = 6 lies on the top border of column 2 and z = 2 on that of layer 0, so both
  // stay in the lower cell.
  EXPECT_EQ(geometry.locate({6.0, 0.0, 2.0}), (tPosGrid{2, 0, 0}));
}

TEST(tGridGeometry, WidthListsThatDescribeNoGridAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    void (*change)(TZDXFile&);
    const char* reason;
  };
  const Case cases[] = {
      {"more columns than widths", [](TZDXFile& h) { h.GridsI = 4000; },
       "declares 4000 columns but lists 5 widths"},
      {"a width missing", [](TZDXFile& h) { h.sizedz.pop_back(); },
       "declares 5 layers but lists 4 widths"},
      {"a zero width", [](TZDXFile& h) { h.sizedy[1] = 0.0f; }, "row 1 is 0 m wide"},
      {"a width that is not a number",
       [](TZDXFile& h) { h.sizedx[3] = std::numeric_limits<float>::quiet_NaN(); },
       "column 3 is nan m wide"},
  };
  for (const Case& c : cases) {
    TZDXFile header = test::uniformHeader(5, 5, 5);
    c.change(header);
    try {
      const tGridGeometry geometry(header);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace drovelin
