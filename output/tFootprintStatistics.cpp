#include "output/tFootprintStatistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace drovelin {

namespace {

// Shares that differ by rounding only count as equal when the peak is chosen.
constexpr double kEqualShare = 1e-9;

// The footprint below a distance along the upwind direction, F(s): each cell adds its weight
// evenly over its extent [begin, end], so F rises linearly within extents and is flat between
// them. Queries must come in ascending order of distance.
class tCumulativeFootprint {
 public:
  void addCell(double aBegin, double aEnd, double aWeight) {
    const double slope = aWeight / (aEnd - aBegin);
    fEvents.emplace_back(aBegin, slope);
    fEvents.emplace_back(aEnd, -slope);
  }
  void start() {
    std::sort(fEvents.begin(), fEvents.end());
    fNext = 0;
    fPosition = fEvents.empty() ? 0.0 : fEvents.front().first;
    fValue = 0.0;
    fSlope = 0.0;
  }
  double valueAt(double aDistance) {
    while (fNext < fEvents.size() && fEvents[fNext].first <= aDistance) stepToNextEvent();
    return fValue + fSlope * (aDistance - fPosition);
  }
  // The smallest distance at which F reaches aValue; the last extent's end when it never does.
  double distanceReaching(double aValue) {
    while (fNext < fEvents.size()) {
      const double end = fEvents[fNext].first;
      if (fSlope > 0.0 && fValue + fSlope * (end - fPosition) >= aValue) {
        return fPosition + (aValue - fValue) / fSlope;
      }
      stepToNextEvent();
    }
    return fPosition;
  }

 private:
  void stepToNextEvent() {
    fValue += fSlope * (fEvents[fNext].first - fPosition);
    fPosition = fEvents[fNext].first;
    fSlope += fEvents[fNext].second;
    ++fNext;
  }

  std::vector<std::pair<double, double>> fEvents;  // distance, change of slope
  std::size_t fNext = 0;
  double fPosition = 0.0;
  double fValue = 0.0;
  double fSlope = 0.0;
};

double degrees(double aRadians) {
  return aRadians * 180.0 / std::numbers::pi;
}

tPlanePoint weightedCentroid(const tHorizontalGrid& aGrid, const t2dAr& aField,
                             tPlanePoint aFallback) {
  double total = 0.0, x = 0.0, y = 0.0;
  for (std::int32_t i = 0; i < aGrid.columns(); ++i) {
    for (std::int32_t j = 0; j < aGrid.rows(); ++j) {
      const double weight = footprintWeight(aField[i][j]);
      total += weight;
      x += weight * aGrid.centreX(i);
      y += weight * aGrid.centreY(j);
    }
  }
  return total > 0.0 ? tPlanePoint{x / total, y / total} : aFallback;
}

// The profile, its peak and the fetch distances along the unit vector (aUx, aUy).
void addUpwindProfile(const tHorizontalGrid& aGrid, const t2dAr& aField, double aUx, double aUy,
                      tFootprintStatistics& aStatistics) {
  tCumulativeFootprint cumulative;
  double nearest = INFINITY, farthest = -INFINITY;
  for (std::int32_t i = 0; i < aGrid.columns(); ++i) {
    for (std::int32_t j = 0; j < aGrid.rows(); ++j) {
      const double weight = footprintWeight(aField[i][j]);
      if (weight == 0.0) continue;
      const double along = (aGrid.centreX(i) - aStatistics.sensor.x) * aUx +
                           (aGrid.centreY(j) - aStatistics.sensor.y) * aUy;
      const double halfExtent =
          (std::abs(aUx) * aGrid.width(i) + std::abs(aUy) * aGrid.height(j)) / 2.0;
      cumulative.addCell(along - halfExtent, along + halfExtent, weight);
      nearest = std::min(nearest, along - halfExtent);
      farthest = std::max(farthest, along + halfExtent);
    }
  }
  const double total = aStatistics.positiveTotal;
  const double width = aStatistics.binWidth;
  const auto bins =
      static_cast<std::size_t>(std::max(1.0, std::ceil((farthest - nearest) / width - 1e-9)));
  cumulative.start();
  double below = 0.0;
  for (std::size_t n = 0; n < bins; ++n) {
    const double upper = cumulative.valueAt(nearest + static_cast<double>(n + 1) * width);
    aStatistics.profile.push_back(
        {nearest + (static_cast<double>(n) + 0.5) * width, (upper - below) / total});
    below = upper;
  }
  double largest = 0.0;
  for (const tUpwindBin& bin : aStatistics.profile) largest = std::max(largest, bin.share);
  for (const tUpwindBin& bin : aStatistics.profile) {
    if (bin.share >= largest * (1.0 - kEqualShare)) {
      aStatistics.peakDistance = bin.distance;
      break;
    }
  }
  cumulative.start();
  for (int percent : tFootprintStatistics::kFetchLevels) {
    aStatistics.fetches.push_back({percent, cumulative.distanceReaching(percent / 100.0 * total)});
  }
}

}  // namespace

tFootprintStatistics footprintStatistics(const tHorizontalGrid& aGrid, const t2dAr& aField,
                                         const tDetector& aDetector,
                                         std::optional<double> aRotation) {
  tFootprintStatistics statistics;
  statistics.sensor = {(aDetector.xMin + aDetector.xMax) / 2.0,
                       (aDetector.yMin + aDetector.yMax) / 2.0,
                       (aDetector.zMin + aDetector.zMax) / 2.0};
  const tPlanePoint sensor{statistics.sensor.x, statistics.sensor.y};
  const tSourceAreas sourceAreas(aGrid, aField, sensor);
  for (int percent : tSourceAreas::kLevels) {
    statistics.sourceAreas.push_back(sourceAreas.level(percent));
  }
  statistics.total = finiteTotal(aField);
  for (const auto& column : aField) {
    for (double value : column) {
      statistics.positiveTotal += footprintWeight(value);
      if (footprintWeight(value) > 0.0) ++statistics.positiveCells;
    }
  }
  statistics.binWidth = aGrid.smallestWidth();
  statistics.centroid = weightedCentroid(aGrid, aField, sensor);
  const double dx = statistics.centroid.x - sensor.x;
  const double dy = statistics.centroid.y - sensor.y;
  const double length = std::hypot(dx, dy);
  // A centroid within a millionth of a cell of the sensor gives no direction to speak of.
  if (statistics.empty() || length <= 1e-6 * statistics.binWidth) return statistics;
  statistics.upwindBearing = turnedBearing(degrees(std::atan2(dx, dy)), 0.0);
  if (aRotation)
    statistics.trueUpwindBearing = turnedBearing(*statistics.upwindBearing, *aRotation);
  addUpwindProfile(aGrid, aField, dx / length, dy / length, statistics);
  return statistics;
}

double finiteTotal(const t2dAr& aField) {
  double total = 0.0;
  for (const auto& column : aField) {
    for (double value : column) {
      if (std::isfinite(value)) total += value;
    }
  }
  return total;
}

tFootprintStatistics footprintStatistics(const tTraOutFile& aFile, const tOut2D& aField,
                                         std::optional<double> aRotation) {
  return footprintStatistics(tHorizontalGrid::of(aFile), aField.fData, aFile.fDetector, aRotation);
}

}  // namespace drovelin
