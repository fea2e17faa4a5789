/*
 * Tests of tParticleManager on uniform grids from the transport fixture: its state after
 * construction, the count of particles still in the model, the capped smallest cell size, the
 * time-step bound, the refusal to trace before fields are loaded, the thread count and the
 * per-particle random streams. Each test builds its own header and manager, and adds particles
 * straight to fParticleList with streams from particleRandomStream.
 */
#include "transport/u_tParticleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "modeldata/u_ZDXFile.h"
#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using test::kReleaseTime;

TEST(tParticleManager, ConstructionZeroesTheFootprintArraysAndLeavesTheListEmpty) {
  const TZDXFile header = test::uniformHeader(5, 4, 6);
  const tDetector box{1.0, 2.0, 1.0, 2.0, 0.5, 1.5};
  // The test expects fdt_min_part to be twice the third argument (0.0002 from 0.0001) and
  // fMinHeight to be that argument itself.
  const tParticleManager manager(box, header, 0.0001, 2000000);
  const tFootprintSums& f = manager.footprint();
  EXPECT_EQ(f.CurrPosIJK, t3DArray<std::int32_t>(5, 4, 6));
  // The five column arrays have one layer (5 x 4 x 1), while CurrPosIJK spans the full 5 x 4 x 6
  // grid.
  for (const t3DArrayDouble* columns : {&f.SourceStrengthIJ, &f.ratioDetEmitterIJ, &f.ddw_EmitterIJ,
                                        &f.FlxFootprintIJ, &f.ConFootprintIJ}) {
    EXPECT_EQ(*columns, t3DArrayDouble(5, 4, 1));
  }
  EXPECT_EQ(f.emitterCells.gridsI(), 5);
  EXPECT_EQ(f.emitterCells.gridsJ(), 4);
  EXPECT_EQ(f.emitterCells.gridsK(), 6);
  EXPECT_TRUE(f.emitterCells.reachedCells().empty());
  EXPECT_TRUE(manager.fParticleList.empty());
  EXPECT_EQ(manager.fTotalParticlesInTarget, 0);
  EXPECT_EQ(manager.fTotalEmittedParticles, 0);
  EXPECT_EQ(manager.fPartToTrace, 2000000);
  EXPECT_EQ(manager.fdt_min_part, 0.0002);
  EXPECT_EQ(manager.fMinHeight, 0.0001);
  EXPECT_EQ(manager.fDetector.zMax, 1.5);
  // Equal addresses show the manager refers to the caller's header rather than holding a copy, so
  // the header must outlive the manager.
  EXPECT_EQ(&manager.fCurrZDXFile, &header);
}

TEST(tParticleManager, CountsOnlyParticlesStillInTheModel) {
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  tParticleManager manager({}, header, 0.0001, 1);
  EXPECT_EQ(manager.getNumberOfParticlesInModel(), 0);
  for (int n = 0; n < 4; ++n) {
    manager.fParticleList.emplace_back(1, 1, 1, true, header, kReleaseTime,
                                       manager.particleRandomStream(n));
  }
  // Particle 0 also has fMetTarget set; clearing fInModel alone decides the count, so 4 minus
  // particles 0 and 2 leaves 2.
  manager.fParticleList[0].fInModel = false;  // reached the target
  manager.fParticleList[0].fMetTarget = true;
  manager.fParticleList[2].fInModel = false;  // left the domain
  EXPECT_EQ(manager.getNumberOfParticlesInModel(), 2);
}

TEST(tParticleManager, SmallestCellSizeIsCappedAt999) {
  TZDXFile header = test::uniformHeader(2, 2, 2);
  // Along x the smallest width is 1.0; along y both widths reach the cap, so 999; the empty z list
  // yields the cap 999 as well.
  header.sizedx = {2.0f, 1.0f};
  header.sizedy = {1000.0f, 999.0f};
  header.sizedz = {};
  EXPECT_EQ(tParticleManager::getSmallestCellSize(header), (tPosMeter{1.0, 999.0, 999.0}));
}

TEST(tParticleManager, TimeStepBoundTakesTheQuickestCrossing) {
  struct Case {
    const char* name;
    tDetector box;
    double u, v, w;
    double expected;
  };
  // The bound is the smallest of each cell size or box extent over the absolute speed: -8 gives
  // 2/8 = 0.25, -5 gives 2/5 = 0.4, and a 0.5 m box at u = 2 gives 0.25.
  const Case cases[] = {
      // Cells of 2 m: crossing times 2/4, 2/2, 2/1.
      {"cell along x", {0, 10, 0, 10, 0, 10}, 4.0, 2.0, 1.0, 0.5},
      {"cell along z", {0, 10, 0, 10, 0, 10}, 1.0, 1.0, -8.0, 0.25},
      {"cell along y", {0, 10, 0, 10, 0, 10}, 1.0, -5.0, 2.0, 0.4},
      {"box narrower than a cell along x", {0, 0.5, 0, 10, 0, 10}, 2.0, 1.0, 1.0, 0.25},
  };
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  for (const Case& c : cases) {
    const tParticleManager manager(c.box, header, 0.0001, 1);
    EXPECT_DOUBLE_EQ(manager.calc_dt_3d(c.u, c.v, c.w, header), c.expected) << c.name;
  }
}

TEST(tParticleManager, ParticlesCannotMoveBeforeTheFieldsAreLoaded) {
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  tParticleManager manager({}, header, 0.0001, 1);
  manager.fParticleList.emplace_back(1, 1, 1, true, header, kReleaseTime,
                                     manager.particleRandomStream(0));
  const tParticle before = manager.fParticleList[0];
  // Tracing with no fields throws std::logic_error, and the particle must stay exactly as it was
  // before the call.
  EXPECT_THROW(manager.traceParticlesParallel(0, 1, 1.0, std::nullopt), std::logic_error);
  EXPECT_EQ(manager.fParticleList[0], before);
}

TEST(tParticleManager, ThreadCountMustNotBeNegative) {
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  tParticleManager manager({}, header, 0.0001, 1);
  manager.setThreadCount(2);
  EXPECT_EQ(manager.threadCount(), 2);
  EXPECT_THROW(manager.setThreadCount(-1), std::invalid_argument);
}

TEST(tParticleManager, ParticleStreamsFollowTheSeed) {
  const TZDXFile header = test::uniformHeader(4, 4, 4);
  tParticleManager first({}, header, 0.0001, 1);
  tParticleManager second({}, header, 0.0001, 1);
  first.setRandomSeed(11);
  second.setRandomSeed(11);
  // Equal seeds and equal indices give equal streams; changing either the index or the seed gives
  // a different stream.
  EXPECT_EQ(first.particleRandomStream(5), second.particleRandomStream(5));
  EXPECT_FALSE(first.particleRandomStream(5) == first.particleRandomStream(6));
  second.setRandomSeed(12);
  EXPECT_FALSE(first.particleRandomStream(5) == second.particleRandomStream(5));
}

}  // namespace
}  // namespace drovelin
