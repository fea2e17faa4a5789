#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "transport/TransportFixture.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {
namespace {

using test::CellValues;
using test::LoadedModel;

// A small street scene: a block of buildings, emitting ground around it, a wind across it
// with turbulence that grows with height.
CellValues streetScene(int i, int j, int k) {
  const bool building = i >= 5 && i <= 7 && j >= 5 && j <= 7 && k <= 2;
  if (building) return {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double object = k == 0 ? 11.0 : 0.0;
  return {object, 1.5 + 0.2 * k, 0.4, 0.05 * std::sin(i + j), 0.05 + 0.02 * k, 0.02};
}

void releaseInBox(LoadedModel& aModel, int aCount) {
  aModel.manager().releaseParticles(aCount, 0);
}

TEST(ParallelTracing, OneAndTwoThreadsGiveIdenticalEndStatesWithAFixedSeed) {
  LoadedModel model(test::uniformHeader(14, 14, 8), streetScene,
                    tDetector{14.0, 18.0, 6.0, 9.0, 3.0, 6.0});
  tParticleManager& manager = model.manager();
  releaseInBox(model, 600);
  const tParticleList released = manager.fParticleList;

  struct Run {
    tParticleList particles;
    std::int64_t arrivals, subSteps;
  };
  const auto runWith = [&](int aThreads) {
    manager.fParticleList = released;
    manager.fTotalParticlesInTarget = 0;
    manager.setThreadCount(aThreads);
    std::int64_t subSteps = 0;
    for (int interval = 0; interval < 2; ++interval) {
      subSteps += manager.traceParticlesParallel(0, 600, 2.0, std::nullopt);
    }
    return Run{manager.fParticleList, manager.fTotalParticlesInTarget, subSteps};
  };
  const Run one = runWith(1);
  const Run two = runWith(2);

  EXPECT_EQ(one.subSteps, two.subSteps);
  EXPECT_EQ(one.arrivals, two.arrivals);
  ASSERT_EQ(one.particles.size(), two.particles.size());
  for (std::size_t n = 0; n < one.particles.size(); ++n) {
    ASSERT_EQ(one.particles[n], two.particles[n]) << "particle " << n;
  }
  // The scene must exercise every outcome for the comparison to mean something.
  const auto count = [&](auto aPredicate) {
    return std::count_if(one.particles.begin(), one.particles.end(), aPredicate);
  };
  EXPECT_GT(one.arrivals, 0);
  EXPECT_EQ(count([](const tParticle& p) { return p.fMetTarget; }), one.arrivals);
  EXPECT_GT(count([](const tParticle& p) { return p.fInModel; }), 0);
}

// What a tracing counts while it runs, for following a run, matches what it did: every particle
// of the range, those still travelling after it, and every sub-step.
TEST(ParallelTracing, TheCounterSeesEveryParticleSurvivorAndSubStep) {
  LoadedModel model(test::uniformHeader(14, 14, 8), streetScene,
                    tDetector{14.0, 18.0, 6.0, 9.0, 3.0, 6.0});
  tParticleManager& manager = model.manager();
  releaseInBox(model, 1000);
  manager.setThreadCount(2);
  tTracingCounter counter;
  const std::int64_t subSteps =
      manager.traceParticlesParallel(100, 900, 5.0, false, nullptr, &counter);

  const tTracingCounts counts = counter.counts();
  EXPECT_EQ(counts.particles, 800);
  EXPECT_EQ(counts.subSteps, subSteps);
  const auto travelling =
      std::count_if(manager.fParticleList.begin() + 100, manager.fParticleList.begin() + 900,
                    [](const tParticle& p) { return p.fInModel && !p.fMetTarget; });
  EXPECT_EQ(counts.survivors, travelling);
  EXPECT_GT(counts.survivors, 0);
  EXPECT_LT(counts.survivors, 800);
}

TEST(ParallelTracing, EveryArrivalIsHandedOverOnceInListOrderUnderTwoThreads) {
  // Rising air over emitting cells everywhere: every particle arrives in its first sub-step.
  LoadedModel model(
      test::uniformHeader(8, 8, 6),
      [](int, int, int) { return CellValues{11.0, 0.0, 0.0, 0.5, 0.09, 0.09}; },
      tDetector{2.5, 13.5, 2.5, 13.5, 2.0, 9.5});
  // More particles than a group holds, so that several groups hand theirs over.
  constexpr int kParticles = 40000;
  releaseInBox(model, kParticles);
  tParticleManager& manager = model.manager();
  manager.setThreadCount(2);
  test::TouchdownLog log;
  manager.traceParticlesParallel(0, kParticles, 0.05, std::nullopt, &log);
  EXPECT_EQ(manager.fTotalParticlesInTarget, kParticles);
  ASSERT_EQ(log.fTouchdowns.size(), static_cast<std::size_t>(kParticles));
  for (std::int64_t n = 0; n < kParticles; ++n) {
    const tTouchdown& touchdown = log.fTouchdowns[static_cast<std::size_t>(n)];
    const tParticle& particle = manager.fParticleList[static_cast<std::size_t>(n)];
    ASSERT_EQ(touchdown.particle, n);
    EXPECT_TRUE(particle.fMetTarget);
    EXPECT_EQ(touchdown.cell, particle.fTargetPosGrid);
    EXPECT_EQ(touchdown.wTakeOff, particle.fWEmitter);
    EXPECT_EQ(touchdown.fluxRatio, std::abs(particle.fWDetector / particle.fWEmitter));
  }
}

}  // namespace
}  // namespace drovelin
