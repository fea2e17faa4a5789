#include "app/tFootprintMap.h"

#include <algorithm>

#include "output/FieldOnGrid.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

// Starts from the most negative 32-bit integer plus one; a field with a positive cell has a
// positive largest value, so every mapped share lies in (0, 1].
double largestValue(const t2dAr& aData) {
  double largest = -2147483647.0;
  for (const auto& column : aData) {
    for (double value : column) largest = std::max(largest, value);
  }
  return largest;
}

std::uint8_t colourChannel(double aShare) {
  return static_cast<std::uint8_t>(platform::roundHalfEven(255.0 * aShare));
}

}  // namespace

std::vector<tMapCell> footprintMapCells(const tTraOutFile& aFile, const tOut2D& aField) {
  requireFieldOnGrid(aFile, aField);
  std::vector<tMapCell> cells;
  if (aFile.fdx.empty() || aFile.fdy.empty()) return cells;
  const double cellWidthX = aFile.fdx[0];
  const double cellWidthY = aFile.fdy[0];
  const double largest = largestValue(aField.fData);
  for (std::int32_t j = 0; j < aFile.fJJ; ++j) {
    for (std::int32_t i = 0; i < aFile.fII; ++i) {
      const double value = aField.fData[i][j];
      if (!(value > 0.0)) continue;
      const double share = value / largest;
      cells.push_back(
          {i * cellWidthX, j * cellWidthY, colourChannel(share), colourChannel(1.0 - share), 0});
    }
  }
  return cells;
}

}  // namespace drovelin
