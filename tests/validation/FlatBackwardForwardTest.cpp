// The backward footprint of the reflecting estimator against a forward simulation of the same
// turbulence over flat, emitting ground: a neutral surface layer with u* = 0.4 m/s, z0 = 0.01 m,
// sigma_w = 1.25 u* (e = 0.375 m²/s²), dissipation u*³ / (kappa z), a sensor 4 m high with 550 m of
// fetch. The forward simulation releases particles from a line source on the ground and counts
// their net crossings of the sensor level by distance; by horizontal homogeneity these are the
// crosswind-integrated flux footprint the backward run estimates from touchdowns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "validation/ForwardSimulation.h"
#include "validation/FootprintProfile.h"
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

// The backward run's flux footprint, summed across the wind, by distance upwind of the sensor.
test::FootprintProfile backwardProfile(std::int64_t aParticles) {
  tStepParameters step;
  step.estimator = tEstimator::Reflecting;
  const TZDXFile header = flatHeader();
  test::ReflectingModel model(header, neutralSurfaceLayer(header),
                              tDetector{kSensorX - 1.0, kSensorX + 1.0, kSensorY - 1.0,
                                        kSensorY + 1.0, kSensorZ - 0.1, kSensorZ + 0.1},
                              step);
  model.releaseAndTrace(aParticles, kSeconds);
  model.manager().fTotalEmittedParticles = aParticles;
  tFootprintSums sums = model.sums();
  sums.normalise(aParticles);
  test::FootprintProfile profile{kCellWidth, {}};
  // Column i spans sources at distances (kSensorX - 2i - 2, kSensorX - 2i].
  for (int i = static_cast<int>(kSensorX / kCellWidth) - 1; i >= 0; --i) {
    double column = 0.0;
    for (int j = 0; j < kRows; ++j) column += sums.FlxFootprintIJ(i, j, 0);
    profile.share.push_back(column);
  }
  return profile;
}

test::FootprintProfile forwardProfile(std::int64_t aParticles) {
  tStepParameters step;
  step.estimator = tEstimator::Reflecting;
  const TZDXFile header = flatHeader();
  test::ReflectingModel model(header, neutralSurfaceLayer(header), tDetector{}, step);
  const test::ForwardSimulation forward(model.manager());
  constexpr double kSourceX = 0.5;
  const auto bins = static_cast<std::size_t>(kSensorX / kCellWidth);
  std::vector<double> net(bins, 0.0);
  for (std::int64_t n = 0; n < aParticles; ++n) {
    forward.trace({kSourceX, kSensorY, step.minHeight}, static_cast<std::uint64_t>(n), kSensorZ,
                  kSeconds, [&](const tPosMeter& aPoint, int aDirection) {
                    // The source lies this far upwind of the crossing; binned as the backward
                    // run's columns are.
                    const double distance = aPoint.x - kSourceX;
                    const double source = kSensorX - distance;
                    if (source < 0.0 || distance < 0.0) return;
                    const auto column = static_cast<std::size_t>(source / kCellWidth);
                    const std::size_t bin = bins - 1 - column;
                    if (bin < bins) net[bin] += aDirection;
                  });
  }
  test::FootprintProfile profile{kCellWidth, {}};
  for (double count : net) profile.share.push_back(count / static_cast<double>(aParticles));
  return profile;
}

TEST(BackwardForward, OnFlatGroundTheBackwardFootprintMatchesTheForwardOne) {
  // The touchdown estimator is noisier than counting crossings forward.
  const test::FootprintProfile backward = backwardProfile(100000);
  const test::FootprintProfile forward = forwardProfile(40000);
  if (const char* folder = std::getenv("DROVELIN_VALIDATION_OUTPUT")) {
    std::ofstream out(std::string(folder) + "/flat_footprint.csv");
    out << "distance_m,backward_per_m,forward_per_m\n";
    for (std::size_t bin = 0; bin < backward.share.size(); ++bin) {
      out << (bin + 0.5) * kCellWidth << ',' << backward.share[bin] / kCellWidth << ','
          << forward.share[bin] / kCellWidth << '\n';
    }
  }
  const auto describe = [](const test::FootprintProfile& p) {
    return "peak " + std::to_string(p.peakDistance(3.0)) + " m, 50 % " + std::to_string(p.fetch(0.5)) +
           " m, 80 % " + std::to_string(p.fetch(0.8)) + " m, total " + std::to_string(p.total());
  };
  SCOPED_TRACE("backward: " + describe(backward) + "; forward: " + describe(forward));
  std::cout << "backward: " << describe(backward) << "\nforward: " << describe(forward) << '\n';
  EXPECT_NEAR(backward.peakDistance(3.0) / forward.peakDistance(3.0), 1.0, 0.15);
  EXPECT_NEAR(backward.fetch(0.5) / forward.fetch(0.5), 1.0, 0.10);
  EXPECT_NEAR(backward.fetch(0.8) / forward.fetch(0.8), 1.0, 0.10);
  EXPECT_NEAR(backward.total() / forward.total(), 1.0, 0.08);
}

}  // namespace
}  // namespace drovelin
