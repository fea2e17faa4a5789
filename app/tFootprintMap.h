#pragma once

#include <cstdint>
#include <vector>

#include "output/tGeoreference.h"
#include "output/u_tTraOutFile.h"

namespace drovelin {

// One cell of a footprint map: its lower corner in metres and its colour, which runs from green
// for the smallest positive values to red for the largest.
struct tMapCell {
  double x = 0.0;
  double y = 0.0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const tMapCell&, const tMapCell&) = default;
};

// The cells of aField with a positive value, row by row (j outer, i inner), on a grid taken as
// equidistant with the widths of its first column and row. The colour of a cell with value f is
// red 255 f / V and green 255 (1 - f / V), rounded halves to even, V being the field's largest
// value. Throws std::invalid_argument when the field does not match the grid.
std::vector<tMapCell> footprintMapCells(const tTraOutFile& aFile, const tOut2D& aField);

// The colour of a cell holding aShare (0 to 1) of the field's largest value.
tMapCell mapColour(double aShare);

// The cells of aField without a positive value, told apart by what they are: columns without
// an emitter cell (where the text output's "avgVaporFlx" is 0) and emitter columns that received
// nothing. Lower corners as in footprintMapCells; without an "avgVaporFlx" field every column
// counts as emitting.
struct tMapBackground {
  std::vector<tPlanePoint> nonEmitters;
  std::vector<tPlanePoint> emptyEmitters;
};
tMapBackground footprintMapBackground(const tTraOutFile& aFile, const tOut2D& aField);

}  // namespace drovelin
