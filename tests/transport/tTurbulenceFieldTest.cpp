#include "transport/tTurbulenceField.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using test::CellValues;

// 6 x 5 x 5 cells of 2 m with a block of 3 x 3 cells, two layers high, in columns 1 to 3 and
// rows 1 to 3: its middle bottom cell (2, 2, 0) has no open neighbour. The energy changes along
// every axis and not linearly, so that a sum of the wrong cells shows; the block holds the
// zeros a model writes into its buildings.
bool inBlock(int i, int j, int k) {
  return i >= 1 && i <= 3 && j >= 1 && j <= 3 && k <= 1;
}

CellValues turbulenceAroundABlock(int i, int j, int k) {
  if (inBlock(i, j, k)) return {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  return {0.0,
          0.0,
          0.0,
          0.0,
          0.25 + 0.0625 * i + 0.03125 * j * j + 0.125 * k * (k + i) / 4.0,
          0.01 * (1 + i + 2 * j + 4 * k)};
}

double energy(int i, int j, int k) {
  return turbulenceAroundABlock(i, j, k).tke;
}

class TurbulenceAroundABlock : public testing::Test {
 protected:
  TurbulenceAroundABlock()
      : fHeader(test::uniformHeader(6, 5, 5)),
        fGeometry(fHeader),
        fFields(test::resolvedFields(fHeader, turbulenceAroundABlock)),
        fTurbulence(fFields, fGeometry) {}

  tTurbulenceField::tTurbulence at(const tPosMeter& aPosition) const {
    return fTurbulence.at(fGeometry.locate(aPosition), aPosition);
  }
  tTurbulenceField::tTurbulence atCentre(const tPosGrid& aCell) const {
    return fTurbulence.at(aCell, fGeometry.cellCentre(aCell));
  }

  TZDXFile fHeader;
  tGridGeometry fGeometry;
  tResolvedFields fFields;
  tTurbulenceField fTurbulence;
};

// Cell centres of a 2 m grid lie at odd metres: (2i + 1, 2j + 1, 2k + 1).
TEST_F(TurbulenceAroundABlock, CentresHoldTheirCellsAndTheEnergyIsLinearBetweenThem) {
  struct Case {
    const char* name;
    tPosMeter position;
    double e;
  };
  const Case cases[] = {
      {"centre of an open cell", {9, 3, 5}, energy(4, 1, 2)},
      {"centre of a corner cell of the domain", {1, 1, 1}, energy(0, 0, 0)},
      {"centre of the top cell", {11, 9, 9}, energy(5, 4, 4)},
      {"midway between two centres along x", {10, 3, 5}, (energy(4, 1, 2) + energy(5, 1, 2)) / 2},
      {"a quarter of the way along y",
       {9, 3.5, 5},
       0.75 * energy(4, 1, 2) + 0.25 * energy(4, 2, 2)},
      {"midway between four centres",
       {10, 4, 5},
       (energy(4, 1, 2) + energy(5, 1, 2) + energy(4, 2, 2) + energy(5, 2, 2)) / 4},
      // Beyond the outermost centres the value holds.
      {"below the lowest centre", {9, 3, 0.25}, energy(4, 1, 0)},
      {"below the lowest centre, between two columns",
       {10, 3, 0.5},
       (energy(4, 1, 0) + energy(5, 1, 0)) / 2},
      {"above the highest centre", {9, 3, 9.75}, energy(4, 1, 4)},
      {"beyond the west-most centre", {0.5, 5, 5}, energy(0, 2, 2)},
  };
  for (const Case& c : cases) EXPECT_NEAR(at(c.position).e, c.e, 1e-7) << c.name;
}

// Obstacle cells take the mean of their open neighbours, so the energy next to a wall or a roof
// is that of the air on both sides of it, not pulled toward the building's zero; a cell deep in
// the block learns from its neighbours once they have learnt.
TEST_F(TurbulenceAroundABlock, ObstacleCellsTakeTheMeanOfTheirNeighbours) {
  struct Case {
    const char* name;
    tPosGrid obstacle;
    double e;
  };
  const auto meanOfCentres = [this](std::initializer_list<tPosGrid> aCells) {
    double sum = 0.0;
    for (const tPosGrid& cell : aCells) sum += atCentre(cell).e;
    return sum / static_cast<double>(aCells.size());
  };
  const Case cases[] = {
      {"wall cell, open to the west and above", {1, 2, 1}, (energy(0, 2, 1) + energy(1, 2, 2)) / 2},
      {"corner cell of the roof, open to the west, the south and above",
       {1, 1, 1},
       (energy(0, 1, 1) + energy(1, 0, 1) + energy(1, 1, 2)) / 3},
      {"ground cell of a wall, open to the south", {2, 1, 0}, energy(2, 0, 0)},
      {"middle cell of the roof, open only above", {2, 2, 1}, energy(2, 2, 2)},
      {"middle cell at the ground, no open neighbour",
       {2, 2, 0},
       meanOfCentres({{1, 2, 0}, {3, 2, 0}, {2, 1, 0}, {2, 3, 0}, {2, 2, 1}})},
  };
  for (const Case& c : cases) EXPECT_NEAR(atCentre(c.obstacle).e, c.e, 1e-7) << c.name;
  // Beside the wall the energy runs from the open cell's to the wall cell's, both of the air.
  EXPECT_NEAR(at({2, 5, 3}).e, (energy(0, 2, 1) + atCentre({1, 2, 1}).e) / 2, 1e-7);
}

// The drift of the well-mixed condition needs the gradient of two thirds of the energy the step
// samples: within the linear stretch between two centres a central difference of 2e/3 gives it
// along each axis, and where the value holds beyond the outermost centres it is 0.
TEST_F(TurbulenceAroundABlock, GradientIsThatOfTwoThirdsOfTheInterpolatedEnergy) {
  struct Case {
    const char* name;
    tPosMeter position;
  };
  const Case cases[] = {
      {"open air above the block", {4.25, 5.5, 5.75}},
      {"between the centres of an open cell and a wall cell", {1.5, 4.5, 2.25}},
      {"above the roof, between the roof cells' centres and the air's", {3.5, 3.5, 4.5}},
      {"below the lowest centre", {10.5, 3.25, 0.5}},
      {"above the highest centre, beyond the east-most one", {11.5, 6.5, 9.5}},
  };
  constexpr double kStep = 1e-3;
  constexpr double kTwoThirds = 2.0 / 3.0;
  const auto twoThirdsSlope = [&](tPosMeter aPosition, double tPosMeter::*aAxis) {
    tPosMeter ahead = aPosition, behind = aPosition;
    ahead.*aAxis += kStep;
    behind.*aAxis -= kStep;
    return kTwoThirds * (at(ahead).e - at(behind).e) / (2 * kStep);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tTurbulenceField::tTurbulence turbulence = at(c.position);
    EXPECT_NEAR(turbulence.gx, twoThirdsSlope(c.position, &tPosMeter::x), 1e-9);
    EXPECT_NEAR(turbulence.gy, twoThirdsSlope(c.position, &tPosMeter::y), 1e-9);
    EXPECT_NEAR(turbulence.gz, twoThirdsSlope(c.position, &tPosMeter::z), 1e-9);
  }
  EXPECT_EQ(at({10.5, 3.25, 0.5}).gz, 0.0);
  EXPECT_NE(at({10.5, 3.25, 0.5}).gx, 0.0);
  const tTurbulenceField::tTurbulence corner = at({11.5, 6.5, 9.5});
  EXPECT_EQ(corner.gx, 0.0);
  EXPECT_EQ(corner.gz, 0.0);
}

}  // namespace
}  // namespace drovelin
