/*
 * Builds an integrated footprint profile from a text output field. After checking the field
 * against the grid, it works out each column's or row's share of the whole field's total, and that
 * cell's distance from the grid's far edge, less the offset.
 */
#include "output/tFootprintProfile.h"

#include <cstddef>
#include <cstdint>
#include <numeric>

#include "output/FieldOnGrid.h"
#include "output/tHorizontalGrid.h"

namespace drovelin {

namespace {

double columnTotal(const std::vector<double>& aColumn) {
  return std::accumulate(aColumn.begin(), aColumn.end(), 0.0);
}

double fieldTotal(const t2dAr& aData) {
  double total = 0.0;
  for (const auto& column : aData) total += columnTotal(column);
  return total;
}

// The sum over every cell that shares index n along the profile's axis.
double lineTotal(const t2dAr& aData, tIntegrationAxis aAxis, std::size_t n) {
  // Along x, aData[n] is column n summed over its rows; along y, each column's n-th entry is added
  // up.
  if (aAxis == tIntegrationAxis::x) return columnTotal(aData[n]);
  double total = 0.0;
  for (const auto& column : aData) total += column[n];
  return total;
}

}  // namespace

std::vector<tProfilePoint> integratedFootprintProfile(const tTraOutFile& aFile,
                                                      const tOut2D& aField, tIntegrationAxis aAxis,
                                                      double aOffset) {
  requireFieldOnGrid(aFile, aField);
  const tHorizontalGrid grid = tHorizontalGrid::of(aFile);
  grid.requireCovers(aField.fData, "the field \"" + aField.fName + "\"");
  const bool alongX = aAxis == tIntegrationAxis::x;
  const std::int32_t count = alongX ? grid.columns() : grid.rows();
  const auto lowerEdge = [&](std::int32_t n) { return alongX ? grid.edgeX(n) : grid.edgeY(n); };
  std::vector<tProfilePoint> points;
  // Negative values count towards the total; a total that is not positive gives every point 0 %.
  const double total = fieldTotal(aField.fData);
  for (std::int32_t n = 0; n < count; ++n) {
    const double share =
        total > 0.0 ? lineTotal(aField.fData, aAxis, static_cast<std::size_t>(n)) / total : 0.0;
    // Measured on the real edges: telescoped widths would stretch an equidistant axis.
    const double reach = lowerEdge(count) - lowerEdge(n);
    // With aOffset 15, cell 1 (reach 30) gives distance 15, while cell 2 (reach 20) gives 5.
    if (aOffset <= reach) points.push_back({reach - aOffset, 100.0 * share});
  }
  return points;
}

}  // namespace drovelin
