#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drovelin {

// One axis of the model grid: the cells' widths, their upper borders (the running sums of the
// widths, summed in double precision in index order), their mid-points (the true centres) and
// the search from a coordinate to its cell. A coordinate belongs to the first cell whose upper
// border is at least the coordinate, so one on a face belongs to the lower cell and 0 to cell 0.
class tGridAxis {
 public:
  tGridAxis() = default;
  // aWidths must be positive and finite; the grid geometry checks them.
  explicit tGridAxis(const std::vector<float>& aWidths);

  std::int32_t cells() const { return static_cast<std::int32_t>(fUpperBorders.size()); }
  // The sum of all widths; 0 for an axis without cells.
  double extent() const { return fUpperBorders.empty() ? 0.0 : fUpperBorders.back(); }
  double width(std::int32_t aIndex) const { return fWidths[aIndex]; }
  double lowerBorder(std::int32_t aIndex) const {
    return aIndex == 0 ? 0.0 : fUpperBorders[aIndex - 1];
  }
  double upperBorder(std::int32_t aIndex) const { return fUpperBorders[aIndex]; }
  double midPoint(std::int32_t aIndex) const { return fMidPoints[aIndex]; }
  const std::vector<double>& upperBorders() const { return fUpperBorders; }
  const std::vector<double>& midPoints() const { return fMidPoints; }

  // Written so that a coordinate that is not a number lies outside.
  bool contains(double aCoordinate) const {
    return !fUpperBorders.empty() && aCoordinate >= 0.0 && aCoordinate <= fUpperBorders.back();
  }
  // The cell of a coordinate the axis contains. A table of evenly spaced buckets gives a first
  // guess, which the borders then correct, so the answer is exactly that of a search of the
  // borders at the cost of a step or two on any grid.
  std::int32_t indexOf(double aCoordinate) const {
    const auto bucket = static_cast<std::size_t>(aCoordinate * fBucketsPerMetre);
    return indexNear(aCoordinate, fBucketStart[std::min(bucket, fBucketStart.size() - 1)]);
  }
  // The same, correcting from aNear: a particle moves by less than a cell in most sub-steps.
  std::int32_t indexNear(double aCoordinate, std::int32_t aNear) const {
    std::int32_t index = aNear;
    const std::int32_t last = cells() - 1;
    while (index < last && fUpperBorders[index] < aCoordinate) ++index;
    while (index > 0 && fUpperBorders[index - 1] >= aCoordinate) --index;
    return index;
  }

 private:
  std::vector<double> fWidths;
  std::vector<double> fUpperBorders;
  std::vector<double> fMidPoints;
  // For each bucket of width extent / cells, the cell of the bucket's lower end.
  std::vector<std::int32_t> fBucketStart;
  double fBucketsPerMetre = 0.0;
};

}  // namespace drovelin
