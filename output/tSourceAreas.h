#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "output/tCellOutlines.h"
#include "output/tGeoreference.h"
#include "output/tHorizontalGrid.h"
#include "output/u_tTraOutFile.h"

namespace drovelin {

// The outline of the source area of one level, in model metres.
struct tSourceAreaOutline {
  int percent = 0;
  double share = 0.0;  // of the footprint the level's cells hold
  std::vector<tPolygon> polygons;
};

// The source areas of a footprint field: for a level R, the smallest set of cells that holds
// R % of the footprint. Cells join in order of falling density (value / cell area); among cells
// of equal density the one nearer the sensor comes first, then the lower column and row.
// Only positive values count as footprint: a negative or non-finite value is treated as 0.
class tSourceAreas {
 public:
  static constexpr std::array<int, 9> kLevels{10, 20, 30, 40, 50, 60, 70, 80, 90};

  struct tLevel {
    int percent = 0;
    std::int64_t cells = 0;
    double area = 0.0;   // m²
    double share = 0.0;  // of the footprint the cells hold, 0 to 1 (at least percent / 100)
  };

  // Throws std::invalid_argument when the field does not cover the grid's cells.
  tSourceAreas(const tHorizontalGrid& aGrid, const t2dAr& aField, tPlanePoint aSensor);

  // True when no cell holds a positive value: there is no source area at any level.
  bool empty() const { return fRanking.empty(); }
  // aPercent in 1 to 100; an empty footprint gives zero cells.
  tLevel level(int aPercent) const;
  // Whether each cell belongs to the source area of aPercent, indexed [i][j].
  std::vector<std::vector<bool>> cellsOf(int aPercent) const;
  // The outlines of the levels aPercents on aGrid, the grid the areas were ranked on.
  std::vector<tSourceAreaOutline> outlines(const tHorizontalGrid& aGrid,
                                           std::span<const int> aPercents) const;

 private:
  struct tRankedCell {
    std::int32_t i = 0;
    std::int32_t j = 0;
    double area = 0.0;
    double cumulativeShare = 0.0;  // of this cell and every cell before it
  };
  // How many cells of the ranking the source area of aPercent takes.
  std::size_t cellCount(int aPercent) const;

  std::int32_t fColumns = 0;
  std::int32_t fRows = 0;
  std::vector<tRankedCell> fRanking;
};

// The value of a cell as footprint weight: positive finite values, 0 otherwise.
double footprintWeight(double aValue);
// The footprint weights of a field, indexed [i][j], all scaled by the one power of two that puts
// the largest in [1, 2). A power of two scales exactly, so shares, densities and centroids come
// out as from the values themselves (but for weights below 1e-308 of the largest, which vanish),
// and no sum of weights, nor of their products with distances, can overflow, as the sum of two
// cells of 1e308 would.
t2dAr scaledFootprintWeights(const t2dAr& aField);

}  // namespace drovelin
