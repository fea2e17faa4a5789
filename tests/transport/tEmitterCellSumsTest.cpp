#include "transport/tEmitterCellSums.h"

#include <gtest/gtest.h>

namespace drovelin {
namespace {

using tCell = tEmitterCellSums::tCell;

// Cells of one column share its chain; each keeps its own sums, and a cell no touchdown reached
// reads 0 without being added.
TEST(tEmitterCellSums, CellsOfOneColumnKeepTheirOwnSums) {
  tEmitterCellSums sums(4, 3, 5);
  sums.at(2, 1, 0).sources += 1.0;
  sums.at(2, 1, 3).fluxRatio += 0.5;
  sums.at(2, 1, 0).sources += 1.0;
  sums.at(1, 2, 0).inverseTakeOff += 4.0;

  EXPECT_EQ(sums.value(2, 1, 0, &tCell::sources), 2.0);
  EXPECT_EQ(sums.value(2, 1, 3, &tCell::fluxRatio), 0.5);
  EXPECT_EQ(sums.value(2, 1, 3, &tCell::sources), 0.0);
  EXPECT_EQ(sums.value(1, 2, 0, &tCell::inverseTakeOff), 4.0);
  EXPECT_EQ(sums.find(2, 1, 1), nullptr);
  EXPECT_EQ(sums.find(1, 1, 0), nullptr);
  EXPECT_EQ(sums.reachedCells().size(), 3u);
}

TEST(tEmitterCellSums, ClearingForgetsEveryReachedCell) {
  tEmitterCellSums sums(3, 3, 3);
  sums.at(1, 1, 2).sources = 1.0;
  sums.clear();
  EXPECT_EQ(sums.find(1, 1, 2), nullptr);
  EXPECT_TRUE(sums.reachedCells().empty());
  sums.at(1, 1, 0).sources = 3.0;
  EXPECT_EQ(sums.value(1, 1, 0, &tCell::sources), 3.0);
  EXPECT_EQ(sums.find(1, 1, 2), nullptr);
}

// A large grid costs its column heads and the reached cells, not a value per cell.
TEST(tEmitterCellSums, HoldsFourBytesPerColumnAndOneRecordPerReachedCell) {
  tEmitterCellSums sums(300, 300, 30);
  sums.at(10, 10, 0).sources = 1.0;
  EXPECT_LE(sums.bytesHeld(), 300u * 300u * 4u + 4u * sizeof(tCell));
}

}  // namespace
}  // namespace drovelin
