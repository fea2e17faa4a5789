#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "output/u_tTraOutFile.h"

namespace drovelin {

// The horizontal cells of a model grid in the model's frame: column i spans x from the sum of
// the widths before it to the sum including it, row j likewise along y, and the origin is the
// outer corner of cell (0, 0). Sums run in double precision in index order, as everywhere else.
class tHorizontalGrid {
 public:
  // Throws std::invalid_argument unless every width is a positive finite number: areas and
  // densities divide by them.
  tHorizontalGrid(std::vector<double> aColumnWidths, std::vector<double> aRowWidths);
  static tHorizontalGrid of(const tTraOutFile& aFile);

  std::int32_t columns() const { return static_cast<std::int32_t>(fDx.size()); }
  std::int32_t rows() const { return static_cast<std::int32_t>(fDy.size()); }
  double width(std::int32_t i) const { return fDx[static_cast<std::size_t>(i)]; }
  double height(std::int32_t j) const { return fDy[static_cast<std::size_t>(j)]; }
  // The lower edge of column i; edgeX(columns()) is the extent along x.
  double edgeX(std::int32_t i) const { return fEdgesX[static_cast<std::size_t>(i)]; }
  double edgeY(std::int32_t j) const { return fEdgesY[static_cast<std::size_t>(j)]; }
  double centreX(std::int32_t i) const { return edgeX(i) + width(i) / 2.0; }
  double centreY(std::int32_t j) const { return edgeY(j) + height(j) / 2.0; }
  double extentY() const { return fEdgesY.back(); }
  double cellArea(std::int32_t i, std::int32_t j) const { return width(i) * height(j); }
  // The smallest column or row width.
  double smallestWidth() const;
  // Whether all columns share one width and all rows another, to within single precision, the
  // precision the header stores them in. Raster formats need such a grid.
  bool hasEqualCells() const;

  // Throws std::invalid_argument naming aWhat unless aTable, indexed [i][j], has one entry per
  // cell.
  template <typename Table>
  void requireCovers(const Table& aTable, std::string_view aWhat) const {
    bool covers = aTable.size() == fDx.size();
    for (const auto& column : aTable) covers = covers && column.size() == fDy.size();
    if (!covers) {
      throw std::invalid_argument(std::string(aWhat) + " does not match the grid of " +
                                  std::to_string(columns()) + " x " + std::to_string(rows()) +
                                  " cells");
    }
  }

 private:
  std::vector<double> fDx;
  std::vector<double> fDy;
  std::vector<double> fEdgesX;
  std::vector<double> fEdgesY;
};

}  // namespace drovelin
