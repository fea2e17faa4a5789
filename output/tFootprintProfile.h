#pragma once

#include <vector>

#include "output/u_tTraOutFile.h"

namespace drovelin {

// The horizontal axis a footprint field is integrated over; the profile runs along the other.
enum class tIntegrationAxis {
  x = 0,  // "integrate over x-Axis": one value per column i, summed over the rows
  y = 1,  // "integrate over y-Axis": one value per row j, summed over the columns
};

// One point of an integrated footprint profile: the distance from the sensor in metres and the
// share of the field's total in that column or row, in percent.
struct tProfilePoint {
  double distance = 0.0;
  double percent = 0.0;

  friend bool operator==(const tProfilePoint&, const tProfilePoint&) = default;
};

// Integrates aField of aFile across aAxis and returns the profile as the results window plots
// it. The distance of cell n is measured from the far end of the grid back to the cell's lower
// edge, the sum of the real widths from n on, and moved closer by aOffset. Cells closer than
// aOffset are left out. Points come in cell order, so the farthest first. A field whose total is
// not positive gives 0 % everywhere. Throws std::invalid_argument for a field that does not
// cover the grid or a width that is not positive.
std::vector<tProfilePoint> integratedFootprintProfile(const tTraOutFile& aFile,
                                                      const tOut2D& aField, tIntegrationAxis aAxis,
                                                      double aOffset);

}  // namespace drovelin
