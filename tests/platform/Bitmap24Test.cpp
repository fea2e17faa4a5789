/*
 * Tests Bitmap24, a grid of width x height pixels, each holding a 24-bit colour. New pixels read
 * as 0, setPixel keeps only the low 24 bits, and resize keeps the overlapping pixels and zeroes
 * the rest. Coordinates outside the grid throw out_of_range, and negative sizes throw
 * invalid_argument.
 */
#include "platform/Bitmap24.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace drovelin::platform {
namespace {

TEST(Bitmap24, NewPicturesAreBlackAndKeepTheirPixels) {
  Bitmap24 bitmap(3, 2);
  EXPECT_EQ(bitmap.width(), 3);
  EXPECT_EQ(bitmap.height(), 2);
  EXPECT_EQ(bitmap.pixel(2, 1), 0u);
  bitmap.setPixel(2, 1, 0x0000FF);
  bitmap.setPixel(0, 0, 0xFF0000);
  EXPECT_EQ(bitmap.pixel(2, 1), 0x0000FFu);
  EXPECT_EQ(bitmap.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(bitmap.pixel(1, 0), 0u);
}

TEST(Bitmap24, KeepsOnly24BitsOfAColour) {
  Bitmap24 bitmap(1, 1);
  bitmap.setPixel(0, 0, 0xAB123456);
  EXPECT_EQ(bitmap.pixel(0, 0), 0x123456u);
}

TEST(Bitmap24, ResizeKeepsTheOverlapAndBlackensNewPixels) {
  Bitmap24 bitmap(2, 2);
  bitmap.setPixel(0, 0, 1);
  bitmap.setPixel(1, 0, 2);
  bitmap.setPixel(0, 1, 3);
  bitmap.setPixel(1, 1, 4);
  // Going to 3 x 1 drops row 1, which held 3 and 4, and adds column 2 as 0.
  bitmap.resize(3, 1);
  EXPECT_EQ(bitmap.pixel(0, 0), 1u);
  EXPECT_EQ(bitmap.pixel(1, 0), 2u);
  EXPECT_EQ(bitmap.pixel(2, 0), 0u);
  // Going to 1 x 3 keeps only (0,0). Pixel (0,1) held 3 before the first resize, but that row was
  // already gone, so it reads 0.
  bitmap.resize(1, 3);
  EXPECT_EQ(bitmap.pixel(0, 0), 1u);
  EXPECT_EQ(bitmap.pixel(0, 1), 0u);
  EXPECT_EQ(bitmap.pixel(0, 2), 0u);
}

TEST(Bitmap24, RejectsPixelsOutsideAndNegativeSizes) {
  Bitmap24 bitmap(2, 2);
  const struct { int x, y; } outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}};
  for (const auto& p : outside) {
    EXPECT_THROW(bitmap.pixel(p.x, p.y), std::out_of_range) << p.x << "," << p.y;
    EXPECT_THROW(bitmap.setPixel(p.x, p.y, 0), std::out_of_range) << p.x << "," << p.y;
  }
  EXPECT_THROW(bitmap.resize(-1, 2), std::invalid_argument);
  // A default bitmap has no pixels, so even (0,0) lies outside.
  EXPECT_THROW(Bitmap24().pixel(0, 0), std::out_of_range);
}

}  // namespace
}  // namespace drovelin::platform
