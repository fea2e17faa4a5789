// The well-mixed condition around buildings: in a closed street canyon at rest, whose turbulence
// grows from the street to the roofs and stays constant above them, particles that start evenly
// spread through the air must stay evenly spread, in the street, along the walls and over the
// roof edges. The reflections at walls and roofs, the filling of obstacle cells for the
// turbulence interpolation and the gradient drift all take part here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "validation/ValidationModel.h"

namespace drovelin {
namespace {

constexpr int kColumns = 26;  // 1 m columns: a wall, 6 m street, 12 m building, 6 m street, a wall
constexpr int kRows = 4;      // walls in the first and last
constexpr int kAirLayers = 20;
constexpr int kLayers = kAirLayers + 2;  // two layers of ceiling
constexpr double kRoof = 10.0;
constexpr int kBlock = 2;  // the density is compared in blocks of 2 m by 2 m
constexpr std::int64_t kParticles = 200000;
constexpr double kSeconds = 120.0;  // about ten time scales at the roofs

bool isBuilding(int i, int k) {
  return i >= 7 && i < 19 && k < kRoof;
}

test::CellValues closedCanyon(int i, int j, int k) {
  const bool wall = i == 0 || i == kColumns - 1 || j == 0 || j == kRows - 1 || k >= kAirLayers;
  if (wall || isBuilding(i, k)) return {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double z = k + 0.5;
  const double tke = 0.375 * (0.4 + 0.6 * std::min(z / kRoof, 1.0));
  const double mixingLength = 4.0 + std::max(z - kRoof, 0.0);
  return {0.0, 0.0, 0.0, 0.0, tke, 0.064 / (0.4 * mixingLength)};
}

TEST(CanyonWellMixed, ParticlesStayEvenlySpreadInTheStreetsAndOverTheRoofEdges) {
  const tEstimatorChoice estimator{tEstimator::Reflecting};
  test::ReflectingModel model(
      test::headerWith(std::vector<float>(kColumns, 1.0f), std::vector<float>(kRows, 1.0f),
                       std::vector<float>(kLayers, 1.0f)),
      closedCanyon, tDetector{1.0, kColumns - 1.0, 1.0, kRows - 1.0, 0.0, kAirLayers}, estimator);
  tParticleManager& manager = model.manager();
  manager.releaseParticles(kParticles, 0);
  // Evenly spread through the air: those released inside the building take no part.
  for (tParticle& particle : manager.fParticleList) {
    const tPosMeter& p = particle.fPosMeter;
    if (isBuilding(static_cast<int>(p.x), static_cast<int>(p.z))) particle.fInModel = false;
  }
  manager.traceParticlesParallel(0, kParticles, kSeconds, false, &model);

  constexpr int kBlocksI = (kColumns - 2) / kBlock;
  constexpr int kBlocksK = kAirLayers / kBlock;
  std::vector<double> count(kBlocksI * kBlocksK, 0.0);
  double inAir = 0.0;
  for (const tParticle& particle : manager.fParticleList) {
    if (!particle.fInModel) continue;
    const int block = (static_cast<int>(particle.fPosMeter.x) - 1) / kBlock * kBlocksK +
                      static_cast<int>(particle.fPosMeter.z) / kBlock;
    count[block] += 1.0;
    inAir += 1.0;
  }
  const double airBlocks = kBlocksI * kBlocksK - 6 * 5;  // the building fills 6 by 5 blocks
  for (int bi = 0; bi < kBlocksI; ++bi) {
    for (int bk = 0; bk < kBlocksK; ++bk) {
      if (isBuilding(1 + bi * kBlock, bk * kBlock)) continue;
      EXPECT_NEAR(count[bi * kBlocksK + bk] / (inAir / airBlocks), 1.0, 0.10)
          << "block from x = " << 1 + bi * kBlock << " m, z = " << bk * kBlock << " m";
    }
  }
}

}  // namespace
}  // namespace drovelin
