#pragma once

#include <cstdint>
#include <vector>

namespace drovelin::platform {

// A 24-bit picture with pixel access. Colours are 0x00BBGGRR values (red in the low byte).
class Bitmap24 {
 public:
  Bitmap24() = default;
  Bitmap24(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  void resize(int width, int height);  // new pixels are black
  std::uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, std::uint32_t colour);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace drovelin::platform
