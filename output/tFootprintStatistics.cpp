#include "output/tFootprintStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/Numbers.h"

namespace drovelin {

namespace {

// Shares that differ by rounding only count as equal when the peak is chosen.
constexpr double kEqualShare = 1e-9;

// A cell's footprint spread evenly over its extent [begin, end] along the upwind direction.
struct tExtent {
  double begin = 0.0;
  double end = 0.0;
  double weight = 0.0;
};

// The smallest distance below which the extents hold aValue of footprint, or nothing when they
// never do. Below a distance s they hold F(s), which changes linearly within extents (falling
// where noise made a cell negative) and stays flat between them; the sweep follows its slope
// from one extent's end or beginning to the next.
std::optional<double> distanceHolding(const std::vector<tExtent>& aExtents, double aValue) {
  std::vector<std::pair<double, double>> slopeChanges;
  for (const tExtent& extent : aExtents) {
    const double slope = extent.weight / (extent.end - extent.begin);
    slopeChanges.emplace_back(extent.begin, slope);
    slopeChanges.emplace_back(extent.end, -slope);
  }
  std::sort(slopeChanges.begin(), slopeChanges.end());
  double position = slopeChanges.front().first, held = 0.0, slope = 0.0;
  for (const auto& [distance, change] : slopeChanges) {
    if (slope > 0.0 && held + slope * (distance - position) >= aValue) {
      return position + (aValue - held) / slope;
    }
    held += slope * (distance - position);
    position = distance;
    slope += change;
  }
  // Rounding can leave the last sum a hair below a level the extents hold in all.
  if (held >= aValue * (1.0 - kEqualShare)) return position;
  return std::nullopt;
}

// The profile's shares smoothed with a Gaussian of standard deviation aSigma (m), each bin the
// weighted mean of the bins around it, as far as three standard deviations.
std::vector<double> smoothedShares(const std::vector<tUpwindBin>& aProfile, double aBinWidth,
                                   double aSigma) {
  const auto reach = static_cast<std::ptrdiff_t>(std::ceil(3.0 * aSigma / aBinWidth));
  const auto bins = static_cast<std::ptrdiff_t>(aProfile.size());
  std::vector<double> smoothed(aProfile.size(), 0.0);
  for (std::ptrdiff_t n = 0; n < bins; ++n) {
    double sum = 0.0;
    double weights = 0.0;
    for (std::ptrdiff_t m = std::max<std::ptrdiff_t>(0, n - reach);
         m <= std::min(bins - 1, n + reach); ++m) {
      const double offset = static_cast<double>(m - n) * aBinWidth / aSigma;
      const double weight = std::exp(-0.5 * offset * offset);
      sum += weight * aProfile[static_cast<std::size_t>(m)].share;
      weights += weight;
    }
    smoothed[static_cast<std::size_t>(n)] = sum / weights;
  }
  return smoothed;
}

// The share of each bin [aStart + n w, aStart + (n + 1) w): the part of every extent that
// overlaps it, so that a bin no extent reaches holds exactly nothing.
std::vector<double> binShares(const std::vector<tExtent>& aExtents, double aStart, double aWidth,
                              std::size_t aBins, double aTotal) {
  std::vector<double> shares(aBins, 0.0);
  for (const tExtent& extent : aExtents) {
    const auto first =
        static_cast<std::size_t>(std::max(0.0, std::floor((extent.begin - aStart) / aWidth)));
    for (std::size_t n = first; n < aBins; ++n) {
      const double low = std::max(extent.begin, aStart + static_cast<double>(n) * aWidth);
      const double high = std::min(extent.end, aStart + static_cast<double>(n + 1) * aWidth);
      if (low >= extent.end) break;
      if (high > low)
        shares[n] += extent.weight * (high - low) / (extent.end - extent.begin) / aTotal;
    }
  }
  return shares;
}

double degrees(double aRadians) {
  return aRadians * 180.0 / std::numbers::pi;
}

// Bins of the smallest cell width, unless the widths differ so much that this would make more
// than kBinsPerCell bins per column and row of the grid (cells of 1 mm beside cells of 10 km
// would make tens of millions): then that many bins, each wider. The work and the profile stay
// in proportion to the grid, whatever its widths.
constexpr double kBinsPerCell = 4.0;

double binWidthAlong(const tHorizontalGrid& aGrid, double aSmallestWidth, double aSpan) {
  return std::max(aSmallestWidth, aSpan / (kBinsPerCell * (aGrid.columns() + aGrid.rows())));
}

// A sum of a field's values passes the largest number a double holds long before one value
// does: such a total is refused rather than passed on as an infinity.
void requireFiniteTotal(double aTotal) {
  if (!std::isfinite(aTotal)) {
    throw std::overflow_error(
        fmt::format("its values add up to more than {}, the largest number there is",
                    platform::formatGeneral(std::numeric_limits<double>::max())));
  }
}

// The peak of the profile smoothed in proportion to the footprint's extent: a tenth of the 50 %
// distance, or of the farthest bin's when the model does not hold half of the footprint.
void addPeak(tFootprintStatistics& aStatistics) {
  // The 50 % level's place among tFootprintStatistics::kFetchLevels.
  constexpr std::size_t kHalf = 2;
  const std::optional<double> half = aStatistics.fetches[kHalf].distance;
  const double scale = half ? std::abs(*half) : std::abs(aStatistics.profile.back().distance);
  aStatistics.peakSmoothing =
      std::max(aStatistics.binWidth, tFootprintStatistics::kPeakSmoothing * scale);
  const std::vector<double> smoothed =
      smoothedShares(aStatistics.profile, aStatistics.binWidth, aStatistics.peakSmoothing);
  const double largest = *std::max_element(smoothed.begin(), smoothed.end());
  for (std::size_t n = 0; n < smoothed.size(); ++n) {
    if (smoothed[n] >= largest * (1.0 - kEqualShare)) {
      aStatistics.peakDistance = aStatistics.profile[n].distance;
      return;
    }
  }
}

// The profile, the fetch distances and the peak along the unit vector (aUx, aUy), as shares of
// aWhole.
void addUpwindProfile(const tHorizontalGrid& aGrid, const t2dAr& aWeights, double aUx, double aUy,
                      double aWhole, tFootprintStatistics& aStatistics) {
  std::vector<tExtent> extents;
  double nearest = INFINITY, farthest = -INFINITY;
  for (std::int32_t i = 0; i < aGrid.columns(); ++i) {
    for (std::int32_t j = 0; j < aGrid.rows(); ++j) {
      const double weight = aWeights[i][j];
      if (weight == 0.0) continue;
      const double along = (aGrid.centreX(i) - aStatistics.sensor.x) * aUx +
                           (aGrid.centreY(j) - aStatistics.sensor.y) * aUy;
      const double halfExtent =
          (std::abs(aUx) * aGrid.width(i) + std::abs(aUy) * aGrid.height(j)) / 2.0;
      extents.push_back({along - halfExtent, along + halfExtent, weight});
      nearest = std::min(nearest, along - halfExtent);
      farthest = std::max(farthest, along + halfExtent);
    }
  }
  aStatistics.binWidth = binWidthAlong(aGrid, aStatistics.binWidth, farthest - nearest);
  const double width = aStatistics.binWidth;
  const auto bins =
      static_cast<std::size_t>(std::max(1.0, std::ceil((farthest - nearest) / width - 1e-9)));
  const std::vector<double> shares = binShares(extents, nearest, width, bins, aWhole);
  for (std::size_t n = 0; n < bins; ++n) {
    aStatistics.profile.push_back({nearest + (static_cast<double>(n) + 0.5) * width, shares[n]});
  }
  for (int percent : tFootprintStatistics::kFetchLevels) {
    aStatistics.fetches.push_back({percent, distanceHolding(extents, percent / 100.0 * aWhole)});
  }
  addPeak(aStatistics);
}

// The footprint-weighted centroid of the values with their signs, or aFallback when they add
// up to nothing positive.
tPlanePoint weightedCentroid(const tHorizontalGrid& aGrid, const t2dAr& aWeights,
                             tPlanePoint aFallback) {
  double total = 0.0, x = 0.0, y = 0.0;
  for (std::int32_t i = 0; i < aGrid.columns(); ++i) {
    for (std::int32_t j = 0; j < aGrid.rows(); ++j) {
      const double weight = aWeights[i][j];
      total += weight;
      x += weight * aGrid.centreX(i);
      y += weight * aGrid.centreY(j);
    }
  }
  return total > 0.0 ? tPlanePoint{x / total, y / total} : aFallback;
}

}  // namespace

tFootprintStatistics footprintStatistics(const tHorizontalGrid& aGrid, const t2dAr& aField,
                                         const tDetector& aDetector,
                                         std::optional<double> aRotation,
                                         std::optional<double> aCapturedShare) {
  tFootprintStatistics statistics;
  statistics.sensor = {(aDetector.xMin + aDetector.xMax) / 2.0,
                       (aDetector.yMin + aDetector.yMax) / 2.0,
                       (aDetector.zMin + aDetector.zMax) / 2.0};
  statistics.capturedShare = aCapturedShare;
  const tPlanePoint sensor{statistics.sensor.x, statistics.sensor.y};
  const tSourceAreas sourceAreas(aGrid, aField, sensor, aCapturedShare);
  for (int percent : tSourceAreas::kLevels) {
    statistics.sourceAreas.push_back(sourceAreas.level(percent));
  }
  statistics.total = finiteTotal(aField);
  for (const auto& column : aField) {
    for (double value : column) {
      if (std::isfinite(value) && value > 0.0) ++statistics.positiveCells;
      if (value < 0.0) ++statistics.negativeCells;
    }
  }
  const t2dAr weights = scaledFootprintValues(aField);
  double scaledTotal = 0.0;
  for (const auto& column : weights) {
    for (double weight : column) scaledTotal += weight;
  }
  statistics.binWidth = aGrid.smallestWidth();
  statistics.centroid = weightedCentroid(aGrid, weights, sensor);
  // Offsets of a nanometre are rounding in the centroid's sums, not a turn of the direction.
  const auto offset = [&](double aDifference) {
    return std::abs(aDifference) < 1e-9 * statistics.binWidth ? 0.0 : aDifference;
  };
  const double dx = offset(statistics.centroid.x - sensor.x);
  const double dy = offset(statistics.centroid.y - sensor.y);
  const double length = std::hypot(dx, dy);
  // A centroid within a millionth of a cell of the sensor gives no direction to speak of.
  if (statistics.empty() || length <= 1e-6 * statistics.binWidth) return statistics;
  statistics.upwindBearing = turnedBearing(degrees(std::atan2(dx, dy)), 0.0);
  if (aRotation)
    statistics.trueUpwindBearing = turnedBearing(*statistics.upwindBearing, *aRotation);
  const double whole = scaledTotal / std::min(aCapturedShare.value_or(1.0), 1.0);
  addUpwindProfile(aGrid, weights, dx / length, dy / length, whole, statistics);
  return statistics;
}

double tFootprintStatistics::shareWithin(double aDistance) const {
  double share = 0.0;
  for (const tUpwindBin& bin : profile) {
    const double start = bin.distance - binWidth / 2.0;
    if (aDistance <= start) break;
    share += bin.share * std::min(1.0, (aDistance - start) / binWidth);
  }
  return share;
}

double tFootprintStatistics::smoothedDensityAt(double aDistance) const {
  if (profile.empty()) return 0.0;
  const double position = (aDistance - profile.front().distance) / binWidth + 0.5;
  if (position < 0.0 || position >= static_cast<double>(profile.size())) return 0.0;
  const std::vector<double> smoothed =
      smoothedShares(profile, binWidth, std::max(binWidth, peakSmoothing));
  return smoothed[static_cast<std::size_t>(position)] / binWidth;
}

std::string tFootprintStatistics::emptinessWords() const {
  if (positiveCells == 0 && negativeCells == 0) return "is zero everywhere";
  if (positiveCells == 0) {
    return fmt::format("holds no positive value, only negative ones in {} cell{}", negativeCells,
                       negativeCells == 1 ? "" : "s");
  }
  return fmt::format(
      "adds up to nothing positive: its positive values in {} cell{} and its negative ones in "
      "{} cancel",
      positiveCells, positiveCells == 1 ? "" : "s", negativeCells);
}

double finiteTotal(const t2dAr& aField) {
  double total = 0.0;
  for (const auto& column : aField) {
    for (double value : column) {
      if (std::isfinite(value)) total += value;
    }
  }
  requireFiniteTotal(total);
  return total;
}

double finiteTotal(const tOut2D& aField) {
  return namingTheField(aField, [&] { return finiteTotal(aField.fData); });
}

tFootprintStatistics footprintStatistics(const tTraOutFile& aFile, const tOut2D& aField,
                                         std::optional<double> aRotation,
                                         std::optional<double> aCapturedShare) {
  return namingTheField(aField, [&] {
    return footprintStatistics(tHorizontalGrid::of(aFile), aField.fData, aFile.fDetector, aRotation,
                               aCapturedShare);
  });
}

}  // namespace drovelin
