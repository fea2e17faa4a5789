#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/DateTime.h"
#include "transport/TransportFixture.h"
#include "transport/tGridGeometry.h"
#include "transport/tParticleStep.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {
namespace {

using test::CellValues;
using test::kReleaseTime;
using test::LoadedModel;

// 8 x 8 x 6 cells of 2 m: a domain of 16 x 16 x 12 m.
TZDXFile smallGrid() {
  return test::uniformHeader(8, 8, 6);
}

CellValues calmWith(double u, double v, double w) {
  return {0.0, u, v, w, 0.09, 0.1};
}

// Homogeneous calm turbulence (regular sub-step 0.01 s) with the given wind everywhere.
test::CellFunction uniformWind(double u, double v, double w) {
  return [=](int, int, int) { return calmWith(u, v, w); };
}

std::int64_t millisecondsTracedBack(const tParticle& aParticle) {
  return platform::toMilliseconds(aParticle.fStartTime) -
         platform::toMilliseconds(aParticle.fTimeUntilHit);
}

TEST(tParticleStep, BatchTagAndFinishedParticles) {
  struct Case {
    const char* name;
    std::int64_t particleTag;
    bool inBatch;
    void (*finish)(tParticle&);
    bool moves;
  };
  const auto moving = [](tParticle&) {};
  const Case cases[] = {
      {"another batch, tag honoured", 3, true, moving, false},
      {"another batch, tag ignored", 3, false, moving, true},
      {"this batch", 2, true, moving, true},
      {"reached the target", 2, true,
       [](tParticle& p) {
         p.fInModel = false;
         p.fMetTarget = true;
         p.fPosGrid = kStoppedInDomain;
       },
       false},
      {"left the domain", 2, false,
       [](tParticle& p) {
         p.fInModel = false;
         p.fPosGrid = kOutsideDomain;
       },
       false},
  };
  for (const Case& c : cases) {
    LoadedModel model(smallGrid(), uniformWind(1.0, 0.0, 0.0));
    const std::int64_t index = model.release({7.0, 7.0, 5.0});
    tParticle& particle = model.particle(index);
    particle.fLoopIdx = c.particleTag;
    particle.fdt_sum = 7.0;
    c.finish(particle);
    const tParticle before = particle;
    model.trace(index, 0.05, c.inBatch ? std::optional<std::int64_t>(2) : std::nullopt);
    EXPECT_EQ(particle.fAge >= 0.0, c.moves) << c.name;
    if (!c.moves) {
      tParticle expected = before;
      // A call on a particle of this batch restarts its interval even when it cannot move.
      if (!c.inBatch || c.particleTag == 2) expected.fdt_sum = 0.0;
      EXPECT_EQ(particle, expected) << c.name;
    }
  }
}

TEST(tParticleStep, IntervalEndsWithinToleranceAfterAShortLastSubStep) {
  struct Case {
    const char* name;
    double dt_3d;
    std::int64_t subSteps;
    double lastSubStep;
  };
  const Case cases[] = {
      {"no time to trace", 1e-8, 0, -1.0},
      {"shorter than a regular sub-step", 0.005, 1, 0.005},
      {"five regular sub-steps and a remainder", 0.05005, 6, 0.00005},
      {"remainder above the shortest sub-step", 0.0203, 3, 0.0003},
  };
  for (const Case& c : cases) {
    LoadedModel model(smallGrid(), test::calmTurbulence);
    const std::int64_t index = model.release({7.0, 7.0, 5.0});
    EXPECT_EQ(model.trace(index, c.dt_3d), c.subSteps) << c.name;
    const tParticle& particle = model.particle(index);
    EXPECT_NEAR(particle.fdt, c.lastSubStep, 1e-8) << c.name;
    if (c.subSteps > 0) {
      EXPECT_NEAR(particle.fdt_sum, c.dt_3d, 1e-8) << c.name;
      EXPECT_DOUBLE_EQ(particle.fAge, particle.fdt_sum) << c.name;
    } else {
      EXPECT_TRUE(isUnset(particle.fAge)) << c.name;
    }
  }
}

// A field without turbulent energy but with dissipation gives a Lagrangian time scale near
// 1e-21 s; the last sub-step of a call must still take the whole remaining time.
TEST(tParticleStep, IntervalEndsInZeroEnergyTurbulence) {
  LoadedModel model(smallGrid(), [](int, int, int) { return CellValues{0, 0, 0, 0, 0.0, 0.1}; });
  const std::int64_t index = model.release({7.0, 7.0, 5.0});
  EXPECT_EQ(model.trace(index, 0.00015), 1);
  EXPECT_DOUBLE_EQ(model.particle(index).fdt, 0.00015);
}

TEST(tParticleStep, FirstSubStepDrawsAStartVelocityWithoutLangevinUpdate) {
  LoadedModel model(smallGrid(), uniformWind(1.0, -0.5, 0.2));
  const std::int64_t index = model.release({7.0, 7.0, 5.0});
  const tParticle start = model.particle(index);
  const tFieldSample sample = model.manager().step().sample(start.fPosGrid, start.fPosMeter);
  ASSERT_EQ(model.trace(index, 0.005), 1);
  const tParticle& p = model.particle(index);
  const double scale = std::sqrt(2.0 / 3.0 * sample.e + 1e-20) * 0.1;
  EXPECT_DOUBLE_EQ(p.frVar1, scale * p.fRG_u);
  EXPECT_DOUBLE_EQ(p.frVar2, scale * p.fRG_v);
  EXPECT_DOUBLE_EQ(p.frVar3, scale * p.fRG_w);
  for (float deviate : {p.fRG_u, p.fRG_v, p.fRG_w}) {
    EXPECT_GT(deviate, -5.0f);
    EXPECT_LT(deviate, 5.0f);
  }
  EXPECT_EQ(p.fAge, 0.005);
  EXPECT_EQ(p.fAge_m, 0.0);
  EXPECT_EQ(p.fe_m, sample.e);
  EXPECT_DOUBLE_EQ(p.fPosMeter.x, start.fPosMeter.x - (sample.u + p.frVar1) * 0.005);
  EXPECT_DOUBLE_EQ(p.fPosMeter.y, start.fPosMeter.y - (sample.v + p.frVar2) * 0.005);
  EXPECT_DOUBLE_EQ(p.fPosMeter.z, start.fPosMeter.z - (sample.w + p.frVar3) * 0.005);
  EXPECT_NEAR(p.fTravelDistance,
              std::hypot(p.fPosMeter.x - start.fPosMeter.x, p.fPosMeter.y - start.fPosMeter.y,
                         p.fPosMeter.z - start.fPosMeter.z),
              1e-15);
  EXPECT_EQ(millisecondsTracedBack(p), 5);
}

TEST(tParticleStep, SubStepAtMostDoublesThePreviousOneAcrossCalls) {
  LoadedModel model(smallGrid(), test::calmTurbulence);
  const std::int64_t index = model.release({7.0, 7.0, 5.0});
  ASSERT_EQ(model.trace(index, 0.001), 1);
  // Regular sub-steps are 0.01 s; the first of the next call is held to 0.002 s, and the
  // remaining 0.0005 s follow in a second one.
  EXPECT_EQ(model.trace(index, 0.0025), 2);
  const tParticle& p = model.particle(index);
  EXPECT_NEAR(p.fAge_m, 0.001 + 0.002, 1e-15);
  EXPECT_NEAR(p.fdt, 0.0005, 1e-15);
  EXPECT_NEAR(p.fAge, 0.0035, 1e-15);
}

// The Langevin update's factors over a sub-step of 0.1 s with A = 0.3 m²/s³: the energy rate is
// limited so that the energy falls at most to 0 within the sub-step, and an energy of 0 is
// regularised so that nothing divides by it. Up to dt = T_L = 4e / (3A) the relaxation is the
// explicit -dt / T_L and the forcing sqrt(A dt); beyond it they are the exact decay
// exp(-dt / T_L) - 1 and sqrt(sigma² (1 - exp(-2 dt / T_L))), sigma² = 2e/3, so that a time
// scale far below the sub-step leaves a velocity of the local sigma instead of an explosion.
struct LangevinCase {
  const char* name;
  double e;
  double dedt;
  double energyRate;
  double energy;
  double relaxation;
  double forcing;
};

class LangevinFactors : public testing::TestWithParam<LangevinCase> {};

TEST_P(LangevinFactors, LimitTheEnergyRateRegulariseNoEnergyAndDecayExactlyPastTheTimeScale) {
  const LangevinCase c = GetParam();
  constexpr double kDt = 0.1;
  constexpr double kA = 0.3;
  constexpr double kRegulariser = 1e-20;
  const tLangevinFactors f = tParticleStep::langevinFactors(kDt, kA, c.e, c.dedt, kRegulariser);
  EXPECT_DOUBLE_EQ(f.energyRate, c.energyRate);
  EXPECT_DOUBLE_EQ(f.energy, c.energy);
  EXPECT_NEAR(f.relaxation, c.relaxation, 1e-12);
  EXPECT_NEAR(f.forcing, c.forcing, 1e-6 * c.forcing);
  EXPECT_EQ(f.dt, kDt);
}

// sqrt(A dt) = sqrt(0.03); T_L = 0.8 s at e = 0.6, 0.133 s at e = 0.03 and 0.0667 s at
// e = 0.015 (dt / T_L = 1.5).
const double kExplicitForcing = std::sqrt(0.03);
const double kExactForcingAt0015 = std::sqrt(0.01 * (1.0 - std::exp(-3.0)));
const double kExactForcingOfNoEnergy = std::sqrt((2.0 / 3.0) * 1e-20 + 0.5e-20);

INSTANTIATE_TEST_SUITE_P(
    tParticleStep, LangevinFactors,
    testing::Values(LangevinCase{"Steady", 0.6, 0.0, 0.0, 0.6, -0.0375, kExplicitForcing},
                    LangevinCase{"Rising", 0.6, 1.2, 2.0, 0.6, -0.0375, kExplicitForcing},
                    LangevinCase{"FallingToHalf", 0.6, -3.0, -5.0, 0.6, -0.0375, kExplicitForcing},
                    LangevinCase{"FallingBelowZeroIsHeldAtZero", 0.6, -12.0, -10.0, 0.6, -0.0375,
                                 kExplicitForcing},
                    LangevinCase{"SubStepOfThreeQuartersOfTheTimeScale", 0.03, 0.0, 0.0, 0.03,
                                 -0.75, kExplicitForcing},
                    LangevinCase{"SubStepBeyondTheTimeScale", 0.015, 0.0, 0.0, 0.015,
                                 std::exp(-1.5) - 1.0, kExactForcingAt0015},
                    LangevinCase{"NoEnergy", 0.0, 0.0, 0.0, 1e-20, -1.0, kExactForcingOfNoEnergy}),
    [](const testing::TestParamInfo<LangevinCase>& aInfo) {
      return std::string(aInfo.param.name);
    });

// Still air whose Lagrangian time scale T_L = 4e / (3 C0 eps) lies far below the shortest
// sub-step of 0.0002 s: the explicit relaxation used to multiply the velocity by |1 - dt / T_L|
// at every sub-step, and particles took off at 1e5 m/s and more. Whatever the time scale, the
// subgrid velocity and every take-off must stay within a few sigma = sqrt(2e/3), for both
// estimators, from a start just above the ground.
struct StillAirCase {
  const char* name;
  double tke;
  double dissipation;
};

TEST(tParticleStep, VelocitiesStayWithinAFewSigmaWhateverTheTimeScale) {
  const StillAirCase cases[] = {{"time scale of 0.4 s", 0.09, 0.1},
                                {"time scale of 4e-5 s", 1e-6, 0.01},
                                {"time scale of 4e-11 s", 1e-12, 0.01},
                                {"time scale of 4e-5 s in weak dissipation", 1e-9, 1e-5}};
  for (const tEstimator estimator : kEstimators) {
    for (const StillAirCase& c : cases) {
      const std::string label = std::string(nameOf(estimator)) + ", " + c.name;
      LoadedModel model(smallGrid(), [&c](int, int, int) {
        return CellValues{0, 0, 0, 0, c.tke, c.dissipation};
      });
      model.manager().setEstimator({estimator});
      model.manager().loadResolvedFields();
      const double bound = 6.0 * std::sqrt(2.0 / 3.0 * c.tke);
      double fastest = 0.0;
      for (int n = 0; n < 10; ++n) {
        const std::int64_t index = model.release({7.0 + 0.1 * n, 7.0, 0.0005});
        for (int call = 0; call < 5; ++call) {
          model.trace(index, 0.05);
          const tParticle& p = model.particle(index);
          fastest = std::max({fastest, std::abs(p.frVar1), std::abs(p.frVar2), std::abs(p.frVar3)});
        }
      }
      EXPECT_LE(fastest, bound) << label;
      for (const tTouchdown& touchdown : model.touchdowns.fTouchdowns) {
        EXPECT_LE(std::abs(touchdown.wTakeOff), bound) << label;
      }
    }
  }
}

TEST(tParticleStep, SamplingCases) {
  // Wind u of 10 per layer above the ground layer's 2, a weaker u in cell (2, 2, 2) and
  // obstacles around cell (5, 5, 3) on every side.
  const auto fields = [](int i, int j, int k) {
    CellValues cell = calmWith(k == 0 ? 2.0 : 10.0 * k, 0.0, 0.0);
    if (i == 2 && j == 2 && k == 2) cell.u = 1.0;
    const bool aroundCell553 = std::abs(i - 5) <= 1 && std::abs(j - 5) <= 1 &&
                               std::abs(k - 3) <= 1 && !(i == 5 && j == 5 && k == 3);
    if (aroundCell553) cell = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    if (i == 5 && j == 5 && k == 3) cell = {0.0, 4.0, 3.0, 2.0, 0.5, 0.25};
    if (i == 0 && j == 4 && k == 2) cell.u = -6.0;
    return cell;
  };
  LoadedModel model(smallGrid(), fields);
  const tParticleManager& m = model.manager();
  // Closed forms of the inverse-distance weights on a 2 m grid for a particle on the
  // horizontal mid-point: an own-cell weight, then four side and four corner neighbours.
  const double side = 1.0 / 2.0, corner = 1.0 / std::sqrt(8.0), diagonal = 1.0 / std::sqrt(12.0);
  const double onMidPointU =
      (1e5 * 1.0 + (4 * side + 4 * corner) * 20.0 + (side + 4 * corner + 4 * diagonal) * 30.0 +
       (side + 4 * corner + 4 * diagonal) * 10.0) /
      (1e5 + 6 * side + 12 * corner + 8 * diagonal);
  const auto layer = [](double dz) {
    return 1.0 / dz + 4.0 / std::sqrt(4.0 + dz * dz) + 4.0 / std::sqrt(8.0 + dz * dz);
  };
  const double upperHalfU = (layer(0.5) * 2.0 + layer(1.5) * 10.0) / (layer(0.5) + layer(1.5));
  struct Case {
    const char* name;
    tPosMeter position;
    double expectedU;
  };
  const Case cases[] = {
      {"on the own mid-point, distance floor", {5.0, 5.0, 5.0}, onMidPointU},
      {"border column takes its own cell", {0.5, 9.0, 5.5}, -6.0},
      {"log law in the lowest half layer", {7.0, 7.0, 0.5}, 2.0 * std::log(50.0) / std::log(100.0)},
      {"log law below the roughness length",
       {7.0, 7.0, 0.005},
       2.0 * std::log(0.5) / std::log(100.0)},
      {"upper half of the lowest layer", {7.0, 7.0, 1.5}, upperHalfU},
  };
  for (const Case& c : cases) {
    const tPosGrid cell = m.geometry().locate(c.position);
    // The fields are single precision, and so are the weights.
    EXPECT_NEAR(m.step().sample(cell, c.position).u, c.expectedU, 2e-6 * std::abs(c.expectedU))
        << c.name;
  }
  EXPECT_EQ(m.calc_Distance({5.0, 5.0, 5.0}, 2, 2, 2), 1e-5);

  // With every neighbour an obstacle the own cell's values come through unchanged.
  const tFieldSample alone = m.step().sample({5, 5, 3}, {10.3, 11.6, 6.2});
  EXPECT_DOUBLE_EQ(alone.u, 4.0);
  EXPECT_DOUBLE_EQ(alone.v, 3.0);
  EXPECT_DOUBLE_EQ(alone.w, 2.0);
  EXPECT_DOUBLE_EQ(alone.e, 0.5);
  EXPECT_DOUBLE_EQ(alone.eps, 0.25);
}

struct SubgridFractionCase {
  const char* name;
  std::int32_t k;
  double z;
  double expected;
};

void expectSubgridFractions(LoadedModel& aModel,
                            std::initializer_list<SubgridFractionCase> aCases) {
  for (const SubgridFractionCase& c : aCases) {
    const double fs = aModel.manager().step().subgridFraction(c.k, c.z);
    EXPECT_NEAR(fs, c.expected, 1e-7) << c.name;
    EXPECT_GE(fs, 0.0) << c.name;
    EXPECT_LE(fs, 1.0) << c.name;
  }
}

TEST(tParticleStep, VerticalProfilesServeWholeLayersAndHoldAboveTheTopMidPoint) {
  // u alternates in sign by column with amplitude k / 2, so the variance of u at level k is
  // k^2 / 4; v and w are 0 and the mean TKE is 0.09 everywhere (Es = 0.06).
  LoadedModel model(smallGrid(), [](int i, int, int k) {
    return calmWith(i % 2 == 0 ? 0.5 * k : -0.5 * k, 0.0, 0.0);
  });
  const auto fraction = [](double aVarianceU) { return 0.06 / (aVarianceU / 3.0 + 0.06); };
  expectSubgridFractions(
      model, {
                 {"lowest layer scales layer 1 from the ground", 0, 1.0, fraction(0.25)},
                 {"on a mid-point", 2, 5.0, fraction(1.0)},
                 {"below a mid-point, extended downward", 2, 4.0, fraction(1.0 - 0.5 * 1.25)},
                 {"top layer holds its own variance", 5, 11.5, fraction(6.25)},
                 {"top face", 5, 12.0, fraction(6.25)},
             });
}

TEST(tParticleStep, VerticalVarianceFollowsTheLayerFacesAndTheEnergyTheMidPoints) {
  // w alternates in sign by column with amplitude k + 1, so the mean of w² at level k is
  // (k + 1)², and belongs to the layer's top face; the mean TKE of level k is 0.1 (k + 1), at its
  // mid-point; u and v are 0. Layers are 2 m thick.
  LoadedModel model(smallGrid(), [](int i, int, int k) {
    CellValues cell = calmWith(0.0, 0.0, i % 2 == 0 ? k + 1.0 : -(k + 1.0));
    cell.tke = 0.1 * (k + 1);
    return cell;
  });
  const auto fraction = [](double aVarianceW, double aTKE) {
    return (2.0 / 3.0 * aTKE) / (aVarianceW / 3.0 + 2.0 / 3.0 * aTKE);
  };
  expectSubgridFractions(
      model, {
                 {"lowest layer: w from 0 at the ground, its own TKE", 0, 1.0, fraction(0.5, 0.1)},
                 {"between the faces, on the mid-point", 2, 5.0, fraction(6.5, 0.3)},
                 {"below the mid-point, TKE extended downward", 2, 4.5, fraction(5.25, 0.275)},
                 {"top layer: w between its faces, its own TKE", 5, 11.5, fraction(33.25, 0.6)},
             });
}

TEST(tParticleStep, GroundStartsAndMovesBelowTheGroundUseTheMinimumHeight) {
  struct Case {
    const char* name;
    double startZ;
    double w;
  };
  const Case cases[] = {
      {"start on the ground", 0.0, 0.0},
      {"pushed below the ground", 0.5, 100.0},
  };
  for (const Case& c : cases) {
    LoadedModel model(smallGrid(), uniformWind(2.0, 0.0, c.w));
    const std::int64_t index = model.release({7.0, 7.0, c.startZ});
    ASSERT_EQ(model.trace(index, 0.01), 1) << c.name;
    const tParticle& p = model.particle(index);
    EXPECT_TRUE(p.fInModel) << c.name;
    EXPECT_EQ(p.fPosGrid.k, 0) << c.name;
    EXPECT_TRUE(std::isfinite(p.fPosMeter.x)) << c.name;
    // The subgrid velocity stays the start draw: nothing reflects it.
    EXPECT_DOUBLE_EQ(p.frVar3, std::sqrt(2.0 / 3.0 * p.fe_m + 1e-20) * p.fRG_w * 0.1) << c.name;
  }
  // From the ground the particle samples the log law at 0.0001 m: u = 2 ln(0.01) / ln(100).
  LoadedModel model(smallGrid(), uniformWind(2.0, 0.0, 0.0));
  const std::int64_t index = model.release({7.0, 7.0, 0.0});
  model.trace(index, 0.01);
  const tParticle& p = model.particle(index);
  EXPECT_NEAR((7.0 - p.fPosMeter.x) / p.fdt - p.frVar1, -2.0, 1e-9);

  LoadedModel pushed(smallGrid(), uniformWind(2.0, 0.0, 100.0));
  const std::int64_t below = pushed.release({7.0, 7.0, 0.5});
  pushed.trace(below, 0.01);
  EXPECT_EQ(pushed.particle(below).fPosMeter.z, 0.0001);
}

TEST(tParticleStep, LeavingTheDomainThroughEachSide) {
  struct Case {
    const char* name;
    tPosMeter start;
    double u, v, w;
  };
  const Case cases[] = {
      {"low x", {0.5, 8.0, 5.0}, 500.0, 0.0, 0.0}, {"high x", {15.5, 8.0, 5.0}, -500.0, 0.0, 0.0},
      {"low y", {8.0, 0.5, 5.0}, 0.0, 500.0, 0.0}, {"high y", {8.0, 15.5, 5.0}, 0.0, -500.0, 0.0},
      {"top", {8.0, 8.0, 11.5}, 0.0, 0.0, -500.0},
  };
  for (const Case& c : cases) {
    LoadedModel model(smallGrid(), uniformWind(c.u, c.v, c.w));
    const std::int64_t index = model.release(c.start);
    EXPECT_EQ(model.trace(index, 0.01), 1) << c.name;
    const tParticle& p = model.particle(index);
    EXPECT_EQ(p.fPosGrid, kOutsideDomain) << c.name;
    EXPECT_FALSE(p.fInModel) << c.name;
    EXPECT_FALSE(p.fMetTarget) << c.name;
    EXPECT_EQ(p.fTimeUntilHit, kReleaseTime) << c.name;
    EXPECT_EQ(model.manager().fTotalParticlesInTarget, 0) << c.name;
    if (c.w != 0.0) {
      EXPECT_EQ(p.fWDetector, c.w + p.frVar3) << c.name;
    }
  }
}

// An arrival is the specified estimator's one touchdown: where and when the particle arrived,
// weighed |wDetector / wTakeOff| and 1 / |wTakeOff|.
TEST(tParticleStep, EmitterCellsAbsorbOnlyWithEnoughVerticalVelocity) {
  struct Case {
    const char* name;
    double w, tke;
    bool absorbed;
  };
  const Case cases[] = {
      {"rising air", 0.5, 0.09, true},
      {"still air with almost no turbulence", 0.0, 1e-8, false},
  };
  for (const Case& c : cases) {
    LoadedModel model(smallGrid(),
                      [&](int, int, int) { return CellValues{11.0, 0.0, 0.0, c.w, c.tke, c.tke}; });
    const std::int64_t index = model.release({7.0, 7.0, 3.0});
    model.trace(index, 0.05);
    const tParticle& p = model.particle(index);
    EXPECT_EQ(p.fMetTarget, c.absorbed) << c.name;
    EXPECT_EQ(p.fInModel, !c.absorbed) << c.name;
    EXPECT_EQ(model.manager().fTotalParticlesInTarget, c.absorbed ? 1 : 0) << c.name;
    if (c.absorbed) {
      EXPECT_EQ(p.fPosGrid, kStoppedInDomain) << c.name;
      EXPECT_EQ(p.fTargetPosGrid, (tPosGrid{3, 3, 1})) << c.name;
      EXPECT_EQ(p.fTargetPosMeter, p.fPosMeter) << c.name;
      EXPECT_NEAR(p.fWEmitter, 0.5 + p.frVar3, 1e-12) << c.name;
      EXPECT_GT(std::abs(p.fWEmitter), 0.001) << c.name;
      EXPECT_EQ(p.fWDetector, p.fWEmitter) << c.name;
      EXPECT_EQ(p.fTimeUntilHit, kReleaseTime) << c.name;
      ASSERT_EQ(model.touchdowns.fTouchdowns.size(), 1u) << c.name;
      const tTouchdown& arrival = model.touchdowns.fTouchdowns.front();
      EXPECT_EQ(arrival.particle, index) << c.name;
      EXPECT_EQ(arrival.cell, p.fTargetPosGrid) << c.name;
      EXPECT_EQ(arrival.point, p.fTargetPosMeter) << c.name;
      EXPECT_EQ(arrival.wTakeOff, p.fWEmitter) << c.name;
      EXPECT_EQ(arrival.timeUntilHit, p.fTimeUntilHit) << c.name;
      EXPECT_EQ(arrival.fluxRatio, 1.0) << c.name;
      EXPECT_EQ(arrival.inverseTakeOff, 1.0 / std::abs(p.fWEmitter)) << c.name;
    } else {
      EXPECT_EQ(p.fPosGrid, (tPosGrid{3, 3, 1})) << c.name;
      EXPECT_TRUE(isUnset(p.fWDetector)) << c.name;
      EXPECT_TRUE(isUnset(p.fWEmitter)) << c.name;
      EXPECT_NEAR(static_cast<double>(millisecondsTracedBack(p)), 50.0, 3.0) << c.name;
      EXPECT_TRUE(model.touchdowns.fTouchdowns.empty()) << c.name;
    }
  }
}

TEST(tParticleStep, DetectorVelocityIsRecordedOnceAtTheFirstVerticalMotion) {
  LoadedModel model(smallGrid(), uniformWind(0.0, 0.0, 0.3));
  const std::int64_t index = model.release({7.0, 7.0, 5.0});
  model.trace(index, 0.005);
  const tParticle first = model.particle(index);
  const double sampledW = model.manager().step().sample({3, 3, 2}, {7.0, 7.0, 5.0}).w;
  EXPECT_EQ(first.fWDetector, sampledW + first.frVar3);
  model.trace(index, 0.2);
  const tParticle& later = model.particle(index);
  EXPECT_NE(later.frVar3, first.frVar3);
  EXPECT_EQ(later.fWDetector, first.fWDetector);
}

TEST(tParticleStep, ObstaclesStopParticlesWithoutATarget) {
  struct Case {
    const char* name;
    tPosMeter start;
    double u;
  };
  const Case cases[] = {
      {"carried into an obstacle", {9.9, 7.0, 5.0}, -50.0},
      {"released inside an obstacle", {11.0, 7.0, 5.0}, 0.0},
  };
  for (const Case& c : cases) {
    // Every column from x = 10 m on is a wall.
    LoadedModel model(smallGrid(), [&](int i, int, int) {
      return i >= 5 ? CellValues{1.0, 0, 0, 0, 0, 0} : calmWith(c.u, 0.0, 0.0);
    });
    const std::int64_t index = model.release(c.start);
    EXPECT_EQ(model.trace(index, 0.01), 1) << c.name;
    const tParticle& p = model.particle(index);
    EXPECT_EQ(p.fPosGrid, kStoppedInDomain) << c.name;
    EXPECT_FALSE(p.fInModel) << c.name;
    EXPECT_FALSE(p.fMetTarget) << c.name;
    EXPECT_TRUE(isUnset(p.fWEmitter)) << c.name;
    EXPECT_EQ(model.manager().fTotalParticlesInTarget, 0) << c.name;
  }
}

TEST(tParticleStep, AnIndexOutsideTheListIsRejected) {
  LoadedModel model(smallGrid(), test::calmTurbulence);
  model.release({7.0, 7.0, 5.0});
  EXPECT_THROW(model.manager().traceParticlesParallel(0, 2, 0.01, std::nullopt), std::out_of_range);
}

TEST(tParticleStep, GridsTheStepCannotTraceAreRejectedWithTheReason) {
  struct Case {
    const char* name;
    void (*change)(TZDXFile&);
    const char* reason;
  };
  const Case cases[] = {
      {"three layers",
       [](TZDXFile& h) {
         h.GridsK = 3;
         h.sizedz.resize(3);
       },
       "3 layers"},
      {"two columns",
       [](TZDXFile& h) {
         h.GridsI = 2;
         h.sizedx.resize(2);
       },
       "2 columns"},
      {"two rows",
       [](TZDXFile& h) {
         h.GridsJ = 2;
         h.sizedy.resize(2);
       },
       "2 rows"},
      {"lowest layer of 0.02 m", [](TZDXFile& h) { h.sizedz[0] = 0.02f; }, "0.02 m"},
      {"widths missing", [](TZDXFile& h) { h.sizedy.pop_back(); },
       "declares 5 rows but lists 4 widths"},
      {"zero width", [](TZDXFile& h) { h.sizedx[2] = 0.0f; }, "column 2 is 0 m wide"},
  };
  for (const Case& c : cases) {
    TZDXFile header = test::uniformHeader(5, 5, 5);
    c.change(header);
    try {
      tParticleStep::checkGridTraceable(tGridGeometry(header));
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
  EXPECT_NO_THROW(tParticleStep::checkGridTraceable(tGridGeometry(test::uniformHeader(3, 3, 4))));
}

TEST(CellClassification, CodesOfTheCellAndOfTheDetector) {
  const auto fields = [](int i, int j, int k) {
    CellValues cell = test::calmTurbulence(i, j, k);
    if (j == 1) cell.object = 1.0;
    if (j == 2) cell.object = 11.0;
    if (j == 3) cell.object = 5.0;
    return cell;
  };
  struct Case {
    const char* name;
    tPosMeter position;
    bool metTarget;
    std::uint8_t emitterCode, detectorCode;
    bool obstacle;
  };
  const Case cases[] = {
      {"free air", {7.0, 1.0, 5.0}, false, kCellFreeAir, kCellFreeAir, false},
      {"obstacle", {7.0, 3.0, 5.0}, false, kCellObstacle, kCellObstacle, true},
      {"emitter", {7.0, 5.0, 5.0}, false, kCellEmitter, kCellOther, false},
      {"other content", {7.0, 7.0, 5.0}, false, kCellOther, kCellOther, false},
      {"emitter code in the top layer", {7.0, 5.0, 11.0}, false, kCellOther, kCellOther, false},
      {"detector, bounds included", {6.0, 1.0, 5.0}, false, kCellFreeAir, kCellInDetector, false},
      {"detector after the target", {6.0, 1.0, 5.0}, true, kCellFreeAir, kCellFreeAir, false},
  };
  LoadedModel model(smallGrid(), fields, tDetector{6.0, 6.5, 0.0, 1.0, 4.0, 5.0});
  const tParticleManager& m = model.manager();
  for (const Case& c : cases) {
    const std::int64_t index = model.release(c.position);
    tParticle& p = model.particle(index);
    p.fMetTarget = c.metTarget;
    EXPECT_EQ(m.CheckEmitter(p), c.emitterCode) << c.name;
    EXPECT_EQ(m.checkDetector(p), c.detectorCode) << c.name;
    EXPECT_EQ(m.CheckObstacle(p), c.obstacle) << c.name;
    EXPECT_EQ(p.fInObstacle, c.obstacle) << c.name;
  }
  const std::int64_t outside = model.release({7.0, 7.0, 5.0});
  model.particle(outside).fPosMeter.z = 12.5;
  EXPECT_FALSE(m.CheckObstacle(model.particle(outside)));
  EXPECT_EQ(model.particle(outside).fPosGrid, kOutsideDomain);
  EXPECT_FALSE(model.particle(outside).fInModel);
}

TEST(RandGauss, StaysWithinTheLimitAroundOne) {
  tRandomStream random(4, 4);
  double sum = 0.0, squares = 0.0;
  constexpr int kDraws = 20000;
  for (int n = 0; n < kDraws; ++n) {
    const double value = tParticleManager::randGauss(1.5, random);
    ASSERT_LE(std::abs(value - 1.0), 1.5);
    sum += value;
    squares += (value - 1.0) * (value - 1.0);
  }
  EXPECT_NEAR(sum / kDraws, 1.0, 0.03);
  // The variance of a standard normal truncated at 1.5 standard deviations.
  EXPECT_NEAR(squares / kDraws, 0.5515, 0.03);
}

}  // namespace
}  // namespace drovelin
