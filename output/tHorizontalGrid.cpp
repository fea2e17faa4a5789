/*
 * Builds a grid's running cell edges from its column and row widths, refusing bad widths at
 * construction. It also answers the smallest width and whether all cells are equal.
 */
#include "output/tHorizontalGrid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace drovelin {

namespace {

// Gives one edge more than there are widths, starting at 0: widths 2 and 3 give edges 0, 2 and 5.
std::vector<double> runningEdges(const std::vector<double>& aWidths) {
  std::vector<double> edges{0.0};
  for (double width : aWidths) {
    if (!std::isfinite(width) || width <= 0.0) {
      throw std::invalid_argument("the grid has a cell width of " + std::to_string(width) +
                                  " m; every width must be positive");
    }
    edges.push_back(edges.back() + width);
  }
  return edges;
}

// The tolerance is relative to the first width. An empty vector counts as equal, since the lambda
// never runs.
bool allEqual(const std::vector<double>& aWidths) {
  constexpr double kSinglePrecision = 1e-6;
  return std::all_of(aWidths.begin(), aWidths.end(), [&](double width) {
    return std::abs(width - aWidths.front()) <= kSinglePrecision * aWidths.front();
  });
}

}  // namespace

tHorizontalGrid::tHorizontalGrid(std::vector<double> aColumnWidths, std::vector<double> aRowWidths)
    : fDx(std::move(aColumnWidths)),
      fDy(std::move(aRowWidths)),
      fEdgesX(runningEdges(fDx)),
      fEdgesY(runningEdges(fDy)) {}

tHorizontalGrid tHorizontalGrid::of(const tTraOutFile& aFile) {
  return {aFile.fdx, aFile.fdy};
}

double tHorizontalGrid::smallestWidth() const {
  // A grid with no columns and no rows gives 1.0 rather than infinity.
  double smallest = fDx.empty() && fDy.empty() ? 1.0 : INFINITY;
  for (double width : fDx) smallest = std::min(smallest, width);
  for (double width : fDy) smallest = std::min(smallest, width);
  return smallest;
}

bool tHorizontalGrid::hasEqualCells() const {
  return allEqual(fDx) && allEqual(fDy);
}

}  // namespace drovelin
