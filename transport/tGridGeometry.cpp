/*
 * Builds the three grid axes from a model header. It checks each list of widths against its
 * declared count, and each width for being positive and finite, before the axis is made. On the
 * first failure it throws std::invalid_argument, naming the axis and the offending cell in the
 * message.
 */
#include "transport/tGridGeometry.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "modeldata/u_ZDXFile.h"

namespace drovelin {

namespace {

struct AxisName {
  const char* cell;   // "column"
  const char* cells;  // "columns"
};

tGridAxis checkedAxis(const std::vector<float>& aWidths, std::int32_t aCount, AxisName aName) {
  // A negative count is rejected before the cast, where it would otherwise become a huge unsigned
  // size.
  if (aCount < 0 || aWidths.size() != static_cast<std::size_t>(aCount)) {
    throw std::invalid_argument(
        fmt::format("The model grid is not valid: the header declares {} {} but lists {} widths",
                    aCount, aName.cells, aWidths.size()));
  }
  for (std::size_t n = 0; n < aWidths.size(); ++n) {
    // A NaN width fails the negated comparison, since every comparison with NaN is false. An
    // infinite width passes > 0 but fails isfinite.
    if (!(aWidths[n] > 0.0f) || !std::isfinite(aWidths[n])) {
      throw std::invalid_argument(
          fmt::format("The model grid is not valid: {} {} is {} m wide, cell widths must be "
                      "positive",
                      aName.cell, n, aWidths[n]));
    }
  }
  return tGridAxis(aWidths);
}

}  // namespace

tGridGeometry::tGridGeometry(const TZDXFile& aZDXFile)
    : fX(checkedAxis(aZDXFile.sizedx, aZDXFile.GridsI, {"column", "columns"})),
      fY(checkedAxis(aZDXFile.sizedy, aZDXFile.GridsJ, {"row", "rows"})),
      fZ(checkedAxis(aZDXFile.sizedz, aZDXFile.GridsK, {"layer", "layers"})) {}

}  // namespace drovelin
