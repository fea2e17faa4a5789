/*
 * Checks where a particle starts and how its grid cell is found again from metres, on uniform 2 m
 * grids and on a grid with uneven columns. A box release either draws on a millimetre lattice or
 * takes the box centre. A cell release either draws inside the cell or takes its centre.
 * calcGridFromMeters and tGridGeometry::locateNear must agree on every position. The last test
 * checks the mean speed over the traced-back time.
 */
#include "transport/tParticle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "modeldata/u_ZDXFile.h"
#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using test::kReleaseTime;

// Columns of 1, 2 and 3 m, rows and layers of 2 m.
TZDXFile unevenColumns() {
  TZDXFile header = test::uniformHeader(3, 4, 5);
  // Column faces therefore lie at x = 0, 1, 3 and 6 m.
  header.sizedx = {1.0f, 2.0f, 3.0f};
  return header;
}

TEST(tParticle, BoxDrawsXOnTheMillimetreLatticeWithoutTheUpperBound) {
  struct Case {
    const char* name;
    double xMin, xMax;
    std::set<double> expected;
  };
  // From [1.0, 1.003) only the three lattice points below the upper bound appear. Swapped bounds
  // give the same set, and a box of no width yields its single x.
  const Case cases[] = {
      {"three millimetres", 1.0, 1.003, {1.0, 1.001, 1.002}},
      {"reversed", 1.003, 1.0, {1.0, 1.001, 1.002}},
      {"no width", 2.5, 2.5, {2.5}},
  };
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  for (const Case& c : cases) {
    std::set<double> seen;
    for (std::uint64_t n = 0; n < 200; ++n) {
      const tParticle particle(tDetector{c.xMin, c.xMax, 1.0, 2.0, 1.0, 2.0}, false, header,
                               kReleaseTime, tRandomStream(5, n));
      seen.insert(particle.fPosMeter.x);
    }
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

TEST(tParticle, BoxMidPointIsTheExactCentreAndTheStartIsRecorded) {
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  const tParticle particle(tDetector{1.0, 2.0, 3.0, 4.5, 0.2, 0.4}, true, header, kReleaseTime,
                           tRandomStream(1, 1));
  // The z centre (0.2 + 0.4) / 2 rounds in double arithmetic, hence the trailing 4. On 2 m cells,
  // x 1.5, y 3.75 and z 0.3 fall in cell (0, 1, 0).
  EXPECT_EQ(particle.fPosMeter, (tPosMeter{1.5, 3.75, 0.30000000000000004}));
  EXPECT_EQ(particle.fOriginPosMeter, particle.fPosMeter);
  EXPECT_EQ(particle.fPosGrid, (tPosGrid{0, 1, 0}));
  EXPECT_EQ(particle.fOriginPosGrid, particle.fPosGrid);
  // Box releases carry loop index -1, whereas cell releases carry 0.
  EXPECT_EQ(particle.fLoopIdx, -1);
  EXPECT_TRUE(particle.fInModel);
  EXPECT_FALSE(particle.fMetTarget);
  EXPECT_EQ(particle.fStartTime, kReleaseTime);
  EXPECT_EQ(particle.fTimeUntilHit, kReleaseTime);
  EXPECT_TRUE(isUnset(particle.fAge));
  EXPECT_TRUE(isUnset(particle.fWDetector));
  EXPECT_TRUE(isUnset(particle.fRG_u));
  EXPECT_TRUE(isUnset(particle.frVar3));
  EXPECT_TRUE(isUnset(particle.fe_m));
  EXPECT_EQ(particle.fdt_sum, 0.0);
  EXPECT_EQ(particle.fTravelDistance, 0.0);
  EXPECT_FALSE(particle.fInObstacle);
  EXPECT_EQ(particle.fAge_m, 0.0);
  EXPECT_EQ(particle.fdt, -1.0);
  EXPECT_EQ(particle.fTargetPosGrid, kStoppedInDomain);
}

TEST(tParticle, BoxOutsideTheDomainIsMarkedButStaysInModel) {
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  const tParticle particle(tDetector{9.0, 9.0, 1.0, 1.0, 1.0, 1.0}, true, header, kReleaseTime,
                           tRandomStream(1, 1));
  // x = 9 m lies past the 8 m domain. The constructor marks the cell as outside but, unlike
  // calcGridFromMeters, leaves fInModel set.
  EXPECT_EQ(particle.fPosGrid, kOutsideDomain);
  EXPECT_TRUE(particle.fInModel);
}

TEST(tParticle, GridFromMetersFollowsTheRunningSumsOfTheWidths) {
  struct Case {
    const char* name;
    double x;
    tPosGrid expected;
  };
  const double beyond = std::nextafter(6.0, 7.0);
  // Faces belong to the lower column: x = 1 stays in column 0 and x = 3 in column 1. 6.0 is still
  // column 2, and anything past it, below zero or NaN is outside. y = z = 3 lie in row and layer
  // 1.
  const Case cases[] = {
      {"ground corner", 0.0, {0, 1, 1}},
      {"inside the first column", 0.5, {0, 1, 1}},
      {"face between columns 0 and 1", 1.0, {0, 1, 1}},
      {"just past that face", std::nextafter(1.0, 2.0), {1, 1, 1}},
      {"face between columns 1 and 2", 3.0, {1, 1, 1}},
      {"upper end of the domain", 6.0, {2, 1, 1}},
      {"a tiny amount beyond it", beyond, kOutsideDomain},
      {"below zero", -1e-12, kOutsideDomain},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), kOutsideDomain},
  };
  const TZDXFile header = unevenColumns();
  const tGridGeometry geometry(header);
  for (const Case& c : cases) {
    tParticle particle(0, 0, 0, true, header, kReleaseTime, tRandomStream(1, 1));
    particle.fPosMeter = {c.x, 3.0, 3.0};
    particle.calcGridFromMeters(header);
    EXPECT_EQ(particle.fPosGrid, c.expected) << c.name;
    EXPECT_EQ(particle.fInModel, !(c.expected == kOutsideDomain)) << c.name;
    // From whichever column locateNear starts, it must reach the same cell as the running-sum
    // lookup.
    for (std::int32_t near = 0; near < 3; ++near) {
      EXPECT_EQ(geometry.locateNear(particle.fPosMeter, {near, 1, 1}), c.expected) << c.name;
    }
  }
}

TEST(tParticle, CellConstructorPlacesInsideTheCellOrAtItsCentre) {
  const TZDXFile header = unevenColumns();
  // Cell (2, 1, 3) spans x 3..6, y 2..4 and z 6..8, so its centre is (4.5, 3, 7).
  const tParticle centre(2, 1, 3, true, header, kReleaseTime, tRandomStream(1, 1));
  EXPECT_EQ(centre.fPosMeter, (tPosMeter{4.5, 3.0, 7.0}));
  EXPECT_EQ(centre.fPosGrid, (tPosGrid{2, 1, 3}));
  EXPECT_EQ(centre.fOriginPosGrid, centre.fPosGrid);
  EXPECT_EQ(centre.fLoopIdx, 0);
  for (std::uint64_t n = 0; n < 100; ++n) {
    // Drawn positions stay in the half-open cell and, like box draws, on the millimetre lattice in
    // x.
    const tParticle drawn(2, 1, 3, false, header, kReleaseTime, tRandomStream(2, n));
    EXPECT_GE(drawn.fPosMeter.x, 3.0);
    EXPECT_LT(drawn.fPosMeter.x, 6.0);
    EXPECT_GE(drawn.fPosMeter.y, 2.0);
    EXPECT_LT(drawn.fPosMeter.y, 4.0);
    EXPECT_GE(drawn.fPosMeter.z, 6.0);
    EXPECT_LT(drawn.fPosMeter.z, 8.0);
    EXPECT_DOUBLE_EQ(drawn.fPosMeter.x * 1000.0, std::round(drawn.fPosMeter.x * 1000.0));
    EXPECT_EQ(drawn.fOriginPosMeter, drawn.fPosMeter);
  }
}

TEST(tParticle, MeanVelocityDividesByWholeSecondsOfTracedTime) {
  struct Case {
    std::int64_t millisecondsBack;
    double expected;
  };
  // With 50 m travelled, 20.7 s and 20 s both count as 20 whole seconds, giving 2.5 m/s. Under one
  // whole second the speed is 0 rather than a division by zero.
  const Case cases[] = {{20700, 2.5}, {20000, 2.5}, {999, 0.0}, {0, 0.0}};
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  for (const Case& c : cases) {
    tParticle particle(1, 1, 1, true, header, kReleaseTime, tRandomStream(1, 1));
    particle.fTravelDistance = 50.0;
    particle.fTimeUntilHit = platform::incMilliSecond(kReleaseTime, -c.millisecondsBack);
    EXPECT_DOUBLE_EQ(particle.getMeanVelocity(), c.expected) << c.millisecondsBack;
  }
}

}  // namespace
}  // namespace drovelin
