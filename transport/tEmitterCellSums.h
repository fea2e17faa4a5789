#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drovelin {

// The per-cell sums of the touchdowns that reached the emitter zone, held only for the cells a
// touchdown reached. Emitter cells line the floors and roofs, a surface rather than a volume, so
// a full 3-D array of these sums would hold zeros nearly everywhere: on a large model most of
// the run's memory. Each column keeps a chain of its reached cells in one pool; a column costs 4
// bytes until a touchdown reaches it, a reached cell the bytes of one tCell.
class tEmitterCellSums {
 public:
  struct tCell {
    double sources = 0.0;                 // touchdowns
    double fluxRatio = 0.0;               // sum of wDetector / |wTakeOff|
    double inverseTakeOff = 0.0;          // sum of 1 / |wTakeOff|
    double fluxFootprint = 0.0;           // as the last normalisation left it
    double concentrationFootprint = 0.0;  // as the last normalisation left it
    std::int32_t k = 0;
    std::int32_t next = kNone;  // the column's next reached cell in the pool
  };

  tEmitterCellSums() = default;
  tEmitterCellSums(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK);

  std::int32_t gridsI() const { return fGridsI; }
  std::int32_t gridsJ() const { return fGridsJ; }
  std::int32_t gridsK() const { return fGridsK; }

  // Forgets every reached cell.
  void clear();
  // The sums of cell (i, j, k), added (all 0) when no touchdown reached it before.
  tCell& at(std::int32_t i, std::int32_t j, std::int32_t k);
  // The sums of cell (i, j, k); nullptr when no touchdown reached it.
  const tCell* find(std::int32_t i, std::int32_t j, std::int32_t k) const;
  // One sum of cell (i, j, k), 0 where no touchdown reached it.
  double value(std::int32_t i, std::int32_t j, std::int32_t k, double tCell::*aSum) const {
    const tCell* cell = find(i, j, k);
    return cell != nullptr ? cell->*aSum : 0.0;
  }

  // The reached cells, in the order touchdowns first reached them.
  std::vector<tCell>& reachedCells() { return fCells; }
  const std::vector<tCell>& reachedCells() const { return fCells; }
  // The bytes held: the column heads and the reached cells.
  std::size_t bytesHeld() const;

 private:
  static constexpr std::int32_t kNone = -1;
  std::size_t column(std::int32_t i, std::int32_t j) const {
    return static_cast<std::size_t>(i) * fGridsJ + j;
  }

  std::int32_t fGridsI = 0;
  std::int32_t fGridsJ = 0;
  std::int32_t fGridsK = 0;
  std::vector<std::int32_t> fFirst;  // per column, its first reached cell in fCells
  std::vector<tCell> fCells;
};

}  // namespace drovelin
