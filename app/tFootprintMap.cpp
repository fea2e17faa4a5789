/*
 * Turns a 2D output field on the transport grid into drawable pieces: coloured cells where the
 * field is positive and corner points where it is not. Both functions first check the field
 * against the grid and return an empty result when the grid has no cell widths. Both walk j outer
 * and i inner, placing lower corners at i times dx[0] and j times dy[0]. Colours come from
 * mapColour, with each value divided by the field's largest value.
 */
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
  // Halves round to even, so share 0.5 gives 127.5, which becomes 128.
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
      // The negated test also skips NaN, since every comparison with NaN is false.
      if (!(value > 0.0)) continue;
      // A value of 3 in a field whose largest value is 12 gives a share of 0.25: red round(63.75)
      // = 64 and green round(191.25) = 191.
      tMapCell cell = mapColour(value / largest);
      cell.x = i * cellWidthX;
      cell.y = j * cellWidthY;
      cells.push_back(cell);
    }
  }
  return cells;
}

tMapCell mapColour(double aShare) {
  // Blue stays 0; the leading zeros are the corner, which the caller fills in.
  return {0.0, 0.0, colourChannel(aShare), colourChannel(1.0 - aShare), 0};
}

tMapBackground footprintMapBackground(const tTraOutFile& aFile, const tOut2D& aField) {
  requireFieldOnGrid(aFile, aField);
  tMapBackground background;
  if (aFile.fdx.empty() || aFile.fdy.empty()) return background;
  const auto emitters =
      std::find_if(aFile.fOutList.begin(), aFile.fOutList.end(),
                   [](const tOut2D& aOut) { return aOut.fName == "avgVaporFlx"; });
  const bool knowsEmitters =
      emitters != aFile.fOutList.end() && emitters->fData.size() == aField.fData.size();
  for (std::int32_t j = 0; j < aFile.fJJ; ++j) {
    for (std::int32_t i = 0; i < aFile.fII; ++i) {
      // This test is the exact complement of the one in footprintMapCells, so each cell lands in
      // exactly one of the two results.
      if (aField.fData[i][j] > 0.0) continue;
      const tPlanePoint corner{i * aFile.fdx[0], j * aFile.fdy[0]};
      const bool emits = !knowsEmitters || emitters->fData[i][j] > 0.0;
      (emits ? background.emptyEmitters : background.nonEmitters).push_back(corner);
    }
  }
  return background;
}

}  // namespace drovelin
