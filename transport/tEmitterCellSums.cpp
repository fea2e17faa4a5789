/*
 * Keeps sums only for the emitter cells that touchdowns reached. Each (i, j) column has a head
 * index into one shared pool of tCell records, and each record links to the next reached cell of
 * the same column. at walks that chain and, when k is missing, appends a zeroed cell. find walks
 * the same chain without changing it. clear resets every head and empties the pool, so no head
 * keeps an index into the dropped records.
 */
#include "transport/tEmitterCellSums.h"

#include <algorithm>

namespace drovelin {

tEmitterCellSums::tEmitterCellSums(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK)
    : fGridsI(aGridsI),
      fGridsJ(aGridsJ),
      fGridsK(aGridsK),
      fFirst(static_cast<std::size_t>(aGridsI) * aGridsJ, kNone) {}

void tEmitterCellSums::clear() {
  std::fill(fFirst.begin(), fFirst.end(), kNone);
  fCells = {};
}

tEmitterCellSums::tCell& tEmitterCellSums::at(std::int32_t i, std::int32_t j, std::int32_t k) {
  std::int32_t& first = fFirst[column(i, j)];
  for (std::int32_t n = first; n != kNone; n = fCells[static_cast<std::size_t>(n)].next) {
    if (fCells[static_cast<std::size_t>(n)].k == k) return fCells[static_cast<std::size_t>(n)];
  }
  // The new cell goes to the head of its column's chain, so a chain lists cells newest first. A
  // reference from an earlier at may not survive this append, because the pool can move.
  tCell& added = fCells.emplace_back();
  added.k = k;
  added.next = first;
  first = static_cast<std::int32_t>(fCells.size() - 1);
  return added;
}

const tEmitterCellSums::tCell* tEmitterCellSums::find(std::int32_t i, std::int32_t j,
                                                      std::int32_t k) const {
  for (std::int32_t n = fFirst[column(i, j)]; n != kNone;
       n = fCells[static_cast<std::size_t>(n)].next) {
    if (fCells[static_cast<std::size_t>(n)].k == k) return &fCells[static_cast<std::size_t>(n)];
  }
  return nullptr;
}

std::size_t tEmitterCellSums::bytesHeld() const {
  return fFirst.capacity() * sizeof(std::int32_t) + fCells.capacity() * sizeof(tCell);
}

}  // namespace drovelin
