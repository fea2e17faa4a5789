// The backward footprint of the reflecting estimator against a forward simulation of the same
// turbulence over flat, emitting ground: a neutral surface layer with u* = 0.4 m/s, z0 = 0.01 m,
// sigma_w = 1.25 u* (e = 0.375 m²/s²), dissipation u*³ / (kappa z), a sensor 4 m high with 550 m of
// fetch. The forward simulation releases particles from a line source on the ground and counts
// their net crossings of the sensor level by distance; by horizontal homogeneity these are the
// crosswind-integrated flux footprint the backward run estimates from touchdowns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "validation/FootprintProfile.h"
#include "validation/ForwardSimulation.h"
#include "validation/ValidationModel.h"

namespace drovelin {
namespace {

constexpr double kFrictionVelocity = 0.4;
constexpr double kKarman = 0.4;
constexpr double kRoughness = 0.01;
constexpr double kTKE = 0.375;
constexpr double kCellWidth = 2.0;  // m, along the wind
constexpr int kColumns = 290;
constexpr int kRows = 40;           // of 10 m: wide enough that no particle leaves sideways
constexpr double kSensorX = 551.0;  // 550 m of fetch from the upwind end to the box's centre
constexpr double kSensorY = 200.0;
constexpr double kSensorZ = 4.0;
constexpr double kSeconds = 1200.0;
// The touchdown estimator is noisier than counting crossings forward.
constexpr std::int64_t kBackwardParticles = 100000;
constexpr std::int64_t kForwardParticles = 40000;

// Layers of 1 m up to 12 m, then each 1.2 times the one below, up to about 200 m.
std::vector<float> layers() {
  std::vector<float> dz(12, 1.0f);
  for (float width = 1.2f; dz.size() < 31; width *= 1.2f) dz.push_back(width);
  return dz;
}

TZDXFile flatHeader() {
  return test::headerWith(std::vector<float>(kColumns, static_cast<float>(kCellWidth)),
                          std::vector<float>(kRows, 10.0f), layers());
}

// The emitting ground (object code 11 in the lowest layer) under the log-law wind.
test::CellFunction neutralSurfaceLayer(const TZDXFile& aHeader) {
  std::vector<double> mid;
  double top = 0.0;
  for (float width : aHeader.sizedz) {
    mid.push_back(top + width / 2.0);
    top += width;
  }
  return [mid](int, int, int k) {
    const double z = mid[k];
    return test::CellValues{k == 0 ? 11.0 : 0.0,
                            kFrictionVelocity / kKarman * std::log(z / kRoughness),
                            0.0,
                            0.0,
                            kTKE,
                            std::pow(kFrictionVelocity, 3) / (kKarman * z)};
  };
}

// The footprints of a backward run from a sensor aHeight high.
tFootprintSums backwardFootprints(double aHeight, tEstimator aEstimator = tEstimator::Reflecting) {
  const tEstimatorChoice estimator{aEstimator};
  const TZDXFile header = flatHeader();
  test::ReflectingModel model(header, neutralSurfaceLayer(header),
                              tDetector{kSensorX - 1.0, kSensorX + 1.0, kSensorY - 1.0,
                                        kSensorY + 1.0, aHeight - 0.1, aHeight + 0.1},
                              estimator);
  model.releaseAndTrace(kBackwardParticles, kSeconds);
  tFootprintSums sums = model.sums();
  sums.normalise(kBackwardParticles);
  return sums;
}

// A footprint summed across the wind, by distance upwind of the sensor.
test::FootprintProfile crosswindIntegrated(const t3DArrayDouble& aFootprint) {
  test::FootprintProfile profile{kCellWidth, {}};
  // Column i spans sources at distances (kSensorX - 2i - 2, kSensorX - 2i].
  for (int i = static_cast<int>(kSensorX / kCellWidth) - 1; i >= 0; --i) {
    double column = 0.0;
    for (int j = 0; j < kRows; ++j) column += aFootprint(i, j, 0);
    profile.share.push_back(column);
  }
  return profile;
}

test::FootprintProfile forwardProfile(std::int64_t aParticles) {
  const tEstimatorChoice estimator{tEstimator::Reflecting};
  const TZDXFile header = flatHeader();
  test::ReflectingModel model(header, neutralSurfaceLayer(header), tDetector{}, estimator);
  const test::ForwardSimulation forward(model.manager());
  // The line source at the upwind end; a crossing at distance d downwind counts for the column
  // d upwind of the sensor, binned as the backward run's columns are.
  constexpr double kSourceX = 0.5;
  const auto bins = static_cast<std::size_t>(kSensorX / kCellWidth);
  const std::vector<std::int64_t> net = forward.netCrossings(
      aParticles,
      [&](std::int64_t) {
        return tPosMeter{kSourceX, kSensorY, tStepParameters{}.minHeight};
      },
      std::array{kSensorZ}, kSeconds, bins,
      [&](std::size_t, const tPosMeter& aSource, const tPosMeter& aPoint) -> std::int64_t {
        const double distance = aPoint.x - aSource.x;
        const double source = kSensorX - distance;
        if (source < 0.0 || distance < 0.0) return -1;
        return static_cast<std::int64_t>(bins) - 1 - static_cast<std::int64_t>(source / kCellWidth);
      });
  test::FootprintProfile profile{kCellWidth, {}};
  for (std::int64_t count : net) {
    profile.share.push_back(static_cast<double>(count) / static_cast<double>(aParticles));
  }
  return profile;
}

std::string describe(const test::FootprintProfile& aProfile) {
  return "peak " + std::to_string(aProfile.peakDistance(3.0)) + " m, 50 % " +
         std::to_string(aProfile.fetch(0.5)) + " m, 80 % " + std::to_string(aProfile.fetch(0.8)) +
         " m, total " + std::to_string(aProfile.total());
}

TEST(BackwardForward, OnFlatGroundTheBackwardFootprintMatchesTheForwardOne) {
  const test::FootprintProfile backward =
      crosswindIntegrated(backwardFootprints(kSensorZ).FlxFootprintIJ);
  const test::FootprintProfile forward = forwardProfile(kForwardParticles);
  if (const char* folder = std::getenv("DROVELIN_VALIDATION_OUTPUT")) {
    std::ofstream out(std::string(folder) + "/flat_footprint.csv");
    out << "distance_m,backward_per_m,forward_per_m\n";
    for (std::size_t bin = 0; bin < backward.share.size(); ++bin) {
      out << (bin + 0.5) * kCellWidth << ',' << backward.share[bin] / kCellWidth << ','
          << forward.share[bin] / kCellWidth << '\n';
    }
  }

  SCOPED_TRACE("backward: " + describe(backward) + "; forward: " + describe(forward));
  std::cout << "backward: " << describe(backward) << "\nforward: " << describe(forward) << '\n';
  EXPECT_NEAR(backward.peakDistance(3.0) / forward.peakDistance(3.0), 1.0, 0.15);
  EXPECT_NEAR(backward.fetch(0.5) / forward.fetch(0.5), 1.0, 0.10);
  EXPECT_NEAR(backward.fetch(0.8) / forward.fetch(0.8), 1.0, 0.10);
  EXPECT_NEAR(backward.total() / forward.total(), 1.0, 0.08);
}

// Far enough downwind the flux through every level is the surface flux Q, and the closure's
// diffusivity K = sigma_w² T_L grows in proportion to z (T_L = 4e / (3 C0 eps), eps = u*³ /
// (kappa z)); integrating -Q / K(z) from z to 2z gives C(z) - C(2z) = Q ln 2 z / (sigma_w² T_L(z)).
TEST(BackwardForward, OnFlatGroundTheConcentrationFallsWithHeightAsTheFluxGradientRelationSays) {
  constexpr double kLow = kSensorZ;
  const double concentrationLow =
      crosswindIntegrated(backwardFootprints(kLow).ConFootprintIJ).total();
  const double concentrationHigh =
      crosswindIntegrated(backwardFootprints(2.0 * kLow).ConFootprintIJ).total();
  const tStepParameters step;
  const double sigmaW2 = 2.0 * kTKE / 3.0;
  const double dissipation = std::pow(kFrictionVelocity, 3) / (kKarman * kLow);
  const double timeScale = 4.0 * kTKE / (3.0 * step.C0 * dissipation);
  const double expected = std::log(2.0) * kLow / (sigmaW2 * timeScale);
  std::cout << "C/Q at " << kLow << " m: " << concentrationLow << " s/m, at " << 2.0 * kLow
            << " m: " << concentrationHigh << " s/m; difference "
            << concentrationLow - concentrationHigh << ", flux-gradient relation " << expected
            << '\n';
  EXPECT_NEAR((concentrationLow - concentrationHigh) / expected, 1.0, 0.10);
}

// The specified estimator on the same case: the sensor sees almost no turbulence at its first
// sub-step, each particle counts once at its first touch of the ground, and the flux drops the
// sign of the sensor's velocity, so its flux footprint holds a small fraction of the flux (the
// forward simulation finds 0.88 of it within the fetch). The test documents that fault.
TEST(BackwardForward, OnFlatGroundTheSpecifiedEstimatorFindsOnlyAFractionOfTheFlux) {
  const test::FootprintProfile specified =
      crosswindIntegrated(backwardFootprints(kSensorZ, tEstimator::Specified).FlxFootprintIJ);
  std::cout << "specified: " << describe(specified) << '\n';
  EXPECT_LT(specified.total(), 0.2);
}

}  // namespace
}  // namespace drovelin
