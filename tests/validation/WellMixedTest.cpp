// Thomson's (1987) well-mixed condition: a tracer that is well mixed stays well mixed. In a
// closed column whose turbulence rises threefold with height, particles that start evenly spread
// must stay evenly spread; a backward scheme that gives the gradient drift the forward sign
// gathers them where the turbulence is weak instead (density near 1 / sigma²).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "validation/ValidationModel.h"

namespace drovelin {
namespace {

constexpr int kColumns = 7;  // walls in the first and last column and row
constexpr int kAirLayers = 20;
constexpr float kWidth = 2.0f;  // m, every cell
constexpr double kHeight = kAirLayers * kWidth;
constexpr int kBands = 8;
constexpr std::int64_t kParticles = 80000;
constexpr double kSeconds = 60.0;  // over four time scales at the top, thirteen at the ground

// No wind; TKE from 0.1 at the ground to 0.3 m²/s² at the ceiling; dissipation 0.01 m²/s³,
// so T_L runs from 4.4 s to 13 s. The side walls and two layers of ceiling close the column.
test::CellValues closedColumn(int i, int j, int k) {
  const bool wall = i == 0 || j == 0 || i == kColumns - 1 || j == kColumns - 1 || k >= kAirLayers;
  if (wall) return {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double z = (k + 0.5) * kWidth;
  return {0.0, 0.0, 0.0, 0.0, 0.1 * (1.0 + 2.0 * z / kHeight), 0.01};
}

// The particles still in the column per band of height, as shares of the expected count.
std::vector<double> bandShares(tEstimator aEstimator) {
  const tEstimatorChoice estimator{aEstimator};
  test::ReflectingModel model(
      test::headerWith(std::vector<float>(kColumns, kWidth), std::vector<float>(kColumns, kWidth),
                       std::vector<float>(kAirLayers + 2, kWidth)),
      closedColumn,
      tDetector{kWidth, (kColumns - 1) * kWidth, kWidth, (kColumns - 1) * kWidth, 0.0, kHeight},
      estimator);
  model.releaseAndTrace(kParticles, kSeconds);
  std::vector<double> counts(kBands, 0.0);
  double alive = 0.0;
  for (const tParticle& particle : model.manager().fParticleList) {
    if (!particle.fInModel) continue;
    const int band =
        std::min(kBands - 1, static_cast<int>(particle.fPosMeter.z / kHeight * kBands));
    counts[band] += 1.0;
    alive += 1.0;
  }
  for (double& count : counts) count /= alive / kBands;
  return counts;
}

TEST(WellMixed, TheReflectingEstimatorKeepsAWellMixedColumnWellMixed) {
  const std::vector<double> shares = bandShares(tEstimator::Reflecting);
  if (const char* folder = std::getenv("DROVELIN_VALIDATION_OUTPUT")) {
    std::ofstream out(std::string(folder) + "/well_mixed.csv");
    out << "band_bottom_m,band_top_m,reflecting_share,specified_share\n";
    const std::vector<double> specified = bandShares(tEstimator::Specified);
    for (int band = 0; band < kBands; ++band) {
      out << band * kHeight / kBands << ',' << (band + 1) * kHeight / kBands << ',' << shares[band]
          << ',' << specified[band] << '\n';
    }
  }
  for (int band = 0; band < kBands; ++band) {
    EXPECT_NEAR(shares[band], 1.0, 0.05) << "band " << band;
  }
}

// The specified estimator's forward-signed drift and sticking ground pile the particles up
// where the turbulence is weakest: the lowest band holds far more than the highest.
TEST(WellMixed, TheSpecifiedEstimatorDoesNotAndThisTestShowsIt) {
  const std::vector<double> shares = bandShares(tEstimator::Specified);
  EXPECT_GT(shares.front() / shares.back(), 1.5);
}

}  // namespace
}  // namespace drovelin
