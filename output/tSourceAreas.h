#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
  double share = 0.0;  // of the whole footprint the level's cells hold
  std::vector<tPolygon> polygons;
  // The area reaches the model's outermost columns or rows: beyond them it would go on, so the
  // outline there is the model's edge, not the area's.
  bool cut = false;
};

// The values of a field as footprint: finite values with their signs (a backward estimator's
// footprint is signed, and its noise makes single cells negative), anything else 0, all scaled by
// the one power of two that puts the largest magnitude in [1, 2). A power of two scales exactly,
// so shares, densities and centroids come out as from the values themselves (but for values
// below 1e-308 of the largest, which vanish), and no sum of values, nor of their products with
// distances, can overflow, as the sum of two cells of 1e308 would.
t2dAr scaledFootprintValues(const t2dAr& aField);

// The source areas of a footprint field: for a level R, the smallest set of cells that holds
// R % of the whole footprint. Cells join in order of falling density (value / cell area),
// smoothed over each cell and its eight neighbours with weights 4, 2 (sides) and 1 (corners), so
// that the noise of single cells, negative ones included, cannot reorder them; among cells of
// equal density the one nearer the sensor comes first, then the lower column and row. What a set
// holds is the sum of its cells' values with their signs. Cells without a value take no part.
//
// The whole footprint is the field's total when nothing else is known; given the share of the
// whole that the model holds, it is the total divided by that share, and a level beyond that
// share is not reached inside the model.
class tSourceAreas {
 public:
  static constexpr std::array<int, 9> kLevels{10, 20, 30, 40, 50, 60, 70, 80, 90};

  struct tLevel {
    int percent = 0;
    // Whether the model holds the level; when it does not, no cells and no area.
    bool reached = false;
    std::int64_t cells = 0;
    double area = 0.0;   // m²
    double share = 0.0;  // of the whole footprint the cells hold, at least percent / 100
  };

  // aCapturedShare, when given, is the share of the whole footprint inside the model; shares
  // above 1 count as 1. Throws std::invalid_argument when the field does not cover the grid's
  // cells.
  tSourceAreas(const tHorizontalGrid& aGrid, const t2dAr& aField, tPlanePoint aSensor,
               std::optional<double> aCapturedShare = std::nullopt);

  // True when the field holds no footprint: no cell with a value, or a total that is not
  // positive. There is no source area at any level.
  bool empty() const { return fRanking.empty(); }
  // aPercent in 1 to 100.
  tLevel level(int aPercent) const;
  // Whether each cell belongs to the source area of aPercent, indexed [i][j]; none for a level
  // the model does not hold.
  std::vector<std::vector<bool>> cellsOf(int aPercent) const;
  // The outlines of the levels aPercents the model holds on aGrid, the grid the areas were
  // ranked on.
  std::vector<tSourceAreaOutline> outlines(const tHorizontalGrid& aGrid,
                                           std::span<const int> aPercents) const;

 private:
  struct tRankedCell {
    std::int32_t i = 0;
    std::int32_t j = 0;
    double area = 0.0;
    double cumulativeShare = 0.0;  // of the whole, of this cell and every cell before it
  };
  // How many cells of the ranking the source area of aPercent takes; nothing when the model
  // does not hold the level.
  std::optional<std::size_t> cellCount(int aPercent) const;

  std::int32_t fColumns = 0;
  std::int32_t fRows = 0;
  std::vector<tRankedCell> fRanking;
};

}  // namespace drovelin
