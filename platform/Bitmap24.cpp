/*
 * Stores a picture as one row-major vector where pixel (x, y) is at y * width + x. resize copies
 * the overlapping top-left rectangle into a fresh zero-filled vector before the new size is
 * stored. pixel and setPixel check the coordinates and throw std::out_of_range outside the
 * picture.
 */
#include "platform/Bitmap24.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace drovelin::platform {

namespace {

constexpr std::uint32_t kColourMask = 0x00FFFFFF;

}  // namespace

Bitmap24::Bitmap24(int width, int height) {
  resize(width, height);
}

void Bitmap24::resize(int width, int height) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("Bitmap24: negative size " + std::to_string(width) + " x " +
                                std::to_string(height));
  }
  // The size_t cast makes the multiplication run in size_t rather than int.
  std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * height, 0);
  const int keptWidth = std::min(width, width_);
  const int keptHeight = std::min(height, height_);
  // Growing from 4 x 3 to 2 x 5, for example, keeps the top-left 2 x 3 pixels; the rest stay
  // black.
  for (int y = 0; y < keptHeight; ++y) {
    const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::copy(from, from + keptWidth, resized.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
}

std::uint32_t Bitmap24::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Bitmap24: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside the picture");
  }
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Bitmap24::setPixel(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Bitmap24: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside the picture");
  }
  // Masking clears the top byte, so only the 24 colour bits are stored and later returned by
  // pixel.
  pixels_[static_cast<std::size_t>(y) * width_ + x] = colour & kColourMask;
}

}  // namespace drovelin::platform
