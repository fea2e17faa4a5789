/*
 * Checks t3DArray: a new array holds zeros in as many elements as its extents multiply to, both
 * indexings reach one element, and setLength clears every value.
 */
#include "transport/t3DArray.h"

#include <gtest/gtest.h>

namespace drovelin {
namespace {

TEST(t3DArray, NewArrayHasTheExtentAndHoldsZeros) {
  t3DArrayInt64 codes(3, 4, 5);
  EXPECT_EQ(codes.size(), 60u);
  for (std::size_t n = 0; n < codes.size(); ++n) EXPECT_EQ(codes.data()[n], 0);
}

TEST(t3DArray, NestedAndCallIndexingReachTheSameElementWithLayersContiguous) {
  t3DArrayDouble values(3, 4, 5);
  values[2][1][3] = 7.5;
  EXPECT_EQ(values(2, 1, 3), 7.5);
  // With extents 3, 4, 5 the last index steps by one element, the middle by 5 and the first by 4 *
  // 5 = 20.
  EXPECT_EQ(&values[2][1][3], &values[2][1][2] + 1);
  EXPECT_EQ(&values[2][2][0], &values[2][1][0] + 5);
  EXPECT_EQ(&values[1][0][0], &values[0][0][0] + 20);
  EXPECT_EQ(values.offset(2, 1, 3), static_cast<std::size_t>(&values[2][1][3] - values.data()));
}

TEST(t3DArray, ResizingClearsEveryValue) {
  t3DArrayDouble values(2, 2, 2);
  values.fill(3.0);
  values.setLength(2, 3, 2);
  EXPECT_EQ(values.gridsJ(), 3);
  EXPECT_EQ(values[1][2][1], 0.0);
  EXPECT_EQ(values[0][0][0], 0.0);
}

}  // namespace
}  // namespace drovelin
