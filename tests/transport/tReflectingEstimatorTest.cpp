#include "transport/tReflectingEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using test::CellValues;

// 6 x 4 x 4 cells of 2 m, a domain of 12 x 8 x 8 m, with one block a layer high in column 3,
// rows 1 and 2: its walls at x = 6 and x = 8, its sides at y = 2 and y = 6 and its roof at
// z = 2. The street floor of columns 1 and 2 and the block's roof emit; the floor of column 4
// does not.
CellValues blockBesideAnEmittingStreet(int i, int j, int k) {
  CellValues cell = test::calmTurbulence(i, j, k);
  const bool blockColumn = i == 3 && (j == 1 || j == 2);
  const bool street = (i == 1 || i == 2) && (j == 1 || j == 2);
  if (blockColumn && k == 0) cell.object = 1.0;
  if ((blockColumn && k == 1) || (street && k == 0)) cell.object = 11.0;
  return cell;
}

struct Velocity {
  double x, y, z;
};

// One move of a sub-step as the advection left it, from start to end in a straight line, and
// the velocities it was made with: the resolved vertical wind and the subgrid components.
struct Move {
  tPosMeter start;
  tPosMeter end;
  double resolvedW;
  Velocity subgrid;
};

struct ExpectedTouchdown {
  tPosGrid cell;
  tPosMeter point;
  double wTakeOff;
  bool onEmitter = true;
};

// Where the surfaces on the way leave the move: its end, the subgrid velocity after them, the
// cell the particle ends in and the touchdown on the way, if any.
struct Outcome {
  tPosMeter end;
  Velocity subgrid;
  tPosGrid cell;
  std::optional<ExpectedTouchdown> touchdown;
};

// A particle whose sub-step of 0.1 s made aMove.
tParticle movedParticle(const Move& aMove, const tGridGeometry& aGeometry) {
  const tPosGrid startCell = aGeometry.locate(aMove.start);
  tParticle particle(startCell.i, startCell.j, startCell.k, true, aGeometry, test::kReleaseTime,
                     tRandomStream(1, 0));
  particle.fPosMeter = aMove.end;
  particle.frVar1 = aMove.subgrid.x;
  particle.frVar2 = aMove.subgrid.y;
  particle.frVar3 = aMove.subgrid.z;
  particle.fdt = 0.1;
  return particle;
}

double lengthOf(const tPosMeter& aFrom, const tPosMeter& aTo) {
  return std::hypot(aTo.x - aFrom.x, aTo.y - aFrom.y, aTo.z - aFrom.z);
}

// Walls, roofs and the ground mirror the rest of a move and reverse the velocity component
// normal to them; a downward crossing of a floor or roof with a vertical velocity above the
// threshold is a touchdown, an arrival where the surface emits; the domain's other outer faces
// let the particle leave.
// Coordinates and velocities are multiples of powers of 2, so every reflected coordinate is
// exact.
TEST(tReflectingEstimator, SurfacesReflectTheMoveAndFloorsRecordTouchdowns) {
  struct Case {
    const char* name;
    Move move;
    Outcome outcome;
  };
  // The threshold is 0.001 m/s, which the take-off velocity must exceed.
  const double justAbove = std::nextafter(0.001, 1.0);
  const Case cases[] = {
      {"within the street, into the next open cell",
       {{3, 3, 1}, {5, 3, 1}, 0.0, {-20, 0, 0}},
       {{5, 3, 1}, {-20, 0, 0}, {2, 1, 0}, std::nullopt}},
      {"wall ahead along +x",
       {{5, 3, 1}, {7, 3, 1}, 0.0, {-20, 0.5, 0.25}},
       {{5, 3, 1}, {20, 0.5, 0.25}, {2, 1, 0}, std::nullopt}},
      {"wall ahead along -x",
       {{9, 3, 1}, {7, 3, 1}, 0.0, {20, 0, 0}},
       {{9, 3, 1}, {-20, 0, 0}, {4, 1, 0}, std::nullopt}},
      {"side of the block along -y",
       {{7, 7, 1}, {7, 5, 1}, 0.0, {0, 20, 0}},
       {{7, 7, 1}, {0, -20, 0}, {3, 3, 0}, std::nullopt}},
      {"emitting roof",
       {{7, 3, 3}, {7, 3, 1}, 5.0, {0.5, 0, 15}},
       {{7, 3, 3}, {0.5, 0, -15}, {3, 1, 1}, ExpectedTouchdown{{3, 1, 1}, {7, 3, 2}, 20.0}}},
      // A coordinate on a face belongs to the cell below it, so the particle is kept just above.
      {"ends exactly on the emitting roof",
       {{7, 3, 3}, {7, 3, 2}, 0.0, {0, 0, 10}},
       {{7, 3, std::nextafter(2.0, 3.0)},
        {0, 0, -10},
        {3, 1, 1},
        ExpectedTouchdown{{3, 1, 1}, {7, 3, 2}, 10.0}}},
      {"emitting street floor",
       {{3, 3, 0.5}, {3, 3, -0.5}, 2.0, {0, 0, 8}},
       {{3, 3, 0.5}, {0, 0, -8}, {1, 1, 0}, ExpectedTouchdown{{1, 1, 0}, {3, 3, 0}, 10.0}}},
      {"emitting street floor, take-off velocity just above the threshold",
       {{3, 3, 0.5}, {3, 3, -0.5}, 0.0, {0, 0, justAbove}},
       {{3, 3, 0.5},
        {0, 0, -justAbove},
        {1, 1, 0},
        ExpectedTouchdown{{1, 1, 0}, {3, 3, 0}, justAbove}}},
      {"emitting street floor, take-off velocity at the threshold",
       {{3, 3, 0.5}, {3, 3, -0.5}, 0.0, {0, 0, 0.001}},
       {{3, 3, 0.5}, {0, 0, -0.001}, {1, 1, 0}, std::nullopt}},
      {"floor that does not emit",
       {{9, 3, 0.5}, {9, 3, -0.5}, 0.0, {0, 0, 10}},
       {{9, 3, 0.5}, {0, 0, -10}, {4, 1, 0}, ExpectedTouchdown{{4, 1, 0}, {9, 3, 0}, 10.0, false}}},
      // The wall at x = 6 is reached first, at z = 0.25; the mirrored rest then meets the floor
      // at x = 5.5 and, mirrored again, crosses back into column 1.
      {"corner of wall and floor, wall first",
       {{4.5, 3, 1}, {8.5, 3, -1}, 0.0, {-40, 0, 20}},
       {{3.5, 3, 1}, {40, 0, -20}, {1, 1, 0}, ExpectedTouchdown{{2, 1, 0}, {5.5, 3, 0}, 20.0}}},
      {"corner of wall and floor, floor first",
       {{4.5, 3, 0.5}, {7.5, 3, -1.5}, 0.0, {-30, 0, 20}},
       {{4.5, 3, 1.5}, {30, 0, -20}, {2, 1, 0}, ExpectedTouchdown{{2, 1, 0}, {5.25, 3, 0}, 20.0}}},
      {"top of the domain",
       {{3, 3, 7}, {3, 3, 9}, 0.0, {0, 0, -20}},
       {{3, 3, 9}, {0, 0, -20}, kOutsideDomain, std::nullopt}},
      {"side of the domain",
       {{1, 3, 1}, {-1, 3, 1}, 0.0, {20, 0, 0}},
       {{-1, 3, 1}, {20, 0, 0}, kOutsideDomain, std::nullopt}},
  };
  const TZDXFile header = test::uniformHeader(6, 4, 4);
  const tGridGeometry geometry(header);
  const tResolvedFields fields = test::resolvedFields(header, blockBesideAnEmittingStreet);
  const tStepParameters parameters;
  const tReflectingEstimator estimator(parameters, tEstimatorChoice{tEstimator::Reflecting}, fields,
                                       geometry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Move& move = c.move;
    const Outcome& expected = c.outcome;
    tParticle particle = movedParticle(move, geometry);
    tFieldSample sample;
    sample.w = move.resolvedW;
    std::int64_t millisecondsBack = 0;
    tStepRecords records;
    estimator.finishMove(particle, move.start, sample, millisecondsBack, records);

    EXPECT_EQ(particle.fPosMeter, expected.end);
    EXPECT_EQ(particle.frVar1, expected.subgrid.x);
    EXPECT_EQ(particle.frVar2, expected.subgrid.y);
    EXPECT_EQ(particle.frVar3, expected.subgrid.z);
    EXPECT_EQ(particle.fPosGrid, expected.cell);
    const bool inDomain = expected.cell != kOutsideDomain;
    EXPECT_EQ(particle.fInModel, inDomain);
    // Only a particle still in the domain counts its sub-step back in model time.
    EXPECT_EQ(millisecondsBack, inDomain ? 100 : 0);
    // The first sub-step gives the detector its vertical velocity, taken before any reflection.
    EXPECT_EQ(particle.fWDetector, move.resolvedW + move.subgrid.z);
    // A reflection folds the path without changing its length.
    EXPECT_DOUBLE_EQ(particle.fTravelDistance, lengthOf(move.start, move.end));
    ASSERT_EQ(records.touchdowns.size(), expected.touchdown ? 1u : 0u);
    if (!expected.touchdown) continue;
    const tTouchdown& touchdown = records.touchdowns.front();
    EXPECT_EQ(touchdown.cell, expected.touchdown->cell);
    EXPECT_EQ(touchdown.point, expected.touchdown->point);
    EXPECT_EQ(touchdown.wTakeOff, expected.touchdown->wTakeOff);
    EXPECT_EQ(touchdown.onEmitter, expected.touchdown->onEmitter);
    EXPECT_TRUE(touchdown.onSurface);
    // The detector's velocity keeps its sign: a visit to the sensor upward and one downward
    // cancel in the flux sum.
    EXPECT_EQ(touchdown.inverseTakeOff, 1.0 / std::abs(expected.touchdown->wTakeOff));
    EXPECT_EQ(touchdown.fluxRatio, particle.fWDetector / std::abs(expected.touchdown->wTakeOff));
  }
}

}  // namespace
}  // namespace drovelin
