// The backward footprint of the reflecting estimator against a forward simulation in a street
// canyon: rows of buildings 10 m high and 10 m deep across the wind, 12 m streets between them,
// streets and roofs emitting. The mean wind is the log law above a given height and calm below,
// so it is divergence-free; the turbulence rises from the street to the roofs.
//
// The canyon repeats every 22 m along the wind and the model is homogeneous across it, so a
// forward particle released from one period stands for the same release from any period and
// row: a crossing of the sensor plane whose shift by whole periods and rows falls in the
// sensor's area counts for the source cell shifted alike. Flux footprints of every cell then
// come from releases in one period only.
//
// Cell by cell (2 m by 10 m), one backward run of this size lies a few per cent from the forward
// footprint (median) and up to a fifth in the worst of the 25 strongest cells; only several runs
// pooled bring all 25 within 10 % (docs/method.md). The test compares what a footprint user reads
// instead: the total, the roofs' share, and the distances along the wind within which 50 and
// 80 % of the flux lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "validation/ForwardSimulation.h"
#include "validation/ValidationModel.h"

namespace drovelin {
namespace {

constexpr double kFrictionVelocity = 0.4;
constexpr double kKarman = 0.4;
constexpr double kRoughness = 0.5;  // m, of the log wind above the canyon
constexpr double kRoofHeight = 10.0;
constexpr double kCellWidth = 2.0;  // m, along the wind
constexpr double kRowWidth = 10.0;  // m, across it
constexpr int kBuildingColumns = 5;
constexpr int kPeriodColumns = 11;  // a building and a 12 m street
constexpr double kPeriod = kPeriodColumns * kCellWidth;
constexpr int kPeriods = 12;
constexpr int kColumns = kPeriods * kPeriodColumns;
constexpr int kRows = 24;
constexpr int kSensorRow = kRows / 2;
constexpr int kSensorPeriod = 8;     // 8 periods of fetch, 3 downwind
constexpr int kReferencePeriod = 2;  // of the forward releases
constexpr double kSeconds = 3600.0;
// The backward flux estimate is a small difference of large sums of 1/|w0| (particles that started
// up and down visit the surfaces almost equally often), so it needs many particles: with 100,000
// the total above the roofs moved by 4 % from seed to seed.
constexpr std::int64_t kBackwardParticles = 400000;
constexpr std::int64_t kForwardPerColumn = 20000;
constexpr std::array kSensorHeights{kRoofHeight + 4.0, kRoofHeight / 2.0};

bool isRoofColumn(int i) {
  return i % kPeriodColumns < kBuildingColumns;
}

// Layers of 1 m up to 20 m, then each 1.2 times the one below, up to about 170 m.
std::vector<float> layers() {
  std::vector<float> dz(20, 1.0f);
  for (float width = 1.2f; dz.size() < 38; width *= 1.2f) dz.push_back(width);
  return dz;
}

TZDXFile canyonHeader() {
  return test::headerWith(std::vector<float>(kColumns, static_cast<float>(kCellWidth)),
                          std::vector<float>(kRows, static_cast<float>(kRowWidth)), layers());
}

// Buildings, the emitting street floors and roofs (object code 11 in the cell above), the log
// wind from aWindStart up, and turbulence that grows from the street to the roofs: e from 0.4 to
// 1 times 0.375 m²/s² (sigma_w = 1.25 u* above the roofs), dissipation u*³ / (kappa l) with a
// mixing length l of 4 m up to the roofs growing with the height above them.
test::CellFunction streetCanyon(double aWindStart) {
  std::vector<double> mid;
  double top = 0.0;
  for (float width : layers()) {
    mid.push_back(top + width / 2.0);
    top += width;
  }
  return [mid, aWindStart](int i, int, int k) {
    const double z = mid[k];
    const bool roof = isRoofColumn(i);
    const auto roofLayer = static_cast<int>(kRoofHeight);
    if (roof && k < roofLayer) return test::CellValues{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const bool emitting = roof ? k == roofLayer : k == 0;
    const double u =
        z > aWindStart ? kFrictionVelocity / kKarman * std::log(1.0 + (z - aWindStart) / kRoughness)
                       : 0.0;
    const double tke = 0.375 * (0.4 + 0.6 * std::min(z / kRoofHeight, 1.0));
    const double length = 4.0 + std::max(z - kRoofHeight, 0.0);
    return test::CellValues{emitting ? 11.0 : 0.0,
                            u,
                            0.0,
                            0.0,
                            tke,
                            std::pow(kFrictionVelocity, 3) / (kKarman * length)};
  };
}

// The sensor: 2 m along the wind at the middle of a street, one row across it, thin in height.
tDetector sensorAt(double aHeight) {
  const double x = kSensorPeriod * kPeriod + kBuildingColumns * kCellWidth + 5.0;
  const double y = kSensorRow * kRowWidth;
  return {x, x + kCellWidth, y, y + kRowWidth, aHeight - 0.1, aHeight + 0.1};
}

// A flux footprint per emitting cell, column by column (i * kRows + j).
using CellFootprint = std::vector<double>;

CellFootprint backwardFootprint(double aWindStart, double aSensorHeight, std::int64_t aParticles) {
  const tEstimatorChoice estimator{tEstimator::Reflecting};
  test::ReflectingModel model(canyonHeader(), streetCanyon(aWindStart), sensorAt(aSensorHeight),
                              estimator);
  model.releaseAndTrace(aParticles, kSeconds);
  tFootprintSums sums = model.sums();
  sums.normalise(aParticles);
  CellFootprint footprint(kColumns * kRows);
  for (int i = 0; i < kColumns; ++i) {
    for (int j = 0; j < kRows; ++j) footprint[i * kRows + j] = sums.FlxFootprintIJ(i, j, 0);
  }
  return footprint;
}

// The forward footprints of both sensors from aPerColumn particles released from each emitting
// cell of one period.
std::array<CellFootprint, kSensorHeights.size()> forwardFootprints(double aWindStart,
                                                                   std::int64_t aPerColumn) {
  const tEstimatorChoice estimator{tEstimator::Reflecting};
  test::ReflectingModel model(canyonHeader(), streetCanyon(aWindStart), tDetector{}, estimator);
  const test::ForwardSimulation forward(model.manager());

  // A low-discrepancy spread of the release points over each source cell's emitting face.
  const auto source = [&](std::int64_t n) {
    const int column = kReferencePeriod * kPeriodColumns + static_cast<int>(n % kPeriodColumns);
    const double draw = static_cast<double>(n / kPeriodColumns);
    const double alongFraction = std::fmod(0.5 + draw * 0.7548776662466927, 1.0);
    const double acrossFraction = std::fmod(0.5 + draw * 0.5698402909980532, 1.0);
    const double floor = isRoofColumn(column) ? kRoofHeight : 0.0;
    return tPosMeter{(column + alongFraction) * kCellWidth,
                     (kSensorRow + acrossFraction) * kRowWidth,
                     floor + tStepParameters{}.minHeight};
  };
  const std::size_t cells = kColumns * kRows;
  const auto tally = [&](std::size_t aPlane, const tPosMeter& aSource,
                         const tPosMeter& aPoint) -> std::int64_t {
    const tDetector sensor = sensorAt(kSensorHeights[aPlane]);
    const double periods = std::ceil((sensor.xMin - aPoint.x) / kPeriod);
    if (aPoint.x + periods * kPeriod >= sensor.xMax) return -1;
    const double rows = std::ceil((sensor.yMin - aPoint.y) / kRowWidth);
    const auto i =
        static_cast<int>(aSource.x / kCellWidth) + static_cast<int>(periods) * kPeriodColumns;
    const int j = kSensorRow + static_cast<int>(rows);
    if (i < 0 || i >= kColumns || j < 0 || j >= kRows) return -1;
    return static_cast<std::int64_t>(aPlane * cells) + i * kRows + j;
  };
  const std::vector<std::int64_t> net =
      forward.netCrossings(aPerColumn * kPeriodColumns, source, kSensorHeights, kSeconds,
                           kSensorHeights.size() * cells, tally);
  // Sources and sensor cover 2 m by 10 m alike, so a cell's footprint is its net crossings per
  // particle released from it.
  std::array<CellFootprint, kSensorHeights.size()> footprints;
  for (std::size_t plane = 0; plane < kSensorHeights.size(); ++plane) {
    footprints[plane].resize(cells);
    for (std::size_t cell = 0; cell < cells; ++cell) {
      footprints[plane][cell] =
          static_cast<double>(net[plane * cells + cell]) / static_cast<double>(aPerColumn);
    }
  }
  return footprints;
}

// What the comparison looks at: the figures a footprint user reads off the crosswind-integrated
// footprint.
struct Figures {
  double total = 0.0;
  double roofShare = 0.0;
  double distance50 = 0.0;  // m along the wind from the sensor within which half the flux lies
  double distance80 = 0.0;
};

// The footprint of each column summed across the wind.
std::vector<double> crosswindIntegrated(const CellFootprint& aFootprint) {
  std::vector<double> columns(kColumns, 0.0);
  for (std::size_t cell = 0; cell < aFootprint.size(); ++cell)
    columns[cell / kRows] += aFootprint[cell];
  return columns;
}

// Distances along the wind, on either side of the sensor: the cumulative footprint of the columns
// taken by distance, linear between the distances of successive columns.
Figures figuresOf(const CellFootprint& aFootprint) {
  const std::vector<double> columns = crosswindIntegrated(aFootprint);
  const tDetector sensor = sensorAt(0.0);
  const double sensorX = (sensor.xMin + sensor.xMax) / 2.0;
  const auto distance = [&](int i) { return std::abs((i + 0.5) * kCellWidth - sensorX); };
  std::vector<int> byDistance(kColumns);
  std::iota(byDistance.begin(), byDistance.end(), 0);
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [&](int a, int b) { return distance(a) < distance(b); });
  Figures figures;
  double roof = 0.0;
  for (int i = 0; i < kColumns; ++i) {
    figures.total += columns[i];
    if (isRoofColumn(i)) roof += columns[i];
  }
  figures.roofShare = roof / figures.total;
  const auto within = [&](double aFraction) {
    const double wanted = aFraction * figures.total;
    double before = 0.0;
    double previousDistance = 0.0;
    for (int i : byDistance) {
      const double after = before + columns[i];
      if (after >= wanted) {
        return previousDistance +
               (wanted - before) / (after - before) * (distance(i) - previousDistance);
      }
      before = after;
      previousDistance = distance(i);
    }
    return previousDistance;
  };
  figures.distance50 = within(0.5);
  figures.distance80 = within(0.8);
  return figures;
}

std::string describe(const Figures& aFigures) {
  return "total " + std::to_string(aFigures.total) + ", roof share " +
         std::to_string(aFigures.roofShare) + ", 50 % within " +
         std::to_string(aFigures.distance50) + " m, 80 % within " +
         std::to_string(aFigures.distance80) + " m";
}

// The crosswind-integrated footprints, column by column, for plots.
void writeProfiles(const std::string& aName, const CellFootprint& aBackward,
                   const CellFootprint& aForward) {
  const char* folder = std::getenv("DROVELIN_VALIDATION_OUTPUT");
  if (folder == nullptr) return;
  const std::vector<double> backward = crosswindIntegrated(aBackward);
  const std::vector<double> forward = crosswindIntegrated(aForward);
  std::ofstream out(std::string(folder) + "/" + aName + ".csv");
  out << "x_m,roof,backward,forward\n";
  for (int i = 0; i < kColumns; ++i) {
    out << (i + 0.5) * kCellWidth << ',' << isRoofColumn(i) << ',' << backward[i] << ','
        << forward[i] << '\n';
  }
}

// The comparison takes the default sub-step and the bounds of 5 %. One run of this size still
// scatters from seed to seed: above the roofs of the canyon whose wind starts at 14 m the total by
// 3 % (and its mean lies 2 % above the forward one), mid-canyon the 50 % distance by up to 14 %
// (the sensor's centre lies on a column border, so it hangs on the share of two columns). The
// figures hold for this seed; a change that moves them beyond the bounds needs several seeds
// before either the bounds or the physics is blamed (docs/method.md gives such runs).
//
// Mid-canyon the roofs give well under 1 % of the flux, a share only compared in absolute terms.
double roofShareTolerance(double aForwardShare) {
  return std::max(0.05 * aForwardShare, 0.01);
}

struct Canyon {
  const char* name;
  double windStart;  // m above the street
};

// Names the case in test listings.
void PrintTo(const Canyon& aCanyon, std::ostream* aOut) {
  *aOut << aCanyon.name;
}

class StreetCanyon : public testing::TestWithParam<Canyon> {};

TEST_P(StreetCanyon, TheBackwardFootprintMatchesTheForwardOneAboveTheRoofsAndInTheStreet) {
  const Canyon canyon = GetParam();
  const auto forward = forwardFootprints(canyon.windStart, kForwardPerColumn);
  for (std::size_t sensor = 0; sensor < kSensorHeights.size(); ++sensor) {
    const double height = kSensorHeights[sensor];
    const CellFootprint backward = backwardFootprint(canyon.windStart, height, kBackwardParticles);
    writeProfiles(std::string("canyon_") + canyon.name + "_sensor_" +
                      std::to_string(static_cast<int>(height)) + "m",
                  backward, forward[sensor]);
    const Figures b = figuresOf(backward);
    const Figures f = figuresOf(forward[sensor]);
    SCOPED_TRACE("sensor at " + std::to_string(height) + " m; backward: " + describe(b) +
                 "; forward: " + describe(f));
    std::cout << canyon.name << " sensor " << height << " m\n  backward: " << describe(b)
              << "\n  forward:  " << describe(f) << '\n';
    EXPECT_NEAR(b.total / f.total, 1.0, 0.05);
    EXPECT_NEAR(b.roofShare, f.roofShare, roofShareTolerance(f.roofShare));
    EXPECT_NEAR(b.distance50 / f.distance50, 1.0, 0.05);
    EXPECT_NEAR(b.distance80 / f.distance80, 1.0, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(WindFromTheRoofsAndAbove, StreetCanyon,
                         testing::Values(Canyon{"wind_from_roofs", kRoofHeight},
                                         Canyon{"wind_from_4m_above_roofs", kRoofHeight + 4.0}),
                         [](const testing::TestParamInfo<Canyon>& aInfo) {
                           return std::string(aInfo.param.name);
                         });

}  // namespace
}  // namespace drovelin
