#include "output/tFootprintProfile.h"

#include <cstddef>
#include <cstdint>
#include <numeric>

#include "output/FieldOnGrid.h"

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
  const bool alongX = aAxis == tIntegrationAxis::x;
  const std::vector<double>& widths = alongX ? aFile.fdx : aFile.fdy;
  const std::int32_t count = alongX ? aFile.fII : aFile.fJJ;
  std::vector<tProfilePoint> points;
  if (count <= 0 || widths.empty()) return points;

  const double cellWidth = widths[0];
  const double total = fieldTotal(aField.fData);
  for (std::int32_t n = 0; n < count; ++n) {
    const double share =
        total > 0.0 ? lineTotal(aField.fData, aAxis, static_cast<std::size_t>(n)) / total : 0.0;
    const double reach = static_cast<double>(count - n) * cellWidth;
    if (aOffset <= reach) points.push_back({reach - aOffset, 100.0 * share});
  }
  return points;
}

}  // namespace drovelin
